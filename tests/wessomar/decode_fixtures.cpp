#include "decode_fixtures.h"
#include "raster_file_writers.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcofsetl.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimage/diregist.h>  // colour images for the lossy JPEG encoder
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <dcmtk/oflog/oflog.h>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <openjpeg.h>

namespace decodetest {

namespace {

void RegisterEncoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        DJEncoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
    });
}

// Stored value of sample s of pixel p in frame f, within the stored bits.
unsigned PatternValue(const DicomLayout& layout, int f, std::size_t p, int s) {
    const unsigned range = 1u << layout.bitsStored;
    return static_cast<unsigned>((p * 97u + static_cast<unsigned>(s) * 1000u + static_cast<unsigned>(f) * 331u) %
                                 range);
}

// A stored value as the allocated word: sign-extended when signed.
unsigned AsWord(const DicomLayout& layout, unsigned value) {
    if (layout.isSigned && (value & (1u << (layout.bitsStored - 1))) != 0) {
        value |= ~((1u << layout.bitsStored) - 1u);
    }
    return value & ((1u << layout.bitsAllocated) - 1u);
}

void PutPixelModule(DcmDataset& ds, const DicomLayout& layout) {
    ds.putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.99.1");
    ds.putAndInsertString(DCM_Modality, "IO");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(layout.samples));
    ds.putAndInsertString(DCM_PhotometricInterpretation, layout.photometric.c_str());
    if (layout.samples > 1) {
        ds.putAndInsertUint16(DCM_PlanarConfiguration, static_cast<Uint16>(layout.planar));
    }
    if (layout.frames > 1) {
        ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(layout.frames).c_str());
    }
    ds.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(layout.rows));
    ds.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(layout.columns));
    ds.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(layout.bitsAllocated));
    ds.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(layout.bitsStored));
    ds.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(layout.bitsStored - 1));
    ds.putAndInsertUint16(DCM_PixelRepresentation, layout.isSigned ? 1 : 0);
}

struct OutputStream {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

OPJ_SIZE_T WriteOut(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    if (s->position + n > s->bytes.size()) {
        s->bytes.resize(s->position + n);
    }
    std::memcpy(s->bytes.data() + s->position, buffer, n);
    s->position += n;
    return n;
}
OPJ_OFF_T SkipOut(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + n);
    if (s->position > s->bytes.size()) {
        s->bytes.resize(s->position);
    }
    return n;
}
OPJ_BOOL SeekOut(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    s->position = static_cast<std::size_t>(to);
    if (s->position > s->bytes.size()) {
        s->bytes.resize(s->position);
    }
    return OPJ_TRUE;
}
void Quiet(const char*, void*) {}

// One frame of native words (as PatternPixels lays them out) to a reversible
// JPEG 2000 codestream.
bool EncodeJ2k(const DicomLayout& layout, const std::uint8_t* frame, bool mct, std::vector<std::uint8_t>& out) {
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(layout.samples));
    for (auto& c : parameters) {
        std::memset(&c, 0, sizeof c);
        c.dx = 1;
        c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(layout.columns);
        c.h = static_cast<OPJ_UINT32>(layout.rows);
        c.prec = static_cast<OPJ_UINT32>(layout.bitsStored);
        c.sgnd = layout.isSigned ? 1 : 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(layout.samples), parameters.data(),
                                          layout.samples == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (image == nullptr) {
        return false;
    }
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(layout.columns);
    image->y1 = static_cast<OPJ_UINT32>(layout.rows);
    const std::size_t plane = static_cast<std::size_t>(layout.rows) * layout.columns;
    const int bytes = layout.bitsAllocated / 8;
    for (std::size_t p = 0; p < plane; ++p) {
        for (int s = 0; s < layout.samples; ++s) {
            const std::size_t index = layout.planar == 1 ? s * plane + p : p * layout.samples + s;
            unsigned word = bytes == 1 ? frame[index] : (frame[index * 2] | (frame[index * 2 + 1] << 8));
            word &= (1u << layout.bitsStored) - 1u;
            int value = static_cast<int>(word);
            if (layout.isSigned && (word & (1u << (layout.bitsStored - 1))) != 0) {
                value -= 1 << layout.bitsStored;
            }
            image->comps[s].data[p] = value;
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0;
    cp.cp_disto_alloc = 1;
    cp.irreversible = 0;
    cp.tcp_mct = mct ? 1 : 0;
    int resolutions = 1;
    while (resolutions < 6 && (1 << resolutions) <= std::min(layout.rows, layout.columns)) {
        ++resolutions;
    }
    cp.numresolution = resolutions;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    OutputStream sink;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, WriteOut);
    opj_stream_set_skip_function(stream, SkipOut);
    opj_stream_set_seek_function(stream, SeekOut);
    const bool ok = opj_setup_encoder(codec, &cp, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    out = std::move(sink.bytes);
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    return ok;
}

}  // namespace

std::vector<std::uint8_t> PatternPixels(const DicomLayout& layout) {
    const std::size_t plane = static_cast<std::size_t>(layout.rows) * layout.columns;
    const int bytes = layout.bitsAllocated / 8;
    std::vector<std::uint8_t> out(plane * layout.samples * bytes * layout.frames);
    std::size_t at = 0;
    for (int f = 0; f < layout.frames; ++f) {
        for (std::size_t i = 0; i < plane * layout.samples; ++i) {
            std::size_t p;
            int s;
            if (layout.planar == 1) {
                s = static_cast<int>(i / plane);
                p = i % plane;
            } else {
                p = i / layout.samples;
                s = static_cast<int>(i % layout.samples);
            }
            const unsigned word = AsWord(layout, PatternValue(layout, f, p, s));
            out[at++] = static_cast<std::uint8_t>(word & 0xFF);
            if (bytes == 2) {
                out[at++] = static_cast<std::uint8_t>(word >> 8);
            }
        }
    }
    return out;
}

std::unique_ptr<DcmFileFormat> MakeDicom(const DicomLayout& layout) {
    RegisterEncoders();
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset& ds = *file->getDataset();
    PutPixelModule(ds, layout);
    const std::vector<std::uint8_t> pixels = layout.pixels.empty() ? PatternPixels(layout) : layout.pixels;
    if (layout.bitsAllocated == 8) {
        ds.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    } else {
        std::vector<Uint16> words(pixels.size() / 2);
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = static_cast<Uint16>(pixels[2 * i] | (pixels[2 * i + 1] << 8));
        }
        ds.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    }
    if (layout.extra) {
        layout.extra(ds);
    }
    return file;
}

bool WriteDicom(const DicomLayout& layout, E_TransferSyntax xfer, const std::string& path) {
    if (xfer == EXS_JPEG2000LosslessOnly || xfer == EXS_JPEG2000) {
        return WriteJpeg2000Dicom(layout, xfer, path, false);
    }
    // DCMTK's JPEG-LS encoder asserts on signed words; JPEG-LS codes the bit
    // patterns alone, so encode them as unsigned and mark them signed after.
    const bool signedJpegLs = xfer == EXS_JPEGLSLossless && layout.isSigned;
    DicomLayout written = layout;
    if (signedJpegLs) {
        written.pixels = layout.pixels.empty() ? PatternPixels(layout) : layout.pixels;
        written.isSigned = false;
        const unsigned mask = (1u << layout.bitsStored) - 1u;
        for (std::size_t i = 0; i + 1 < written.pixels.size(); i += 2) {
            const unsigned word = (written.pixels[i] | (written.pixels[i + 1] << 8)) & mask;
            written.pixels[i] = static_cast<std::uint8_t>(word & 0xFF);
            written.pixels[i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    // DCMTK's JPEG encoder takes the planes of every frame from frame 0 when
    // the input is colour-by-plane; its output is colour-by-pixel anyway, so
    // hand it that.
    const bool dcmjpeg = xfer == EXS_JPEGProcess14 || xfer == EXS_JPEGProcess14SV1 || xfer == EXS_JPEGProcess1 ||
                         xfer == EXS_JPEGProcess2_4;
    if (dcmjpeg && layout.planar == 1 && layout.samples == 3) {
        const std::vector<std::uint8_t> planes = layout.pixels.empty() ? PatternPixels(layout) : layout.pixels;
        const std::size_t plane = static_cast<std::size_t>(layout.rows) * layout.columns;
        const int bytes = layout.bitsAllocated / 8;
        written.pixels.assign(planes.size(), 0);
        for (int f = 0; f < layout.frames; ++f) {
            const std::size_t base = f * plane * 3 * bytes;
            for (std::size_t p = 0; p < plane; ++p) {
                for (int s = 0; s < 3; ++s) {
                    for (int b = 0; b < bytes; ++b) {
                        written.pixels[base + (p * 3 + s) * bytes + b] = planes[base + (s * plane + p) * bytes + b];
                    }
                }
            }
        }
        written.planar = 0;
    }
    auto file = MakeDicom(written);
    DcmDataset& ds = *file->getDataset();
    const DcmXfer x(xfer);
    if (x.isEncapsulated()) {
        OFCondition status = EC_Normal;
        if (xfer == EXS_RLELossless) {
            DcmRLERepresentationParameter parameter;
            status = ds.chooseRepresentation(xfer, &parameter);
        } else if (xfer == EXS_JPEGLSLossless) {
            DJLSRepresentationParameter parameter(0, OFTrue);
            status = ds.chooseRepresentation(xfer, &parameter);
        } else if (xfer == EXS_JPEGProcess14SV1 || xfer == EXS_JPEGProcess14) {
            DJ_RPLossless parameter(1, 0);
            status = ds.chooseRepresentation(xfer, &parameter);
        } else {
            DJ_RPLossy parameter(95);
            status = ds.chooseRepresentation(xfer, &parameter);
        }
        if (status.bad() || !ds.canWriteXfer(xfer)) {
            ADD_FAILURE() << "DCMTK cannot encode " << x.getXferName() << ": " << status.text();
            return false;
        }
        if (signedJpegLs) {
            ds.putAndInsertUint16(DCM_PixelRepresentation, 1);
        }
    }
    const OFCondition saved = file->saveFile(path.c_str(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                                             layout.preamble ? EWM_fileformat : EWM_dataset);
    if (saved.bad()) {
        ADD_FAILURE() << "cannot write " << path << ": " << saved.text();
        return false;
    }
    return true;
}

bool WriteJpeg2000Dicom(const DicomLayout& layout, E_TransferSyntax xfer, const std::string& path,
                        bool colourTransform) {
    RegisterEncoders();
    DicomLayout described = layout;
    if (colourTransform) {
        described.photometric = "YBR_RCT";
    }
    auto file = MakeDicom(described);
    DcmDataset& ds = *file->getDataset();
    const std::vector<std::uint8_t> pixels = layout.pixels.empty() ? PatternPixels(layout) : layout.pixels;
    const std::size_t frameBytes =
        static_cast<std::size_t>(layout.rows) * layout.columns * layout.samples * (layout.bitsAllocated / 8);
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    sequence->insert(table);
    DcmOffsetList offsets;
    for (int f = 0; f < layout.frames; ++f) {
        std::vector<std::uint8_t> codestream;
        if (!EncodeJ2k(layout, pixels.data() + frameBytes * f, colourTransform, codestream)) {
            ADD_FAILURE() << "OpenJPEG cannot encode frame " << f;
            delete sequence;
            return false;
        }
        sequence->storeCompressedFrame(offsets, codestream.data(), static_cast<Uint32>(codestream.size()), 0);
    }
    table->createOffsetTable(offsets);
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(xfer, nullptr, sequence);
    ds.insert(pixelData, OFTrue);
    if (colourTransform) {
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    }
    const OFCondition saved = file->saveFile(path.c_str(), xfer);
    if (saved.bad()) {
        ADD_FAILURE() << "cannot write " << path << ": " << saved.text();
        return false;
    }
    return true;
}

bool RewriteEncapsulated(const std::string& path, const std::function<void(Fragments&, DcmDataset&)>& change) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) {
        ADD_FAILURE() << "cannot read " << path;
        return false;
    }
    DcmDataset& ds = *file.getDataset();
    const E_TransferSyntax xfer = ds.getOriginalXfer();
    DcmElement* element = nullptr;
    DcmPixelSequence* old = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad() ||
        OFstatic_cast(DcmPixelData*, element)->getEncapsulatedRepresentation(xfer, nullptr, old).bad()) {
        ADD_FAILURE() << path << " holds no encapsulated pixel data";
        return false;
    }
    Fragments fragments;
    for (unsigned long i = 1; i < old->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        old->getItem(item, static_cast<Uint32>(i));
        item->getUint8Array(data);
        fragments.emplace_back(data, data + item->getLength());
    }
    change(fragments, ds);
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    sequence->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    for (auto& fragment : fragments) {
        auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        item->putUint8Array(fragment.data(), static_cast<unsigned long>(fragment.size()));
        sequence->insert(item);
    }
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(xfer, nullptr, sequence);
    ds.insert(pixelData, OFTrue);
    if (file.saveFile(path.c_str(), xfer).bad()) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    return true;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> WriteFuzzSeeds(const std::string& folder) {
    std::vector<std::string> paths;
    auto dicom = [&](const char* name, DicomLayout layout, E_TransferSyntax xfer) {
        layout.rows = 8;
        layout.columns = 10;
        const std::string path = folder + "/" + name;
        if (WriteDicom(layout, xfer, path)) {
            paths.push_back(path);
        }
    };
    DicomLayout grey16;
    grey16.frames = 2;
    grey16.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_WindowCenter, "2000");
        ds.putAndInsertString(DCM_WindowWidth, "3000");
        ds.putAndInsertString(DCM_PatientName, "Doe^Jane");
        DcmItem* item = nullptr;
        ds.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2);
        if (item != nullptr) {
            item->putAndInsertString(DCM_CodeValue, "11");
        }
    };
    DicomLayout grey8;
    grey8.bitsAllocated = 8;
    grey8.bitsStored = 8;
    DicomLayout rgb = grey8;
    rgb.samples = 3;
    rgb.photometric = "RGB";
    dicom("native16.dcm", grey16, EXS_LittleEndianExplicit);
    dicom("implicit8.dcm", grey8, EXS_LittleEndianImplicit);
    dicom("big16.dcm", grey16, EXS_BigEndianExplicit);
    dicom("deflated16.dcm", grey16, EXS_DeflatedLittleEndianExplicit);
    dicom("rle16.dcm", grey16, EXS_RLELossless);
    dicom("rlergb.dcm", rgb, EXS_RLELossless);
    dicom("jpegll16.dcm", grey16, EXS_JPEGProcess14SV1);
    dicom("jpegrgb.dcm", rgb, EXS_JPEGProcess1);
    dicom("jpegls16.dcm", grey16, EXS_JPEGLSLossless);
    dicom("jpeglsrgb.dcm", rgb, EXS_JPEGLSLossless);
    dicom("j2k16.dcm", grey16, EXS_JPEG2000LosslessOnly);
    dicom("j2krgb.dcm", rgb, EXS_JPEG2000);
    const cv::Mat colour(9, 11, CV_8UC3, cv::Scalar(10, 120, 240));
    const cv::Mat grey(9, 11, CV_16UC1, cv::Scalar(3000));
    for (const auto& [name, picture] :
         {std::pair{"photo.jpg", colour}, std::pair{"photo.png", colour}, std::pair{"grey.png", grey},
          std::pair{"grey.tif", grey}, std::pair{"photo.bmp", colour}}) {
        const std::string path = folder + "/" + name;
        if (cv::imwrite(path, picture)) {
            paths.push_back(path);
        }
    }
    for (const std::string& path : rastertest::WriteRasterSeeds(folder)) {
        paths.push_back(path);
    }
    return paths;
}

}  // namespace decodetest
