/*
 * Writes DICOM test files from a DicomFixture description and reads or rewrites the encapsulated
 * pixel data of such files. WriteDicom checks the description with Fault, turns its pixels into
 * native bytes, adjusts them around quirks of DCMTK's encoders, builds the dataset with MakeDicom,
 * encodes it with chooseRepresentation and saves it. JPEG 2000 goes instead through
 * WriteJpeg2000Dicom, which encodes each frame with EncodeJpeg2000Frame and stores the codestreams
 * as fragments. The rewrite functions read the items, drop the offset table, let the caller edit,
 * and write the file back with PutFragments.
 */
#include "harness/dicom_fixture.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcofsetl.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmimage/diregist.h>  // colour images for the lossy JPEG encoder
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "harness/dicom_jpeg2000.h"

namespace testsupport {

// Loads the file and takes the pixel sequence in the transfer syntax it was read in. It fails when
// there is no pixel data, no encapsulated representation, or a sequence with no items.
bool ReadEncapsulatedItems(const std::string& path, DcmFileFormat& file, Fragments& items) {
    if (file.loadFile(path.c_str()).bad()) {
        ADD_FAILURE() << "cannot read " << path;
        return false;
    }
    DcmDataset& ds = *file.getDataset();
    const E_TransferSyntax xfer = ds.getOriginalXfer();
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad() ||
        OFstatic_cast(DcmPixelData*, element)->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() ||
        sequence->card() == 0) {
        ADD_FAILURE() << path << " holds no encapsulated pixel data";
        return false;
    }
    // Cleared only after every check has passed, so a failed read leaves the caller's `items` as
    // they were.
    items.clear();
    for (unsigned long i = 0; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        sequence->getItem(item, static_cast<Uint32>(i));
        item->getUint8Array(data);
        // Each item's bytes are copied, so `items` stays valid whatever later happens to `file`.
        items.emplace_back(data, data + item->getLength());
    }
    return true;
}

namespace {

// An item's tag and length, before its bytes.
constexpr std::size_t kItemHeaderBytes = 8;

// call_once registers the codecs a single time however many files are written and from however
// many threads. It also turns DCMTK's logging off for the whole process.
void RegisterEncoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        DJEncoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
    });
}

// Covers both the lossless-only and the lossless-or-lossy JPEG 2000 syntaxes.
bool IsJpeg2000(E_TransferSyntax xfer) { return xfer == EXS_JPEG2000LosslessOnly || xfer == EXS_JPEG2000; }

// The JPEG processes DCMTK's JPEG encoder writes.
bool IsToolkitJpeg(E_TransferSyntax xfer) {
    return xfer == EXS_JPEGProcess14 || xfer == EXS_JPEGProcess14SV1 || xfer == EXS_JPEGProcess1 ||
           xfer == EXS_JPEGProcess2_4;
}

// The native and deflated syntaxes, RLE and JPEG-LS lossless are listed here; the default case
// adds the four toolkit JPEG processes and both JPEG 2000 syntaxes, and every other syntax answers
// false.
bool Writable(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_LittleEndianImplicit:
        case EXS_LittleEndianExplicit:
        case EXS_BigEndianExplicit:
        case EXS_DeflatedLittleEndianExplicit:
        case EXS_RLELossless:
        case EXS_JPEGLSLossless:
            return true;
        default:
            return IsToolkitJpeg(xfer) || IsJpeg2000(xfer);
    }
}

std::size_t SampleCount(const DicomFixture& fixture) {
    // The cast comes first so that the whole product is taken in std::size_t rather than int; for
    // example, 12 rows * 16 columns * 1 frame * 1 sample gives 192.
    return static_cast<std::size_t>(fixture.rows) * fixture.columns * fixture.frames * fixture.samples;
}

// What the description fails to be, or empty when it can be written.
std::string Fault(const DicomFixture& fixture, E_TransferSyntax xfer) {
    // The checks run in this order so that stored bits are compared only with an allowed
    // allocation, and the image size is known to be positive before SampleCount uses it.
    if (fixture.bitsAllocated != 8 && fixture.bitsAllocated != 16) {
        return "allocated bits " + std::to_string(fixture.bitsAllocated) + " (8 or 16 only)";
    }
    if (fixture.bitsStored < 1 || fixture.bitsStored > fixture.bitsAllocated) {
        return "stored bits " + std::to_string(fixture.bitsStored);
    }
    if (fixture.rows < 1 || fixture.columns < 1 || fixture.frames < 1 || fixture.samples < 1) {
        return "an empty image";
    }
    // Only `values` is checked against the sample count; `pixels` may hold any number of bytes.
    if (!fixture.pixels.empty() && !fixture.values.empty()) return "pixels given both as bytes and as values";
    const std::size_t expected = SampleCount(fixture);
    if (!fixture.values.empty()) {
        if (fixture.values.size() != expected) {
            return std::to_string(fixture.values.size()) + " pixels for " + std::to_string(expected);
        }
        // Words hold any value of std::uint16_t; bytes would keep only the
        // low 8 bits of a larger one and so write a different picture.
        if (fixture.bitsAllocated == 8) {
            // Reports the first value that is too wide; for example, values {3, 300} give "pixel 1
            // holds 300".
            const auto wide = std::find_if(fixture.values.begin(), fixture.values.end(),
                                           [](std::uint16_t value) { return value > 255; });
            if (wide != fixture.values.end()) {
                return "pixel " + std::to_string(wide - fixture.values.begin()) + " holds " + std::to_string(*wide) +
                       ", more than 8 allocated bits hold";
            }
        }
    }
    // The transfer syntax is checked last, so a fault in the description is reported ahead of it.
    if (!Writable(xfer)) return std::string("the transfer syntax ") + DcmXfer(xfer).getXferName();
    return std::string();
}

// Fails the running test when the description cannot be written.
bool Check(const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path) {
    const std::string fault = Fault(fixture, xfer);
    if (fault.empty()) return true;
    ADD_FAILURE() << "cannot write " << path << ": " << fault;
    return false;
}

// Stored value of sample s of pixel p in frame f, within the stored bits.
unsigned PatternValue(const DicomFixture& fixture, int f, std::size_t p, int s) {
    // With 12 stored bits the range is 4096; for pixel 5, sample 0 of frame 0 the value is 485,
    // and in frame 1 it is 485 + 331 = 816. Larger sums wrap modulo the range.
    const unsigned range = 1u << fixture.bitsStored;
    return static_cast<unsigned>((p * 97u + static_cast<unsigned>(s) * 1000u + static_cast<unsigned>(f) * 331u) %
                                 range);
}

// A stored value as the allocated word: sign-extended when signed.
unsigned AsWord(const DicomFixture& fixture, unsigned value) {
    // For signed data whose top stored bit is set, every bit above the stored bits is set as well.
    // For example, 12 stored bits and the value 0x800 give 0xFFFFF800, which the 16-bit mask turns
    // into 0xF800.
    if (fixture.isSigned && (value & (1u << (fixture.bitsStored - 1))) != 0) {
        value |= ~((1u << fixture.bitsStored) - 1u);
    }
    return value & ((1u << fixture.bitsAllocated) - 1u);
}

// The pixel data as native bytes, whichever way the description gives it.
std::vector<std::uint8_t> NativeBytes(const DicomFixture& fixture) {
    // Given bytes are returned untouched, even with a wrong count. Values are split low byte
    // first, with a second byte only when 16 bits are allocated.
    if (!fixture.pixels.empty()) return fixture.pixels;
    if (fixture.values.empty()) return PatternPixels(fixture);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(fixture.values.size() * (fixture.bitsAllocated / 8));
    for (const std::uint16_t value : fixture.values) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        if (fixture.bitsAllocated == 16) bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

// Every attribute the description names but the pixel data (and `extra`,
// which comes after the pixel data): identity, pixel module and texts.
void PutAttributes(DcmDataset& ds, const DicomFixture& fixture) {
    char generated[100];
    ds.putAndInsertString(DCM_SOPClassUID, fixture.sopClass.c_str());
    // A UID is generated into `generated` only when no instance is named; a fixed UID keeps the
    // bytes of the file the same from run to run.
    ds.putAndInsertString(DCM_SOPInstanceUID, fixture.sopInstance.empty()
                                                  ? dcmGenerateUniqueIdentifier(generated, SITE_INSTANCE_UID_ROOT)
                                                  : fixture.sopInstance.c_str());
    ds.putAndInsertString(DCM_Modality, fixture.modality.c_str());
    ds.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(fixture.samples));
    ds.putAndInsertString(DCM_PhotometricInterpretation, fixture.photometric.c_str());
    if (fixture.samples > 1) {
        ds.putAndInsertUint16(DCM_PlanarConfiguration, static_cast<Uint16>(fixture.planar));
    }
    if (fixture.frames > 1) {
        ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(fixture.frames).c_str());
    }
    ds.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(fixture.rows));
    ds.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(fixture.columns));
    ds.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(fixture.bitsAllocated));
    ds.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(fixture.bitsStored));
    // High Bit is derived, not described: 12 stored bits give 11.
    ds.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(fixture.bitsStored - 1));
    ds.putAndInsertUint16(DCM_PixelRepresentation, fixture.isSigned ? 1 : 0);
    // The texts come after the pixel module, so a text that names a tag already put here
    // (Modality, say) replaces its value.
    for (const auto& [tag, value] : fixture.texts) ds.putAndInsertString(tag, value.c_str());
}

// The described dataset, with native pixel data.
std::unique_ptr<DcmFileFormat> MakeDicom(const DicomFixture& fixture) {
    // The codecs must be registered before any caller runs chooseRepresentation on the dataset
    // built here.
    RegisterEncoders();
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset& ds = *file->getDataset();
    PutAttributes(ds, fixture);
    const std::vector<std::uint8_t> pixels = NativeBytes(fixture);
    if (fixture.bitsAllocated == 8) {
        ds.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    } else {
        // Little-endian byte pairs become words, so {0x34, 0x12} gives 0x1234; an odd trailing
        // byte is dropped by the halving.
        std::vector<Uint16> words(pixels.size() / 2);
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = static_cast<Uint16>(pixels[2 * i] | (pixels[2 * i + 1] << 8));
        }
        ds.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    }
    // Runs after the pixel data is in, so `extra` can change or remove it too.
    if (fixture.extra) {
        fixture.extra(ds);
    }
    return file;
}

// Writes the file as the description says (with or without the preamble).
bool Save(DcmFileFormat& file, const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path) {
    // Group lengths are recalculated. EWM_dataset leaves out the preamble and the meta
    // information.
    const OFCondition saved = file.saveFile(path.c_str(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                                            fixture.preamble ? EWM_fileformat : EWM_dataset);
    if (saved.bad()) {
        ADD_FAILURE() << "cannot write " << path << ": " << saved.text();
        return false;
    }
    return true;
}

// Encapsulated pixel data of the fragments after the offset table.
void PutFragments(DcmDataset& ds, E_TransferSyntax xfer, const Fragments& fragments, const OffsetTable& table) {
    // Each item is created with new and passed on, first to the sequence, then the sequence to the
    // pixel data, then that to the dataset. An empty table gives an item of zero length.
    auto item = [](const std::uint8_t* bytes, std::size_t count) {
        auto* made = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        if (count > 0) made->putUint8Array(bytes, static_cast<unsigned long>(count));
        return made;
    };
    std::vector<std::uint8_t> tableBytes;
    for (const std::uint32_t offset : table) {
        // Each offset is written as four little-endian bytes; 0x104 becomes 04 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) tableBytes.push_back(static_cast<std::uint8_t>(offset >> shift));
    }
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    sequence->insert(item(tableBytes.data(), tableBytes.size()));
    for (const auto& fragment : fragments) sequence->insert(item(fragment.data(), fragment.size()));
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    // The sequence is taken as pixel data already encoded in `xfer`, so it is not encoded again.
    // The insert with replacement displaces any pixel data the dataset holds, as a file read back
    // by ReadFragments does.
    pixelData->putOriginalRepresentation(xfer, nullptr, sequence);
    ds.insert(pixelData, OFTrue);
}

// Reads the file at the path and its fragments (not the offset table).
bool ReadFragments(const std::string& path, DcmFileFormat& file, Fragments& fragments) {
    if (!ReadEncapsulatedItems(path, file, fragments)) return false;
    // The first item is the offset table; ReadEncapsulatedItems succeeds only with at least one
    // item, so the erase is valid.
    fragments.erase(fragments.begin());
    return true;
}

// Writes a file read by ReadFragments back in its own transfer syntax, with
// the fragments after the offset table.
bool WriteBack(DcmFileFormat& file, const Fragments& fragments, const OffsetTable& table, const std::string& path) {
    DcmDataset& ds = *file.getDataset();
    // The syntax the file was read in, so the file is written back in that same syntax.
    const E_TransferSyntax xfer = ds.getOriginalXfer();
    PutFragments(ds, xfer, fragments, table);
    if (file.saveFile(path.c_str(), xfer).bad()) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    return true;
}

}  // namespace

// Index i runs over every sample of one frame. When planar is 1 the samples go plane by plane;
// otherwise they are interleaved, so with 3 samples index 5 is sample 2 of pixel 1. Words are
// written low byte first.
std::vector<std::uint8_t> PatternPixels(const DicomFixture& fixture) {
    const std::size_t plane = static_cast<std::size_t>(fixture.rows) * fixture.columns;
    const int bytes = fixture.bitsAllocated / 8;
    std::vector<std::uint8_t> out(plane * fixture.samples * bytes * fixture.frames);
    std::size_t at = 0;
    for (int f = 0; f < fixture.frames; ++f) {
        for (std::size_t i = 0; i < plane * fixture.samples; ++i) {
            std::size_t p;
            int s;
            if (fixture.planar == 1) {
                s = static_cast<int>(i / plane);
                p = i % plane;
            } else {
                p = i / fixture.samples;
                s = static_cast<int>(i % fixture.samples);
            }
            const unsigned word = AsWord(fixture, PatternValue(fixture, f, p, s));
            out[at++] = static_cast<std::uint8_t>(word & 0xFF);
            if (bytes == 2) {
                out[at++] = static_cast<std::uint8_t>(word >> 8);
            }
        }
    }
    return out;
}

bool WriteDicom(const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path) {
    // Handed over before Check, because WriteJpeg2000Dicom makes its own check; the colour
    // transform stays off.
    if (IsJpeg2000(xfer)) {
        return WriteJpeg2000Dicom(fixture, xfer, path, false);
    }
    if (!Check(fixture, xfer, path)) return false;
    // The copy carries native bytes only, so MakeDicom takes `pixels` and never sees `values`.
    DicomFixture written = fixture;
    written.pixels = NativeBytes(fixture);
    written.values.clear();
    // DCMTK's JPEG-LS encoder asserts on signed words; JPEG-LS codes the bit
    // patterns alone, so encode them as unsigned and mark them signed after.
    const bool signedJpegLs = xfer == EXS_JPEGLSLossless && fixture.isSigned;
    if (signedJpegLs) {
        written.isSigned = false;
        // Only the stored bits are kept; with 12 stored bits the word 0xFFFF (-1) becomes 0x0FFF.
        // Each step takes a pair of bytes as one word.
        const unsigned mask = (1u << fixture.bitsStored) - 1u;
        for (std::size_t i = 0; i + 1 < written.pixels.size(); i += 2) {
            const unsigned word = (written.pixels[i] | (written.pixels[i + 1] << 8)) & mask;
            written.pixels[i] = static_cast<std::uint8_t>(word & 0xFF);
            written.pixels[i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    // DCMTK's JPEG encoder takes the planes of every frame from frame 0 when
    // the input is colour-by-plane; its output is colour-by-pixel anyway, so
    // hand it that.
    if (IsToolkitJpeg(xfer) && fixture.planar == 1 && fixture.samples == 3) {
        const std::vector<std::uint8_t> planes = written.pixels;
        const std::size_t plane = static_cast<std::size_t>(fixture.rows) * fixture.columns;
        const int bytes = fixture.bitsAllocated / 8;
        for (int f = 0; f < fixture.frames; ++f) {
            // For each sample, the byte at (s * plane + p) moves to (p * 3 + s) within each frame.
            // With 4 pixels, sample 1 of pixel 2 moves from 6 to 7 (in units of the word size).
            const std::size_t base = f * plane * 3 * bytes;
            for (std::size_t p = 0; p < plane; ++p) {
                for (int s = 0; s < 3; ++s) {
                    for (int b = 0; b < bytes; ++b) {
                        written.pixels[base + (p * 3 + s) * bytes + b] = planes[base + (s * plane + p) * bytes + b];
                    }
                }
            }
        }
        // The dataset then states colour-by-pixel, which matches the reordered bytes.
        written.planar = 0;
    }
    auto file = MakeDicom(written);
    DcmDataset& ds = *file->getDataset();
    const DcmXfer x(xfer);
    // Native and deflated syntaxes need no representation here; saveFile writes them in `xfer`
    // directly.
    if (x.isEncapsulated()) {
        OFCondition status = EC_Normal;
        if (xfer == EXS_RLELossless) {
            DcmRLERepresentationParameter parameter;
            status = ds.chooseRepresentation(xfer, &parameter);
        } else if (xfer == EXS_JPEGLSLossless) {
            // Near-lossless deviation 0 with the lossless process.
            DJLSRepresentationParameter parameter(0, OFTrue);
            status = ds.chooseRepresentation(xfer, &parameter);
        } else if (xfer == EXS_JPEGProcess14SV1 || xfer == EXS_JPEGProcess14) {
            // Lossless JPEG with predictor 1 and no point transform.
            DJ_RPLossless parameter(1, 0);
            status = ds.chooseRepresentation(xfer, &parameter);
        } else {
            // Every other toolkit JPEG process (1 and 2/4) is encoded lossy at quality 95.
            DJ_RPLossy parameter(95);
            status = ds.chooseRepresentation(xfer, &parameter);
        }
        // canWriteXfer is checked as well, because a good status alone does not prove the dataset
        // now holds that representation.
        if (status.bad() || !ds.canWriteXfer(xfer)) {
            ADD_FAILURE() << "cannot encode " << path << " in " << x.getXferName() << ": " << status.text();
            return false;
        }
        // The words were encoded as unsigned; this marks them signed again, after encoding.
        if (signedJpegLs) {
            ds.putAndInsertUint16(DCM_PixelRepresentation, 1);
        }
    }
    // Saved with the caller's fixture, whose `preamble` decides the file format.
    return Save(*file, fixture, xfer, path);
}

bool WriteJpeg2000Dicom(const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path,
                        bool colourTransform) {
    // The same checks as WriteDicom, including the transfer syntax, which is checked again for
    // JPEG 2000 because Writable also accepts other syntaxes.
    if (!Check(fixture, xfer, path)) return false;
    if (!IsJpeg2000(xfer)) {
        ADD_FAILURE() << "cannot write " << path << ": " << DcmXfer(xfer).getXferName() << " is not JPEG 2000";
        return false;
    }
    DicomFixture described = fixture;
    described.pixels = NativeBytes(fixture);
    described.values.clear();
    if (colourTransform) {
        described.photometric = "YBR_RCT";
    }
    auto file = MakeDicom(described);
    DcmDataset& ds = *file->getDataset();
    // The native bytes of one frame; 12 x 16 pixels of 1 sample at 16 bits give 384, and frame f
    // starts at frameBytes * f.
    const std::size_t frameBytes =
        static_cast<std::size_t>(fixture.rows) * fixture.columns * fixture.samples * (fixture.bitsAllocated / 8);
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    sequence->insert(table);
    DcmOffsetList offsets;
    for (int f = 0; f < fixture.frames; ++f) {
        std::vector<std::uint8_t> codestream;
        if (!EncodeJpeg2000Frame(described, described.pixels.data() + frameBytes * f, colourTransform, codestream)) {
            ADD_FAILURE() << "OpenJPEG cannot encode frame " << f;
            // The sequence, with the table item it owns, is not yet in the dataset, so it is
            // deleted here.
            delete sequence;
            return false;
        }
        // Each codestream is appended as a frame and its offset recorded; createOffsetTable then
        // fills the first item from those offsets.
        sequence->storeCompressedFrame(offsets, codestream.data(), static_cast<Uint32>(codestream.size()), 0);
    }
    table->createOffsetTable(offsets);
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(xfer, nullptr, sequence);
    // Replaces the native pixel data that MakeDicom put in.
    ds.insert(pixelData, OFTrue);
    if (colourTransform) {
        // Set after the pixel data is inserted; it overrides whatever `planar` the fixture gave.
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    }
    // Written with DCMTK's default options rather than through Save, so `preamble` is not
    // consulted here.
    const OFCondition saved = file->saveFile(path.c_str(), xfer);
    if (saved.bad()) {
        ADD_FAILURE() << "cannot write " << path << ": " << saved.text();
        return false;
    }
    return true;
}

bool WriteEncapsulatedDicom(const DicomFixture& fixture, E_TransferSyntax xfer, const Fragments& fragments,
                            const std::string& path) {
    std::string fault;
    if (!DcmXfer(xfer).isEncapsulated()) {
        fault = std::string("the transfer syntax ") + DcmXfer(xfer).getXferName() + " is not encapsulated";
    } else if (!fixture.pixels.empty() || !fixture.values.empty()) {
        fault = "pixels given beside the fragments";
    } else {
        // Checked against a native syntax so that Writable accepts it. With no pixels given, the
        // value checks are skipped too.
        fault = Fault(fixture, EXS_LittleEndianExplicit);
    }
    if (!fault.empty()) {
        ADD_FAILURE() << "cannot write " << path << ": " << fault;
        return false;
    }
    DcmFileFormat file;
    DcmDataset& ds = *file.getDataset();
    PutAttributes(ds, fixture);
    // The fragments go in as given after an empty offset table; no codec runs.
    PutFragments(ds, xfer, fragments, OffsetTable());
    if (fixture.extra) {
        fixture.extra(ds);
    }
    return Save(file, fixture, xfer, path);
}

// `change` may add, remove or alter fragments and dataset attributes. Whatever offsets the file
// had are replaced by an empty table.
bool RewriteEncapsulated(const std::string& path, const std::function<void(Fragments&, DcmDataset&)>& change) {
    DcmFileFormat file;
    Fragments fragments;
    if (!ReadFragments(path, file, fragments)) return false;
    change(fragments, *file.getDataset());
    return WriteBack(file, fragments, OffsetTable(), path);
}

bool RewriteOffsetTable(const std::string& path, const std::function<OffsetTable(const OffsetTable& items)>& table) {
    DcmFileFormat file;
    Fragments fragments;
    if (!ReadFragments(path, file, fragments)) return false;
    OffsetTable items;
    std::uint32_t position = 0;
    // Each item takes an 8-byte header plus its bytes, so fragments of 100 and 50 bytes give the
    // offsets {0, 108}.
    for (const auto& fragment : fragments) {
        items.push_back(position);
        position += static_cast<std::uint32_t>(kItemHeaderBytes + fragment.size());
    }
    // The table that `table` returns is written as it stands; the fragments are written unchanged.
    return WriteBack(file, fragments, table(items), path);
}

}  // namespace testsupport
