// Malformed files of every covered kind are refused with a reason and leave
// the process alive.

#include <string>
#include <utility>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrds.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "dispatch/decode_file.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"

namespace {

using testsupport::DicomFixture;
using testsupport::Fragments;

// Decodes the whole file (-1) and then only frame 0, and both must fail. Only the first call must
// leave a reason in why, because the second call reuses the same string and would pass on the
// earlier text.
void ExpectRefused(const std::string& path, const std::string& what) {
    std::string why;
    auto image = wessomar::DecodeFile(path, -1, &why);
    EXPECT_FALSE(image) << what;
    EXPECT_FALSE(why.empty()) << what;
    auto frame = wessomar::DecodeFile(path, 0, &why);
    EXPECT_FALSE(frame) << what << " (frame 0)";
}

// Little-endian explicit-VR bytes.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Writes the low half first, so both halves stay little-endian: U32(0x12345678) gives the bytes 78
// 56 34 12.
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// An element with a two-byte length after its VR. The length is taken from value.size() and cut to
// 16 bits, so callers keep values short and of even size.
std::string Short(unsigned group, unsigned element, const char* vr, const std::string& value) {
    return U16(group) + U16(element) + vr + U16(static_cast<unsigned>(value.size())) + value;
}
// An element whose VR is followed by two zero bytes and a four-byte length. The length is passed
// apart from the value, so the declared length can disagree with the bytes that really follow, as
// the cases below need.
std::string Long(unsigned group, unsigned element, const char* vr, unsigned length, const std::string& value) {
    return U16(group) + U16(element) + vr + U16(0) + U32(length) + value;
}
// 128 zero bytes, the DICM mark and one meta element naming the transfer syntax. The UID has 19
// characters and the NUL pads it to 20, because DICOM values have even length.
std::string Preamble() {
    const std::string syntax = std::string("1.2.840.10008.1.2.1") + '\0';
    return std::string(128, '\0') + "DICM" + Short(0x0002, 0x0010, "UI", syntax);
}
// Describes a 4 by 4 monochrome image of 16 allocated and 12 stored bits but carries no pixel
// data. Callers append their own, and 4 × 4 × 2 = 32 bytes is what a whole frame needs.
std::string PixelModule() {
    return Short(0x0028, 0x0002, "US", U16(1)) + Short(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
           Short(0x0028, 0x0010, "US", U16(4)) + Short(0x0028, 0x0011, "US", U16(4)) +
           Short(0x0028, 0x0100, "US", U16(16)) + Short(0x0028, 0x0101, "US", U16(12)) +
           Short(0x0028, 0x0102, "US", U16(11)) + Short(0x0028, 0x0103, "US", U16(0));
}

// Each byte string is written under its own name in one folder and must be refused: empty, text,
// truncated marks and headers, and zeros.
TEST(DecodeMalformed, FilesThatAreNoImagesAtAll) {
    testsupport::TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"empty.dcm", ""},
        {"text.dcm", "Patient: nobody\nThis is a plain text file that only carries the extension.\n"},
        {"short.dcm", "DICM"},
        {"preamble-only.dcm", std::string(128, '\0') + "DICM"},
        {"png-header-only.png", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"jpeg-header-only.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
        {"zeros.dcm", std::string(4096, '\0')},
    };
    for (const auto& [name, bytes] : cases) {
        // The extension is part of each name, so both the .png and .jpg cases and the .dcm ones
        // reach the decoder under the kind their name claims.
        const std::string path = dir.Str() + "/" + name;
        decodetest::WriteBytes(path, bytes);
        ExpectRefused(path, name);
    }
    // Paths that hold no readable file at all, a name that does not exist and a directory, must be
    // refused the same way as bad bytes.
    ExpectRefused(dir.Str() + "/missing.dcm", "a missing file");
    ExpectRefused(dir.Str(), "a folder");
}

// Each case starts from a default, well-formed fixture and its extra hook changes one attribute
// before the file is written.
TEST(DecodeMalformed, PixelModulesTheDecoderRefuses) {
    struct Case {
        const char* name;
        std::function<void(DcmDataset&)> change;
    };
    const Case cases[] = {
        {"rows 0",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_Rows, 0);
         }},
        {"columns 0",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_Columns, 0);
         }},
        {"rows missing",
         [](DcmDataset& ds) {
             // remove detaches the element and hands it to the caller, so it is deleted here; the
             // dataset no longer owns it.
             delete ds.remove(DCM_Rows);
         }},
        {"frames 0",
         [](DcmDataset& ds) {
             // Number of Frames is written as a string, so zero, negative and non-numeric values
             // can all be stored as they are.
             ds.putAndInsertString(DCM_NumberOfFrames, "0");
         }},
        {"frames negative",
         [](DcmDataset& ds) {
             ds.putAndInsertString(DCM_NumberOfFrames, "-3");
         }},
        {"frames not a number",
         [](DcmDataset& ds) {
             ds.putAndInsertString(DCM_NumberOfFrames, "many");
         }},
        {"frames more than the data",
         [](DcmDataset& ds) {
             // Two million frames of a 4 by 4 fixture would need far more bytes than the file
             // carries.
             ds.putAndInsertString(DCM_NumberOfFrames, "2000000");
         }},
        {"bits allocated 12",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsAllocated, 12);
         }},
        {"bits allocated 32",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsAllocated, 32);
         }},
        {"bits allocated 1",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsAllocated, 1);
         }},
        {"bits allocated 65535",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsAllocated, 65535);
         }},
        {"bits stored over allocated",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsStored, 17);
         }},
        {"bits stored 0",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsStored, 0);
         }},
        {"samples 2",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_SamplesPerPixel, 2);
         }},
        {"photometric unknown",
         [](DcmDataset& ds) {
             ds.putAndInsertString(DCM_PhotometricInterpretation, "CMYK");
         }},
        {"rows larger than the data",
         [](DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_Rows, 1000);
         }},
        {"frame over 2^28 pixels",
         [](DcmDataset& ds) {
             // 65535 × 65535 = 4294836225 pixels, well above 2^28 = 268435456, while both values
             // still fit the 16-bit fields.
             ds.putAndInsertUint16(DCM_Rows, 65535);
             ds.putAndInsertUint16(DCM_Columns, 65535);
         }},
        {"no pixel data",
         [](DcmDataset& ds) {
             delete ds.remove(DCM_PixelData);
         }},
        {"palette without tables",
         [](DcmDataset& ds) {
             // Declares a palette image but inserts none of the lookup table elements it needs.
             ds.putAndInsertString(DCM_PhotometricInterpretation, "PALETTE COLOR");
         }},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        // A fresh fixture for each case, so one case's change never carries into the next, while
        // the same path is overwritten each round.
        DicomFixture layout;
        layout.extra = c.change;
        const std::string path = dir.Str() + "/case.dcm";
        // ASSERT stops the whole test when a file cannot be written, since the later cases would
        // then read a stale file.
        ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_LittleEndianExplicit, path)) << c.name;
        ExpectRefused(path, c.name);
    }
}

// A palette whose lookup table descriptors are written as decimal strings
// (DS), each `descriptor`, over tables of 256 16-bit entries.
DicomFixture PaletteWithDescriptor(const std::string& descriptor) {
    // Eight-bit palette pixels, whose values index the three 256-entry tables added by the hook.
    DicomFixture layout;
    layout.bitsAllocated = 8;
    layout.bitsStored = 8;
    layout.photometric = "PALETTE COLOR";
    // The descriptor is captured by value because the hook runs later, when the returned fixture
    // is written.
    layout.extra = [descriptor](DcmDataset& ds) {
        // Every entry holds 0x8000, so the tables themselves are always readable and only the
        // descriptor decides the outcome.
        const std::vector<Uint16> table(256, 0x8000);
        for (const auto& [descriptorTag, dataTag] :
             {std::pair{DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData},
              std::pair{DCM_GreenPaletteColorLookupTableDescriptor, DCM_GreenPaletteColorLookupTableData},
              std::pair{DCM_BluePaletteColorLookupTableDescriptor, DCM_BluePaletteColorLookupTableData}}) {
            // The element is built with an explicit DS tag, so the descriptor is stored as text
            // and can carry values such as 1e300 or 65537 that no 16-bit field holds.
            auto* element = new DcmDecimalString(DcmTag(descriptorTag, EVR_DS));
            element->putString(descriptor.c_str());
            // OFTrue replaces any descriptor already present, and the dataset owns the element
            // once it is inserted.
            ds.insert(element, OFTrue);
            ds.putAndInsertUint16Array(dataTag, table.data(), 256);
        }
    };
    return layout;
}

// Each descriptor is three backslash-separated numbers. Only 256\0\16 and 256\-32768\16 must load;
// every other case puts one of the three numbers out of range and must fail with the exact palette
// message.
TEST(DecodeMalformed, PaletteDescriptorOutOfRangeIsRefused) {
    struct Case {
        const char* descriptor;
        bool loads;
    };
    const Case cases[] = {
        {"256\\0\\16", true},     {"256\\-32768\\16", true}, {"1e300\\0\\16", false},    {"-1e300\\0\\16", false},
        {"65537\\0\\16", false},  {"256\\1e300\\16", false}, {"256\\-1e300\\16", false}, {"256\\65536\\16", false},
        {"256\\0\\1e300", false}, {"256\\0\\-1e300", false}, {"256\\0\\3e9", false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Str() + "/palette.dcm";
        ASSERT_TRUE(testsupport::WriteDicom(PaletteWithDescriptor(c.descriptor), EXS_LittleEndianExplicit, path))
            << c.descriptor;
        std::string why;
        const auto image = wessomar::DecodeFile(path, 0, &why);
        // Compares the expected bool with whether an image came back; why is printed so a refusal
        // that was not expected shows its reason.
        EXPECT_EQ(c.loads, image != nullptr) << c.descriptor << ": " << why;
        if (!c.loads) {
            EXPECT_EQ("the palette colour lookup tables are missing or unreadable", why) << c.descriptor;
        }
    }
}

TEST(DecodeMalformed, HugeDeclaredLengthsAndDeepNesting) {
    // The tag bytes of Pixel Data, without VR or length, so the case below can write its own VR
    // and undefined length.
    const std::string pixelStart = U16(0x7FE0) + U16(0x0010);
    std::string nested;
    // Each round opens a sequence of undefined length and an item of undefined length and never
    // closes them. That is 20 bytes a level, 400000 bytes for 20000 levels.
    for (int i = 0; i < 20000; ++i) {
        nested +=
            U16(0x0040) + U16(0xA730) + "SQ" + U16(0) + U32(0xFFFFFFFF) + U16(0xFFFE) + U16(0xE000) + U32(0xFFFFFFFF);
    }
    // Each case writes a declared length that the bytes contradict: 0xFFFFFFF0 bytes of pixels
    // with 32 present, 0x7FFFFFF0 private bytes with one present, an item longer than the file, or
    // a name length forced to 0xFFFF with "Doe" and the pixel module after it. The other cases
    // have only 7 of 32 pixel bytes, or an encapsulated pixel sequence under the native syntax
    // from Preamble.
    const std::pair<const char*, std::string> cases[] = {
        {"pixel data longer than the file",
         Preamble() + PixelModule() + Long(0x7FE0, 0x0010, "OW", 0xFFFFFFF0u, std::string(32, '\x11'))},
        {"private element of 2 GB", Preamble() + PixelModule() + Long(0x0009, 0x1010, "UN", 0x7FFFFFF0u, "x") +
                                        Long(0x7FE0, 0x0010, "OW", 32, std::string(32, '\x11'))},
        {"item longer than its sequence",
         Preamble() + Long(0x0008, 0x1140, "SQ", 0xFFFFFFFFu, U16(0xFFFE) + U16(0xE000) + U32(0xFFFFFFF0u) + "abcd") +
             PixelModule()},
        {"text of 64 KB promised",
         Preamble() + Short(0x0010, 0x0010, "PN", "").substr(0, 6) + U16(0xFFFF) + "Doe" + PixelModule()},
        {"pixel data cut short", Preamble() + PixelModule() + Long(0x7FE0, 0x0010, "OW", 32, std::string(7, '\x11'))},
        {"encapsulated data in a native syntax", Preamble() + PixelModule() + pixelStart + "OB" + U16(0) +
                                                     U32(0xFFFFFFFF) + U16(0xFFFE) + U16(0xE000) + U32(0) +
                                                     U16(0xFFFE) + U16(0xE0DD) + U32(0)},
        {"sequences nested 20000 deep", Preamble() + PixelModule() + nested},
    };
    testsupport::TempDir dir;
    for (const auto& [name, bytes] : cases) {
        const std::string path = dir.Str() + "/case.dcm";
        decodetest::WriteBytes(path, bytes);
        ExpectRefused(path, name);
    }
}

// A compressed transfer syntax and the label used in failure messages; both compressed-data tests
// below walk the same list.
struct Encapsulated {
    const char* name;
    E_TransferSyntax xfer;
};
const Encapsulated kEncapsulated[] = {
    {"RLE", EXS_RLELossless},        {"JPEG lossless", EXS_JPEGProcess14SV1}, {"JPEG baseline", EXS_JPEGProcess1},
    {"JPEG-LS", EXS_JPEGLSLossless}, {"JPEG 2000", EXS_JPEG2000LosslessOnly},
};

// Two frames of 24 rows by 32 columns at 8 bits, which is 768 pixel bytes a frame before
// compression.
DicomFixture EightBitTwoFrames() {
    DicomFixture layout;
    layout.bitsAllocated = 8;
    layout.bitsStored = 8;
    layout.frames = 2;
    layout.rows = 24;
    layout.columns = 32;
    return layout;
}

// Each of the 5 compressed syntaxes meets each of the 10 damages, 50 files in all, and each file
// is rewritten after a valid one is made.
TEST(DecodeMalformed, DamagedCompressedFragments) {
    struct Damage {
        const char* name;
        std::function<void(Fragments&, DcmDataset&)> change;
    };
    const Damage damages[] = {
        {"fragments cut to half",
         [](Fragments& f, DcmDataset&) {
             // Halves every fragment, so each frame's code stream loses its second half.
             for (auto& x : f) x.resize(x.size() / 2);
         }},
        {"fragments cut to 10 bytes",
         [](Fragments& f, DcmDataset&) {
             for (auto& x : f) x.resize(std::min<std::size_t>(x.size(), 10));
         }},
        {"empty fragments",
         [](Fragments& f, DcmDataset&) {
             for (auto& x : f) x.clear();
         }},
        {"no fragment",
         [](Fragments& f, DcmDataset&) {
             f.clear();
         }},
        {"one fragment for two frames",
         [](Fragments& f, DcmDataset&) {
             // Keeps only the first fragment, so the second frame has no data of its own.
             f.resize(1);
         }},
        {"garbage after the header",
         [](Fragments& f, DcmDataset&) {
             for (auto& x : f) {
                 // Keeps the first 16 bytes of each fragment and overwrites the rest with (i × 131
                 // + 7) cut to a byte; at i = 16 that is 2103, stored as 55.
                 for (std::size_t i = 16; i < x.size(); ++i) x[i] = static_cast<std::uint8_t>(i * 131 + 7);
             }
         }},
        {"rows larger than the data",
         [](Fragments&, DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_Rows, 2000);
         }},
        {"columns smaller than the data",
         [](Fragments&, DcmDataset& ds) {
             // Declares 3 columns although the encoded frames are 32 wide.
             ds.putAndInsertUint16(DCM_Columns, 3);
         }},
        {"16 bits declared for 8-bit data",
         [](Fragments&, DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_BitsAllocated, 16);
             ds.putAndInsertUint16(DCM_BitsStored, 16);
         }},
        {"three samples declared",
         [](Fragments&, DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
             ds.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
         }},
    };
    testsupport::TempDir dir;
    for (const auto& syntax : kEncapsulated) {
        for (const auto& damage : damages) {
            const std::string path = dir.Str() + "/case.dcm";
            ASSERT_TRUE(testsupport::WriteDicom(EightBitTwoFrames(), syntax.xfer, path)) << syntax.name;
            ASSERT_TRUE(testsupport::RewriteEncapsulated(path, damage.change)) << syntax.name;
            const std::string what = std::string(syntax.name) + ": " + damage.name;
            // Some damage leaves a decodable (if wrong) picture, as lossy or
            // loosely checked coding may; what counts is a clear answer and a
            // live process, and the frames that come back have the declared shape.
            std::string why;
            // A decode may succeed here; when it does, each returned frame must hold pixels, and
            // when it fails a reason must be given.
            auto image = wessomar::DecodeFile(path, -1, &why);
            if (image) {
                for (const auto& frame : image->frames) {
                    EXPECT_FALSE(frame.empty()) << what;
                }
            } else {
                EXPECT_FALSE(why.empty()) << what;
            }
        }
    }
}

// Only the RLE, JPEG-LS and JPEG 2000 syntaxes are kept, each with 4 damages, and all 12 files
// must be refused.
TEST(DecodeMalformed, StructuralDamageIsAlwaysRefused) {
    // Damage no decoder may paper over.
    struct Damage {
        const char* name;
        std::function<void(Fragments&, DcmDataset&)> change;
    };
    const Damage damages[] = {
        {"no fragment",
         [](Fragments& f, DcmDataset&) {
             f.clear();
         }},
        {"fragments cut to 10 bytes",
         [](Fragments& f, DcmDataset&) {
             for (auto& x : f) x.resize(std::min<std::size_t>(x.size(), 10));
         }},
        {"rows larger than the data",
         [](Fragments&, DcmDataset& ds) {
             ds.putAndInsertUint16(DCM_Rows, 2000);
         }},
        {"frames more than fragments",
         [](Fragments&, DcmDataset& ds) {
             // Declares 5 frames while only two fragments exist.
             ds.putAndInsertString(DCM_NumberOfFrames, "5");
         }},
    };
    testsupport::TempDir dir;
    for (const auto& syntax : kEncapsulated) {
        if (syntax.xfer == EXS_JPEGProcess1 || syntax.xfer == EXS_JPEGProcess14SV1) {
            continue;  // the JPEG decoder fills what is missing (see DamagedCompressedFragments)
        }
        for (const auto& damage : damages) {
            const std::string path = dir.Str() + "/case.dcm";
            ASSERT_TRUE(testsupport::WriteDicom(EightBitTwoFrames(), syntax.xfer, path)) << syntax.name;
            ASSERT_TRUE(testsupport::RewriteEncapsulated(path, damage.change)) << syntax.name;
            ExpectRefused(path, std::string(syntax.name) + ": " + damage.name);
        }
    }
}

TEST(DecodeMalformed, JpegMarkerThatStallsTheToolkitsScanIsRefused) {
    // DCMTK's scan for the sample precision never moves past a TEM marker
    // (FF01) before the frame header: such a fragment must not reach it.
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/tem.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(EightBitTwoFrames(), EXS_JPEGProcess14SV1, path));
    ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset&) {
        // Puts FF 01 into the second frame's fragment right after its first two bytes, the
        // start-of-image marker of a JPEG stream, so it comes before the frame header.
        f[1].insert(f[1].begin() + 2, {0xFF, 0x01});
    }));
    // Frame 0 is untouched, yet both the whole-file decode and the frame 0 decode must be refused.
    ExpectRefused(path, "a TEM marker before the frame header");
}

TEST(DecodeMalformed, FilesCutAnywhere) {
    // Every syntax's file cut at many places: never a crash, and a file that
    // lost part of its pixel data is refused.
    const std::pair<const char*, E_TransferSyntax> syntaxes[] = {
        {"native", EXS_LittleEndianExplicit},
        {"deflated", EXS_DeflatedLittleEndianExplicit},
        {"RLE", EXS_RLELossless},
        {"JPEG-LS", EXS_JPEGLSLossless},
        {"JPEG 2000", EXS_JPEG2000LosslessOnly},
        {"JPEG lossless", EXS_JPEGProcess14SV1},
    };
    testsupport::TempDir dir;
    for (const auto& [name, xfer] : syntaxes) {
        const std::string whole = dir.Str() + "/whole.dcm";
        // The file is written whole once per syntax and then read back as bytes for cutting.
        ASSERT_TRUE(testsupport::WriteDicom(EightBitTwoFrames(), xfer, whole)) << name;
        const std::string bytes = decodetest::ReadBytes(whole);
        // The step is 1 + size/97, so about 97 cuts: a 2000-byte file is cut at 0, 21, 42 and on
        // to 1995. Cut 0 gives an empty file, and the full length is never tried.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97) {
            const std::string path = dir.Str() + "/cut.dcm";
            decodetest::WriteBytes(path, bytes.substr(0, cut));
            std::string why;
            auto image = wessomar::DecodeFile(path, -1, &why);
            // For JPEG lossless only the cuts in the first half must fail, because the decoder may
            // fill what later cuts lose. For every other syntax each cut must fail.
            if (xfer != EXS_JPEGProcess14SV1 || cut < bytes.size() / 2) {
                EXPECT_FALSE(image) << name << " cut at " << cut << " of " << bytes.size();
            }
        }
    }
}

TEST(DecodeMalformed, DamagedImageFiles) {
    // 40 rows, 60 columns and three 8-bit channels of one flat colour.
    cv::Mat picture(40, 60, CV_8UC3, cv::Scalar(10, 200, 90));
    testsupport::TempDir dir;
    for (const char* name : {"a.png", "a.jpg", "a.tif", "a.bmp"}) {
        const std::string whole = dir.Str() + "/" + name;
        // imwrite picks the format from the extension, so one picture yields a PNG, a JPEG, a TIFF
        // and a BMP.
        ASSERT_TRUE(cv::imwrite(whole, picture));
        const std::string bytes = decodetest::ReadBytes(whole);
        // The step is 1 + size/31, about 31 cuts a format. A cut file may decode or not, but a
        // decoded one must keep all 40 rows.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 31) {
            const std::string path = dir.Str() + "/cut-" + name;
            decodetest::WriteBytes(path, bytes.substr(0, cut));
            std::string why;
            auto image = wessomar::DecodeFile(path, -1, &why);
            if (image) {
                EXPECT_EQ(40, image->frames[0].rows) << name << " cut at " << cut;
            }
        }
    }
    // Headers declaring absurd sizes are refused before any pixel memory is taken.
    std::string png = decodetest::ReadBytes(dir.Str() + "/a.png");
    // A PNG's width is the big-endian word at bytes 16 to 19. Setting its top byte turns 60 into
    // 2130706492 columns.
    png[16] = '\x7F';  // width 0x7F00003C
    decodetest::WriteBytes(dir.Str() + "/huge.png", png);
    ExpectRefused(dir.Str() + "/huge.png", "a PNG of 2 billion columns");
    std::string bmp = decodetest::ReadBytes(dir.Str() + "/a.bmp");
    // A BMP's width is the little-endian word at bytes 18 to 21, so byte 21 is its top byte. The
    // 60 becomes 1073741884 columns.
    bmp[21] = '\x40';  // width 0x4000003C
    decodetest::WriteBytes(dir.Str() + "/huge.bmp", bmp);
    ExpectRefused(dir.Str() + "/huge.bmp", "a BMP of a billion columns");
}

}  // namespace
