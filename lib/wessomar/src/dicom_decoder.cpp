#include "dicom_decoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "decode_common.h"
#include "dicom_encapsulated.h"
#include "dicom_jpeg.h"
#include "dicom_jpeg2000.h"
#include "dicom_jpegls.h"
#include "dicom_rle.h"
#include "dicom_structure.h"
#include "raster_codecs.h"

namespace wessomar::decode {

namespace {

enum class Encoding { Native, Rle, Jpeg2000, JpegLs, Codec };

std::unique_ptr<DecodedImage> Refuse(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return nullptr;
}

std::string Text(DcmItem& item, const DcmTagKey& tag, long position = 0) {
    OFString value;
    if (item.findAndGetOFString(tag, value, static_cast<unsigned long>(position)).bad()) {
        return {};
    }
    return Trim(std::string(value.c_str(), value.length()));
}

// A numeric attribute read through its text, so that US, SS, IS and DS all work.
bool Number(DcmItem& item, const DcmTagKey& tag, double& out, long position = 0) {
    const auto value = ParseNumber(Text(item, tag, position));
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

// Everything the pixel module says about the frames.
struct PixelModule {
    int rows = 0;
    int columns = 0;
    int samples = 1;
    int bitsAllocated = 0;
    int bitsStored = 0;
    int highBit = 0;
    bool isSigned = false;
    int planar = 0;
    std::uint32_t frames = 1;
    std::string photometric;
};

bool ReadPixelModule(DcmDataset& ds, PixelModule& m, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    Uint16 rows = 0;
    Uint16 columns = 0;
    if (ds.findAndGetUint16(DCM_Rows, rows).bad() || ds.findAndGetUint16(DCM_Columns, columns).bad()) {
        return fail("rows or columns are missing");
    }
    if (rows < 1 || columns < 1) {
        return fail("rows and columns must be at least 1");
    }
    m.rows = rows;
    m.columns = columns;
    if (static_cast<std::uint64_t>(rows) * columns > kMaxFramePixels) {
        return fail("a frame of more than 2^28 pixels");
    }
    Uint16 value = 0;
    m.samples = ds.findAndGetUint16(DCM_SamplesPerPixel, value).good() ? value : 1;
    if (m.samples != 1 && m.samples != 3) {
        return fail("samples per pixel other than 1 or 3");
    }
    if (ds.findAndGetUint16(DCM_BitsAllocated, value).bad()) {
        return fail("bits allocated is missing");
    }
    m.bitsAllocated = value;
    if (m.bitsAllocated != 8 && m.bitsAllocated != 16) {
        return fail("bits allocated other than 8 or 16");
    }
    m.bitsStored = ds.findAndGetUint16(DCM_BitsStored, value).good() ? value : m.bitsAllocated;
    if (m.bitsStored < 1 || m.bitsStored > m.bitsAllocated) {
        return fail("bits stored outside 1..bits allocated");
    }
    m.highBit = ds.findAndGetUint16(DCM_HighBit, value).good() ? value : m.bitsStored - 1;
    if (m.highBit < m.bitsStored - 1 || m.highBit >= m.bitsAllocated) {
        m.highBit = m.bitsStored - 1;
    }
    m.isSigned = ds.findAndGetUint16(DCM_PixelRepresentation, value).good() && value == 1;
    m.planar = m.samples > 1 && ds.findAndGetUint16(DCM_PlanarConfiguration, value).good() && value == 1 ? 1 : 0;
    const std::string frames = Text(ds, DCM_NumberOfFrames);
    if (!frames.empty()) {
        const auto count = ParseNumber(frames);
        if (!count || *count < 1 || *count != std::floor(*count) || *count > 4294967295.0) {
            return fail("number of frames below 1 or unreadable");
        }
        m.frames = static_cast<std::uint32_t>(*count);
    }
    m.photometric = ToUpperAscii(Text(ds, DCM_PhotometricInterpretation));
    if (m.photometric.empty()) {
        m.photometric = m.samples == 1 ? "MONOCHROME2" : "RGB";
    }
    static const char* const kGrey[] = {"MONOCHROME1", "MONOCHROME2", "PALETTE COLOR"};
    static const char* const kColour[] = {"RGB",     "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422", "YBR_PARTIAL_420",
                                          "YBR_ICT", "YBR_RCT"};
    const auto known = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](const char* p) { return m.photometric == p; });
    };
    if (m.samples == 1 ? !known(kGrey) : !known(kColour)) {
        return fail(("photometric interpretation not covered: " + m.photometric).c_str());
    }
    if (m.photometric == "PALETTE COLOR" && m.bitsStored > 16) {
        return fail("palette indices wider than 16 bits");
    }
    return true;
}

// A palette colour lookup table as 8-bit entries.
struct Palette {
    int entries = 0;
    int firstMapped = 0;
    std::vector<std::uint8_t> red, green, blue;
};

bool ReadPaletteChannel(DcmDataset& ds, const DcmTagKey& descriptorTag, const DcmTagKey& dataTag,
                        std::vector<std::uint8_t>& out, int& entries, int& firstMapped) {
    double d0 = 0;
    double d1 = 0;
    double d2 = 0;
    if (!Number(ds, descriptorTag, d0, 0) || !Number(ds, descriptorTag, d1, 1) || !Number(ds, descriptorTag, d2, 2)) {
        return false;
    }
    entries = d0 == 0 ? 65536 : static_cast<int>(d0);
    if (entries < 1 || entries > 65536) {
        return false;
    }
    firstMapped = static_cast<int>(d1);
    const int bits = static_cast<int>(d2);
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (ds.findAndGetUint16Array(dataTag, words, &count).bad() || words == nullptr) {
        return false;
    }
    out.resize(static_cast<std::size_t>(entries));
    if (count >= static_cast<unsigned long>(entries)) {
        const bool wide = bits > 8 || std::any_of(words, words + entries, [](Uint16 w) { return w > 255; });
        for (int e = 0; e < entries; ++e) {
            out[e] = static_cast<std::uint8_t>(wide ? words[e] >> 8 : words[e]);
        }
        return true;
    }
    if (bits <= 8 && count * 2 >= static_cast<unsigned long>(entries)) {
        // Two 8-bit entries packed in each word, the first in the low byte.
        for (int e = 0; e < entries; ++e) {
            const Uint16 w = words[e / 2];
            out[e] = static_cast<std::uint8_t>(e % 2 == 0 ? (w & 0xFF) : (w >> 8));
        }
        return true;
    }
    return false;
}

bool ReadPalette(DcmDataset& ds, Palette& p, std::string* why) {
    int entries[3] = {0, 0, 0};
    int first[3] = {0, 0, 0};
    if (!ReadPaletteChannel(ds, DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData, p.red,
                            entries[0], first[0]) ||
        !ReadPaletteChannel(ds, DCM_GreenPaletteColorLookupTableDescriptor, DCM_GreenPaletteColorLookupTableData,
                            p.green, entries[1], first[1]) ||
        !ReadPaletteChannel(ds, DCM_BluePaletteColorLookupTableDescriptor, DCM_BluePaletteColorLookupTableData, p.blue,
                            entries[2], first[2])) {
        if (why != nullptr) {
            *why = "the palette colour lookup tables are missing or unreadable";
        }
        return false;
    }
    if (entries[0] != entries[1] || entries[0] != entries[2] || first[0] != first[1] || first[0] != first[2]) {
        if (why != nullptr) {
            *why = "the three palette lookup tables disagree";
        }
        return false;
    }
    p.entries = entries[0];
    p.firstMapped = first[0];
    return true;
}

// Reads sample s of pixel p from a frame buffer as an 8-bit value.
struct SampleReader {
    const std::uint8_t* raw;
    std::size_t plane;
    int samples;
    int bytes;
    bool planar;
    unsigned mask;
    int downShift;  // bits stored above 8
    int upShift;    // bits stored below 8

    unsigned Word(std::size_t p, int s) const {
        const std::size_t index = planar ? static_cast<std::size_t>(s) * plane + p : p * samples + s;
        if (bytes == 1) {
            return raw[index];
        }
        std::uint16_t w;
        std::memcpy(&w, raw + index * 2, 2);
        return w;
    }
    std::uint8_t Sample8(std::size_t p, int s) const {
        const unsigned v = Word(p, s) & mask;
        return static_cast<std::uint8_t>(downShift > 0 ? v >> downShift : v << upShift);
    }
};

inline std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

inline void StoreYbr(std::uint8_t* bgr, double y, double cb, double cr, bool partial) {
    if (partial) {
        y = 1.1644 * (y - 16.0);
        cb = (cb - 128.0) * 1.1384;
        cr = (cr - 128.0) * 1.1384;
    } else {
        cb -= 128.0;
        cr -= 128.0;
    }
    bgr[0] = Clamp8(y + 1.772 * cb);
    bgr[1] = Clamp8(y - 0.344136 * cb - 0.714136 * cr);
    bgr[2] = Clamp8(y + 1.402 * cr);
}

// A colour frame as 8-bit B, G, R. `model` is the colour model of the buffer
// (after any decompression); `packed422` marks native YBR_FULL_422 data, which
// holds Y1 Y2 Cb Cr for every pair of pixels.
cv::Mat ColourFrame(const std::uint8_t* raw, const PixelModule& m, bool planar, const std::string& model,
                    bool packed422) {
    cv::Mat out(m.rows, m.columns, CV_8UC3);
    const std::size_t plane = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns);
    auto* bgr = out.ptr<std::uint8_t>();
    if (packed422) {
        const int pairs = (m.columns + 1) / 2;
        for (int r = 0; r < m.rows; ++r) {
            for (int c = 0; c < m.columns; ++c) {
                const std::uint8_t* group = raw + (static_cast<std::size_t>(r) * pairs + c / 2) * 4;
                StoreYbr(bgr + (static_cast<std::size_t>(r) * m.columns + c) * 3, group[c % 2], group[2], group[3],
                         false);
            }
        }
        return out;
    }
    const SampleReader reader{raw,
                              plane,
                              3,
                              m.bitsAllocated / 8,
                              planar,
                              m.bitsStored >= 32 ? 0xffffffffu : (1u << m.bitsStored) - 1u,
                              std::max(0, m.bitsStored - 8),
                              std::max(0, 8 - m.bitsStored)};
    const bool full = model == "YBR_FULL" || model == "YBR_FULL_422";
    const bool partial = model == "YBR_PARTIAL_422" || model == "YBR_PARTIAL_420";
    for (std::size_t p = 0; p < plane; ++p) {
        const std::uint8_t a = reader.Sample8(p, 0);
        const std::uint8_t b = reader.Sample8(p, 1);
        const std::uint8_t c = reader.Sample8(p, 2);
        if (full || partial) {
            StoreYbr(bgr + p * 3, a, b, c, partial);
        } else {
            bgr[p * 3] = c;
            bgr[p * 3 + 1] = b;
            bgr[p * 3 + 2] = a;
        }
    }
    return out;
}

cv::Mat PaletteFrame(const std::uint8_t* raw, const PixelModule& m, int shift, const Palette& palette) {
    cv::Mat out(m.rows, m.columns, CV_8UC3);
    const std::size_t plane = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns);
    const unsigned mask = (1u << m.bitsStored) - 1u;
    auto* bgr = out.ptr<std::uint8_t>();
    for (std::size_t p = 0; p < plane; ++p) {
        unsigned word;
        if (m.bitsAllocated == 8) {
            word = raw[p];
        } else {
            std::uint16_t w;
            std::memcpy(&w, raw + p * 2, 2);
            word = w;
        }
        long value = static_cast<long>((word >> shift) & mask);
        if (m.isSigned && (value & (1L << (m.bitsStored - 1))) != 0) {
            value -= 1L << m.bitsStored;
        }
        const long index = std::clamp(value - palette.firstMapped, 0L, static_cast<long>(palette.entries - 1));
        bgr[p * 3] = palette.blue[static_cast<std::size_t>(index)];
        bgr[p * 3 + 1] = palette.green[static_cast<std::size_t>(index)];
        bgr[p * 3 + 2] = palette.red[static_cast<std::size_t>(index)];
    }
    return out;
}

Encoding EncodingOf(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_LittleEndianImplicit:
        case EXS_LittleEndianExplicit:
        case EXS_BigEndianExplicit:
        case EXS_BigEndianImplicit:
        case EXS_DeflatedLittleEndianExplicit:
            return Encoding::Native;
        case EXS_RLELossless:
            return Encoding::Rle;
        case EXS_JPEG2000LosslessOnly:
        case EXS_JPEG2000:
            return Encoding::Jpeg2000;
        case EXS_JPEGLSLossless:
        case EXS_JPEGLSLossy:
            return Encoding::JpegLs;
        default:
            return Encoding::Codec;
    }
}

bool CodecCovered(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_JPEGProcess1:
        case EXS_JPEGProcess2_4:
        case EXS_JPEGProcess14:
        case EXS_JPEGProcess14SV1:
            return true;
        default:
            return false;
    }
}

// The bytes a load holds at its peak (see LoadBytes): DCMTK's copy of the
// pixel data (or of the whole inflated dataset), the decoders' working memory
// for `concurrentFrames` frames decoded at once and joined copies of their
// fragments (together at most the pixel data), and the frames kept.
std::uint64_t DicomLoadBytes(std::uint64_t rows, std::uint64_t columns, std::uint64_t samples,
                             std::uint64_t bitsAllocated, bool colourOut, std::uint64_t framesKept, Encoding encoding,
                             std::uint64_t pixelDataBytes, std::uint64_t inflatedBytes,
                             std::uint64_t concurrentFrames = 1) {
    const std::uint64_t bytes = std::max<std::uint64_t>(bitsAllocated / 8, 1);
    std::uint64_t working = 0;
    std::uint64_t held = inflatedBytes > 0 ? inflatedBytes : pixelDataBytes;
    switch (encoding) {
        case Encoding::Native:
            break;
        case Encoding::Rle:
            working = bytes + 1;  // the frame and one decoded plane
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::Jpeg2000:
            working = 8 + bytes;  // OpenJPEG's 32-bit image and tile values, and the frame
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::JpegLs:
            working = 1 + bytes;  // the frame, and CharLS's bytes when they are widened
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::Codec:
            working = 4 + bytes;  // the IJG coefficient buffers and the frame
            held = SaturatingSum(held, pixelDataBytes);
            break;
    }
    return LoadBytes(SaturatingProduct(rows, columns), samples, SaturatingProduct(working, concurrentFrames),
                     framesKept, colourOut ? 3 : bytes, held);
}

// Reads a file whose meta header names an explicit-VR syntax while its
// dataset is written in implicit VR little endian: the meta header as it is,
// the dataset as implicit VR. `pixelXfer` is the meta header's syntax, which
// still says how the pixel data is encoded.
bool LoadImplicitDespiteMeta(const std::string& path, std::uint64_t datasetOffset, DcmFileFormat& file,
                             E_TransferSyntax& pixelXfer) {
    if (file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_metaOnly).bad()) {
        return false;
    }
    DcmMetaInfo* meta = file.getMetaInfo();
    DcmDataset* dataset = file.getDataset();
    OFString uid;
    if (meta == nullptr || dataset == nullptr || meta->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad()) {
        return false;
    }
    pixelXfer = DcmXfer(uid.c_str()).getXfer();
    if (pixelXfer == EXS_Unknown) {
        return false;
    }
    DcmInputFileStream stream(OFFilename(path.c_str()));
    if (stream.status().bad() ||
        stream.skip(static_cast<offile_off_t>(datasetOffset)) != static_cast<offile_off_t>(datasetOffset)) {
        return false;
    }
    dataset->transferInit();
    const OFCondition read = dataset->read(stream, EXS_LittleEndianImplicit, EGL_noChange, DCM_MaxReadLength);
    dataset->transferEnd();
    return read.good();
}

// Decodes one frame of a DCMTK-coded syntax from its fragments, joined into
// the only fragment of a sequence of its own: DCMTK's codecs look fragments
// up by index from the head of the list, so a frame of many fragments (or a
// late frame of many) would cost time in the square of their number.
bool DecodeCodecFrame(E_TransferSyntax xfer, const std::vector<Fragment>& fragments, DcmItem& dataset,
                      std::vector<std::uint8_t>& scratch, OFString& model, std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment frame = Joined(fragments, joined);
    auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    DcmPixelSequence sequence(DcmTag(DCM_PixelSequenceTag, EVR_OB));
    sequence.insert(table);
    sequence.insert(item);
    if (frame.size > 0 && item->putUint8Array(frame.data, static_cast<unsigned long>(frame.size)).bad()) {
        if (why != nullptr) {
            *why = "a compressed frame cannot be decoded";
        }
        return false;
    }
    joined.clear();
    joined.shrink_to_fit();
    Uint32 start = 1;
    if (DcmCodecList::decodeFrame(DcmXfer(xfer), nullptr, &sequence, &dataset, 0, start, scratch.data(),
                                  static_cast<Uint32>(scratch.size()), model)
            .bad()) {
        if (why != nullptr) {
            *why = "a compressed frame cannot be decoded";
        }
        return false;
    }
    return true;
}

}  // namespace

void PrepareDicomToolkit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The viewer's standard error is its log: the toolkit says nothing.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        // Decoded colour frames always come interleaved, whatever the dataset says.
        DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default, EPC_colorByPixel);
    });
}

namespace {

// One parsed DICOM file and what its frames share: the dataset, where the
// frames lie, the rules that turn samples into stored values or colours, the
// display table and the frames decoded so far. The frame handles of one load
// (the first frame for the main handle, then every frame for one handle each)
// find it by the file's identity and decode each frame once.
class DicomSession {
public:
    static std::shared_ptr<DicomSession> Open(const std::string& path, int frame, std::string* why);
    // Decodes one frame (frame >= 0) or every frame (-1). Not thread-safe: the
    // caller holds Mutex().
    std::unique_ptr<DecodedImage> Decode(int frame, const std::string& kindCode, std::string* why);
    std::mutex& Mutex() { return mutex_; }
    std::uint32_t FrameCount() const { return m_.frames; }

private:
    // How many frames a decode runs at once, and the threads each frame's
    // decoder may use.
    struct Concurrency {
        int frames = 1;
        int threadsPerFrame = 1;
    };
    std::uint64_t BudgetBytes(int frame, std::uint64_t concurrentFrames) const;
    bool WithinBudget(int frame) const;
    Concurrency ConcurrencyFor(int frame) const;
    // Decoding one frame touches nothing of the session but `dataset` (read
    // by DCMTK's codecs) and `scratch`: frames decode on several threads when
    // each has its own.
    bool RawFrame(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                  const std::uint8_t*& raw, std::string& model, bool& planar, std::string* why) const;
    cv::Mat FrameOf(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                    std::string* why) const;
    cv::Mat Frame(std::uint32_t f, bool keep, int threads, std::string* why);
    void ReadAhead(std::uint32_t first);
    bool EveryFrame(std::vector<cv::Mat>& frames, std::string* why);

    std::mutex mutex_;
    DcmFileFormat file_;
    DicomLayout layout_;
    PixelModule m_;
    E_TransferSyntax xfer_ = EXS_Unknown;
    Encoding encoding_ = Encoding::Native;
    bool palette_ = false;
    bool monochrome_ = true;
    bool packed422_ = false;
    std::uint64_t fullFrameBytes_ = 0;
    std::uint64_t nativeFrameBytes_ = 0;
    std::uint64_t pixelDataBytes_ = 0;
    Palette lookup_;
    const std::uint8_t* nativeBase_ = nullptr;
    EncapsulatedFrames encapsulated_;
    MonochromeRules rules_;
    int paletteShift_ = 0;
    std::map<std::uint32_t, cv::Mat> decoded_;      // frames asked for one at a time, and frame 0
    std::uint64_t keptBytes_ = 0;                   // their bytes
    std::map<std::uint32_t, std::string> refused_;  // frames read ahead that cannot be decoded, and why
    std::optional<std::vector<unsigned char>> displayLut_;
    std::vector<std::uint8_t> scratch_;
};

std::shared_ptr<DicomSession> DicomSession::Open(const std::string& path, int frame, std::string* why) {
    auto refuse = [why](const std::string& reason) -> std::shared_ptr<DicomSession> {
        Refuse(why, reason);
        return nullptr;
    };
    auto session = std::make_shared<DicomSession>();
    DicomSession& s = *session;
    DicomLayout& layout = s.layout_;
    if (!DicomStructureIsSafe(path, why, &layout)) {
        return nullptr;
    }
    DcmFileFormat& file = s.file_;
    E_TransferSyntax metaXfer = EXS_Unknown;
    if (layout.implicitDespiteMeta) {
        if (!LoadImplicitDespiteMeta(path, layout.datasetOffset, file, metaXfer)) {
            return refuse("not a readable DICOM file");
        }
    } else {
        // Weighed before DCMTK reads anything large: a deflated dataset is
        // inflated whole as it is read.
        if (layout.deflated && layout.rows > 0 && layout.columns > 0 && layout.bitsAllocated > 0) {
            const std::uint64_t samples = std::max<std::uint64_t>(layout.samples, 1);
            const std::uint64_t frames = std::max<std::uint64_t>(layout.frames, 1);
            if (!WithinLoadBudget(DicomLoadBytes(layout.rows, layout.columns, samples, layout.bitsAllocated,
                                                 samples > 1, frame < 0 ? frames : 2, Encoding::Native, 0,
                                                 layout.inflatedBytes))) {
                return refuse("the image needs more memory than a load may take");
            }
        }
        if (file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect)
                .bad()) {
            return refuse("not a readable DICOM file");
        }
    }
    DcmDataset& ds = *file.getDataset();
    PixelModule& m = s.m_;
    if (!ReadPixelModule(ds, m, why)) {
        return nullptr;
    }
    DcmElement* element = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr || element->ident() != EVR_PixelData) {
        return refuse("the file holds no pixel data");
    }
    auto& pixelData = *OFstatic_cast(DcmPixelData*, element);
    s.xfer_ = layout.implicitDespiteMeta ? metaXfer : ds.getOriginalXfer();
    const E_TransferSyntax xfer = s.xfer_;
    s.encoding_ = EncodingOf(xfer);
    const Encoding encoding = s.encoding_;
    if (encoding == Encoding::Codec && !CodecCovered(xfer)) {
        return refuse("transfer syntax not covered");
    }
    s.palette_ = m.photometric == "PALETTE COLOR";
    s.monochrome_ = m.samples == 1 && !s.palette_;
    s.packed422_ = encoding == Encoding::Native && m.photometric == "YBR_FULL_422";
    if (s.packed422_ && (m.bitsAllocated != 8 || m.planar != 0)) {
        return refuse("YBR_FULL_422 pixel data must be 8-bit and interleaved");
    }
    const int bytes = m.bitsAllocated / 8;
    const std::uint64_t plane = static_cast<std::uint64_t>(m.rows) * static_cast<std::uint64_t>(m.columns);
    s.fullFrameBytes_ = plane * static_cast<std::uint64_t>(m.samples * bytes);
    s.nativeFrameBytes_ = s.packed422_
                              ? static_cast<std::uint64_t>(m.rows) * static_cast<std::uint64_t>((m.columns + 1) / 2) * 4
                              : s.fullFrameBytes_;

    // Before any pixel data is read (DCMTK loads large values when asked).
    s.pixelDataBytes_ = pixelData.getLength() == DCM_UndefinedLength ? layout.pixelDataBytes : pixelData.getLength();
    if (!s.WithinBudget(frame)) {
        return refuse("the image needs more memory than a load may take");
    }
    if (s.palette_ && !ReadPalette(ds, s.lookup_, why)) {
        return nullptr;
    }

    // Where the frames come from.
    if (encoding == Encoding::Native) {
        const std::uint64_t length = pixelData.getLength();
        if (length < s.nativeFrameBytes_ * m.frames) {
            return refuse("the pixel data is shorter than the header promises");
        }
        if (bytes == 2) {
            Uint16* words = nullptr;
            if (pixelData.getUint16Array(words).good() && words != nullptr) {
                s.nativeBase_ = reinterpret_cast<const std::uint8_t*>(words);
            }
        }
        if (s.nativeBase_ == nullptr) {
            Uint8* data = nullptr;
            if (pixelData.getUint8Array(data).good() && data != nullptr) {
                s.nativeBase_ = data;
            }
        }
        if (s.nativeBase_ == nullptr) {
            return refuse("the pixel data cannot be read");
        }
    } else {
        DcmPixelSequence* sequence = nullptr;
        E_TransferSyntax repXfer = xfer;
        const DcmRepresentationParameter* repParameter = nullptr;
        pixelData.getOriginalRepresentationKey(repXfer, repParameter);
        if (pixelData.getEncapsulatedRepresentation(repXfer, repParameter, sequence).bad() || sequence == nullptr) {
            return refuse("the compressed pixel data cannot be read");
        }
        if (!ReadEncapsulated(*sequence, m.frames, encoding == Encoding::Jpeg2000, s.encapsulated_, why)) {
            return nullptr;
        }
        if (m.frames > s.encapsulated_.fragments.size()) {
            return refuse("more frames than pixel data fragments");
        }
    }
    const bool dcmjpeg = xfer == EXS_JPEGProcess1 || xfer == EXS_JPEGProcess2_4 || xfer == EXS_JPEGProcess14 ||
                         xfer == EXS_JPEGProcess14SV1;
    if (dcmjpeg) {
        // Every frame is checked, whichever is asked for: a file with one
        // such frame is refused as a whole.
        std::vector<Fragment> fragments;
        std::vector<std::uint8_t> joined;
        for (std::uint32_t f = 0; f < m.frames; ++f) {
            if (FrameFragments(s.encapsulated_, f, fragments, nullptr) &&
                !JpegFrameIsScannable(Joined(fragments, joined))) {
                return refuse("a JPEG fragment with a marker sequence the decoder cannot scan");
            }
        }
    }

    if (s.monochrome_) {
        MonochromeRules& rules = s.rules_;
        rules.bitsAllocated = m.bitsAllocated;
        rules.bitsStored = m.bitsStored;
        rules.shift = encoding == Encoding::Native ? m.highBit + 1 - m.bitsStored : 0;
        rules.isSigned = m.isSigned;
        double slope = 1.0;
        double intercept = 0.0;
        if (Number(ds, DCM_RescaleSlope, slope) && slope != 0.0) {
            rules.slope = slope;
        }
        if (Number(ds, DCM_RescaleIntercept, intercept)) {
            rules.intercept = intercept;
        }
        double centre = 0.0;
        double width = 0.0;
        if (Number(ds, DCM_WindowCenter, centre) && Number(ds, DCM_WindowWidth, width) && width >= 1.0) {
            rules.hasWindow = true;
            rules.centre = centre;
            rules.width = width;
        }
        rules.invert = m.photometric == "MONOCHROME1" || ToUpperAscii(Text(ds, DCM_PresentationLUTShape)) == "INVERSE";
    }
    s.paletteShift_ = encoding == Encoding::Native ? m.highBit + 1 - m.bitsStored : 0;
    return session;
}

std::uint64_t DicomSession::BudgetBytes(int frame, std::uint64_t concurrentFrames) const {
    const std::uint64_t framesKept = frame < 0 ? m_.frames : (frame > 0 && monochrome_ ? 2 : 1);
    return DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                          static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                          !monochrome_, framesKept, encoding_, pixelDataBytes_, layout_.inflatedBytes,
                          concurrentFrames);
}

bool DicomSession::WithinBudget(int frame) const { return WithinLoadBudget(BudgetBytes(frame, 1)); }

DicomSession::Concurrency DicomSession::ConcurrencyFor(int frame) const {
    Concurrency c;
    const int cores = DecoderCores();
    if (frame < 0 && m_.frames > 1 && encoding_ != Encoding::Native) {
        // Each frame decoded at once holds its decoder's working memory.
        const std::uint64_t one = BudgetBytes(frame, 1);
        const int wanted = static_cast<int>(std::min<std::uint64_t>(m_.frames, static_cast<std::uint64_t>(cores)));
        c.frames = ThreadsWithinBudget(one, BudgetBytes(frame, 2) - one, wanted);
    }
    if (encoding_ == Encoding::Jpeg2000 &&
        static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>(m_.columns) >= kThreadedDecodePixels) {
        // The cores left to each frame decode its code-blocks.
        const auto frames = static_cast<std::uint64_t>(c.frames);
        c.threadsPerFrame = ThreadsWithinBudget(BudgetBytes(frame, frames), kDecoderThreadBytes * frames,
                                                std::max(1, cores / c.frames));
    }
    return c;
}

// The bytes of one frame, its colour model and sample layout.
bool DicomSession::RawFrame(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                            const std::uint8_t*& raw, std::string& model, bool& planar, std::string* why) const {
    model = m_.photometric;
    planar = m_.planar == 1;
    if (encoding_ == Encoding::Native) {
        raw = nativeBase_ + nativeFrameBytes_ * f;
        return true;
    }
    std::vector<Fragment> fragments;
    if (!FrameFragments(encapsulated_, f, fragments, why)) {
        return false;
    }
    planar = false;
    if (encoding_ == Encoding::Codec) {
        std::vector<std::uint8_t> joined;
        const Fragment whole = Joined(fragments, joined);
        if (!JpegScansWithinBounds(JpegScanCount(whole.data, whole.size, kMaxJpegScans),
                                   static_cast<std::uint64_t>(m_.rows) * m_.columns * m_.samples)) {
            Refuse(why, "a compressed frame has more scans than a load may decode");
            return false;
        }
        scratch.assign(static_cast<std::size_t>(fullFrameBytes_ + (fullFrameBytes_ & 1)), 0);
        raw = scratch.data();
        OFString decompressedModel;
        if (!DecodeCodecFrame(xfer_, {whole}, dataset, scratch, decompressedModel, why)) {
            return false;
        }
        if (!decompressedModel.empty()) {
            model = ToUpperAscii(Trim(decompressedModel.c_str()));
        }
        return true;
    }
    const bool j2k = encoding_ == Encoding::Jpeg2000;
    const FrameShape shape{m_.rows, m_.columns, m_.samples, m_.bitsAllocated / 8};
    bool ok = false;
    if (encoding_ == Encoding::JpegLs) {
        ok = DecodeJpegLsFrame(fragments, shape, scratch, planar, why);
    } else if (j2k) {
        ok = DecodeJpeg2000Frame(fragments, shape, threads, scratch, why);
    } else {
        ok = DecodeRleFrame(fragments, shape, scratch, why);
    }
    if (!ok) {
        return false;
    }
    raw = scratch.data();
    if (j2k && (model == "YBR_RCT" || model == "YBR_ICT")) {
        model = "RGB";  // the decoder undid the component transform
    }
    return true;
}

// Frame f as the pipeline keeps it.
cv::Mat DicomSession::FrameOf(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                              std::string* why) const {
    if (monochrome_ && encoding_ == Encoding::JpegLs) {
        // Decoded straight into the frame kept, its stored values made in place.
        std::vector<Fragment> fragments;
        if (!FrameFragments(encapsulated_, f, fragments, why)) {
            return {};
        }
        cv::Mat frame(m_.rows, m_.columns, m_.bitsAllocated == 8 ? CV_8UC1 : CV_16UC1);
        const FrameShape shape{m_.rows, m_.columns, 1, m_.bitsAllocated / 8};
        bool planar = false;
        int sampleBits = 0;
        if (!DecodeJpegLsFrameInto(fragments, shape, frame.data, scratch, planar, sampleBits, why)) {
            return {};
        }
        StoreValuesInPlace(frame, rules_, sampleBits);
        return frame;
    }
    const std::uint8_t* raw = nullptr;
    std::string model;
    bool planar = false;
    if (!RawFrame(f, dataset, threads, scratch, raw, model, planar, why)) {
        return {};
    }
    if (monochrome_) {
        return StoredValues(raw, m_.rows, m_.columns, rules_);
    }
    if (palette_) {
        return PaletteFrame(raw, m_, paletteShift_, lookup_);
    }
    return ColourFrame(raw, m_, planar, model, packed422_);
}

// Frame f decoded once; kept for later loads when `keep` (or for frame 0,
// which the display table may need).
cv::Mat DicomSession::Frame(std::uint32_t f, bool keep, int threads, std::string* why) {
    const auto found = decoded_.find(f);
    if (found != decoded_.end()) {
        return found->second;
    }
    const auto failed = refused_.find(f);
    if (failed != refused_.end()) {
        Refuse(why, failed->second);
        return {};
    }
    cv::Mat frame = FrameOf(f, *file_.getDataset(), threads, scratch_, why);
    if (frame.empty()) {
        return {};
    }
    if (keep || f == 0) {
        decoded_.emplace(f, frame);
        keptBytes_ += frame.total() * frame.elemSize();
    }
    return frame;
}

// The elements DCMTK's codecs read beside the pixel data (the image pixel
// module), copied for a decoder of its own: reading a dataset moves its
// element list's cursor, so threads may not share one.
std::unique_ptr<DcmItem> PixelModuleCopy(DcmItem& dataset) {
    constexpr Uint16 kImagePixelGroup = 0x0028;
    auto copy = std::make_unique<DcmItem>();
    for (DcmObject* object = dataset.nextInContainer(nullptr); object != nullptr;
         object = dataset.nextInContainer(object)) {
        if (object->getGTag() == kImagePixelGroup) {
            copy->insert(OFstatic_cast(DcmElement*, object->clone()));
        }
    }
    return copy;
}

// The frame handles of one load ask for the frames one after the other, each
// under the caller's lock: the first frame not yet decoded brings the frames
// after it along, decoded at once on as many cores as the budget allows (their
// decoders' working memory and the frames kept both count), for the later
// handles to take. A frame that cannot be decoded is remembered with its
// reason, so that its own load is refused as it would be alone; one whose
// decode threw (out of memory) is left for its own load to try again.
void DicomSession::ReadAhead(std::uint32_t first) {
    if (m_.frames < 2 || encoding_ == Encoding::Native) {
        return;
    }
    const auto cores = static_cast<std::size_t>(DecoderCores());
    std::vector<std::uint32_t> batch;
    for (std::uint32_t f = first; f < m_.frames && batch.size() < cores; ++f) {
        if (decoded_.count(f) == 0 && refused_.count(f) == 0) {
            batch.push_back(f);
        }
    }
    auto bytesOf = [&](std::uint64_t frames) {
        const std::uint64_t bytes =
            DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                           static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                           !monochrome_, frames, encoding_, pixelDataBytes_, layout_.inflatedBytes, frames);
        return SaturatingSum(bytes, keptBytes_);
    };
    while (batch.size() > 1 && !WithinLoadBudget(bytesOf(batch.size()))) {
        batch.pop_back();
    }
    if (batch.size() < 2) {
        return;
    }
    const auto frames = static_cast<std::uint64_t>(batch.size());
    int threadsPerFrame = 1;
    if (encoding_ == Encoding::Jpeg2000 &&
        static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>(m_.columns) >= kThreadedDecodePixels) {
        threadsPerFrame = ThreadsWithinBudget(bytesOf(frames), kDecoderThreadBytes * frames,
                                              std::max(1, static_cast<int>(cores / batch.size())));
    }
    std::vector<std::unique_ptr<DcmItem>> datasets;
    for (std::size_t w = 0; w < batch.size(); ++w) {
        datasets.push_back(PixelModuleCopy(*file_.getDataset()));
    }
    std::vector<cv::Mat> results(batch.size());
    std::vector<std::string> reasons(batch.size());
    std::vector<char> threw(batch.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&](std::size_t worker) {
        std::vector<std::uint8_t> scratch;
        for (std::size_t i = next++; i < batch.size(); i = next++) {
            try {
                results[i] = FrameOf(batch[i], *datasets[worker], threadsPerFrame, scratch, &reasons[i]);
            } catch (...) {
                results[i] = cv::Mat();
                threw[i] = 1;
            }
        }
    };
    RunWorkers(static_cast<int>(batch.size()), [&](int worker) { work(static_cast<std::size_t>(worker)); });
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!results[i].empty()) {
            keptBytes_ += results[i].total() * results[i].elemSize();
            decoded_.emplace(batch[i], std::move(results[i]));
        } else if (threw[i] == 0) {
            refused_.emplace(batch[i], reasons[i].empty() ? std::string("a frame cannot be decoded") : reasons[i]);
        }
    }
}

// Every frame, decoded on as many cores as the budget allows; false with the
// reason of the first frame that cannot be decoded.
bool DicomSession::EveryFrame(std::vector<cv::Mat>& frames, std::string* why) {
    const Concurrency c = ConcurrencyFor(-1);
    frames.assign(m_.frames, cv::Mat());
    for (const auto& [f, decoded] : decoded_) {
        frames[f] = decoded;
    }
    if (c.frames <= 1) {
        for (std::uint32_t f = 0; f < m_.frames; ++f) {
            frames[f] = Frame(f, false, c.threadsPerFrame, why);
            if (frames[f].empty()) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::unique_ptr<DcmItem>> datasets;
    for (int w = 0; w < c.frames; ++w) {
        datasets.push_back(PixelModuleCopy(*file_.getDataset()));
    }
    // Frames are taken in order and a frame after one that failed is left
    // alone: every frame before the first that fails is decoded, and the
    // reason given is the one a frame-by-frame decode would give.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::uint32_t> firstFailed{kNone};
    std::vector<std::string> reasons(m_.frames);
    auto work = [&](int worker) {
        std::vector<std::uint8_t> scratch;
        for (std::uint32_t f = next++; f < m_.frames && f < firstFailed; f = next++) {
            if (!frames[f].empty()) {
                continue;
            }
            try {
                frames[f] =
                    FrameOf(f, *datasets[static_cast<std::size_t>(worker)], c.threadsPerFrame, scratch, &reasons[f]);
            } catch (const std::exception&) {
                frames[f] = cv::Mat();
                reasons[f] = "a frame cannot be decoded";
            }
            if (frames[f].empty()) {
                std::uint32_t seen = firstFailed;
                while (f < seen && !firstFailed.compare_exchange_weak(seen, f)) {
                }
                return;
            }
        }
    };
    RunWorkers(c.frames, work);
    if (firstFailed != kNone) {
        const std::string& reason = reasons[firstFailed];
        Refuse(why, reason.empty() ? std::string("a frame cannot be decoded") : reason);
        return false;
    }
    if (decoded_.emplace(0, frames[0]).second) {
        keptBytes_ += frames[0].total() * frames[0].elemSize();
    }
    return true;
}

std::unique_ptr<DecodedImage> DicomSession::Decode(int frame, const std::string& kindCode, std::string* why) {
    if (frame >= 0 && static_cast<std::uint32_t>(frame) >= m_.frames) {
        return Refuse(why, "no such frame");
    }
    if (!WithinBudget(frame)) {
        return Refuse(why, "the image needs more memory than a load may take");
    }
    // The frames of one load, taken one handle each, share the budget too.
    if (frame >= 0 && decoded_.count(static_cast<std::uint32_t>(frame)) == 0) {
        const std::uint64_t next =
            DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                           static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                           !monochrome_, 1, encoding_, pixelDataBytes_, layout_.inflatedBytes);
        if (!WithinLoadBudget(SaturatingSum(next, keptBytes_))) {
            return Refuse(why, "the frames of the image need more memory than a load may take");
        }
    }
    auto result = std::make_unique<DecodedImage>();
    result->frameCount = static_cast<int>(std::min<std::uint32_t>(m_.frames, 0x7fffffff));
    result->firstFrame = frame < 0 ? 0 : frame;
    result->monochrome = monochrome_;
    if (frame < 0) {
        if (!EveryFrame(result->frames, why)) {
            return nullptr;
        }
    } else {
        if (decoded_.count(static_cast<std::uint32_t>(frame)) == 0) {
            try {
                ReadAhead(static_cast<std::uint32_t>(frame));
            } catch (const std::bad_alloc&) {
                // The frame asked for is then decoded on its own.
            }
        }
        cv::Mat decoded = Frame(static_cast<std::uint32_t>(frame), true, ConcurrencyFor(frame).threadsPerFrame, why);
        if (decoded.empty()) {
            return nullptr;
        }
        result->frames.push_back(std::move(decoded));
    }
    if (monochrome_) {
        if (!displayLut_) {
            // Without a window of the file's own, frame 0's stored values give
            // the window of every frame.
            cv::Mat reference;
            if (!rules_.hasWindow) {
                reference = Frame(0, true, ConcurrencyFor(0).threadsPerFrame, why);
                if (reference.empty()) {
                    return nullptr;
                }
            }
            displayLut_ = BuildDisplayLut(rules_, reference);
        }
        result->displayLut = *displayLut_;
    }
    PixelDescription description;
    description.rows = m_.rows;
    description.columns = m_.columns;
    description.bitsAllocated = m_.bitsAllocated;
    description.bitsStored = m_.bitsStored;
    description.samplesPerPixel = m_.samples;
    description.photometric = m_.photometric;
    description.transferSyntax = DcmXfer(xfer_).getXferID();
    DescribeDicom(*file_.getDataset(), description, kindCode, *result);
    std::vector<std::uint8_t>().swap(scratch_);  // not kept between loads
    return result;
}

// What tells one unchanged file from another: the sessions of live loads are
// found by it.
struct FileIdentity {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileIdentity& o) const { return path == o.path && size == o.size && written == o.written; }
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    std::error_code error;
    identity.path = std::filesystem::canonical(path, error).string();
    if (error) {
        return false;
    }
    identity.size = std::filesystem::file_size(identity.path, error);
    if (error) {
        return false;
    }
    identity.written = std::filesystem::last_write_time(identity.path, error);
    return !error;
}

// The sessions that live loads hold (a decoded image keeps its session alive);
// a session goes with the last image of its load.
class Sessions {
public:
    std::shared_ptr<DicomSession> Find(const FileIdentity& identity) {
        std::lock_guard lock(mutex_);
        std::erase_if(live_, [](const auto& entry) { return entry.second.expired(); });
        for (const auto& [key, session] : live_) {
            if (key == identity) {
                return session.lock();
            }
        }
        return nullptr;
    }
    void Add(const FileIdentity& identity, const std::shared_ptr<DicomSession>& session) {
        std::lock_guard lock(mutex_);
        live_.emplace_back(identity, session);
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<FileIdentity, std::weak_ptr<DicomSession>>> live_;
};

Sessions& LiveSessions() {
    static Sessions sessions;
    return sessions;
}

}  // namespace

std::unique_ptr<DecodedImage> DecodeDicom(const std::string& path, int frame, const std::string& kindCode,
                                          std::string* why) {
    PrepareDicomToolkit();
    FileIdentity identity;
    const bool identified = IdentityOf(path, identity);
    std::shared_ptr<DicomSession> session = identified ? LiveSessions().Find(identity) : nullptr;
    if (!session) {
        session = DicomSession::Open(path, frame, why);
        if (!session) {
            return nullptr;
        }
        // Only the frames of a multi-frame file are loaded one handle each:
        // a single frame's dataset goes as soon as it is decoded.
        if (identified && session->FrameCount() > 1) {
            LiveSessions().Add(identity, session);
        }
    }
    std::unique_ptr<DecodedImage> image;
    {
        std::lock_guard lock(session->Mutex());
        image = session->Decode(frame, kindCode, why);
    }
    if (image && session->FrameCount() > 1) {
        image->keepAlive = session;
    }
    return image;
}

}  // namespace wessomar::decode
