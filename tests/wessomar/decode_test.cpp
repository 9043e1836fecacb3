// The decoders: every lossless transfer syntax gives the pixels of the native
// file, the monochrome rules, colour models, frames and ordinary image files.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode/decode_values.h"
#include "dispatch/decode_file.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"

namespace {

using testsupport::DicomFixture;
using testsupport::WriteDicom;
using wessomar::DecodedImage;

// Decodes through DecodeFile and records a failure as a non-fatal expectation naming the path, the
// frame and the reason, then still returns the null pointer, so callers can ASSERT on it. The
// default frame of -1 asks for the whole file, every frame at once, as the reference loads below
// use it.
std::unique_ptr<DecodedImage> Decode(const std::string& path, int frame = -1) {
    std::string why;
    auto image = wessomar::DecodeFile(path, frame, &why);
    EXPECT_TRUE(image) << path << " frame " << frame << ": " << why;
    return image;
}

// Type and size are compared first because absdiff needs two matrices of one type and size. The
// difference is reshaped to one channel because countNonZero takes single-channel input only, so
// three-channel colour frames pass through the same check.
bool SameMat(const cv::Mat& a, const cv::Mat& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::countNonZero(difference.reshape(1)) == 0;
}

// Two loads count as the same image when their frame bookkeeping, their monochrome flag, each
// frame's pixels and the display lookup table all agree. The frame count is asserted before the
// loop so that indexing `actual.frames[f]` stays in range.
void ExpectSameImage(const DecodedImage& expected, const DecodedImage& actual) {
    EXPECT_EQ(expected.frameCount, actual.frameCount);
    EXPECT_EQ(expected.firstFrame, actual.firstFrame);
    EXPECT_EQ(expected.monochrome, actual.monochrome);
    ASSERT_EQ(expected.frames.size(), actual.frames.size());
    for (std::size_t f = 0; f < expected.frames.size(); ++f) {
        EXPECT_TRUE(SameMat(expected.frames[f], actual.frames[f])) << "frame " << f;
    }
    EXPECT_TRUE(expected.displayLut == actual.displayLut);
}

// ---------------------------------------------------------------------------
// The decoding matrix.

struct ImageKind {
    const char* name;
    DicomFixture layout;
};

// Arguments are taken in the order bits allocated, bits stored, signed, samples per pixel, planar
// configuration, frames, photometric interpretation. Rows, columns and pixels keep the fixture's
// defaults unless the caller sets them.
DicomFixture Layout(int bitsAllocated, int bitsStored, bool isSigned, int samples, int planar, int frames,
                    const char* photometric) {
    DicomFixture layout;
    layout.bitsAllocated = bitsAllocated;
    layout.bitsStored = bitsStored;
    layout.isSigned = isSigned;
    layout.samples = samples;
    layout.planar = planar;
    layout.frames = frames;
    layout.photometric = photometric;
    return layout;
}

// Each kind is written natively and under each syntax of kLossless. The kinds with 3 and 2 frames
// check that the frame split survives encapsulation, the signed kinds check the move into unsigned
// order, and Rgb8Planar checks plane-by-plane colour.
const ImageKind kKinds[] = {
    {"Grey12of16ThreeFrames", Layout(16, 12, false, 1, 0, 3, "MONOCHROME2")},
    {"Grey8", Layout(8, 8, false, 1, 0, 1, "MONOCHROME2")},
    {"Signed12of16", Layout(16, 12, true, 1, 0, 1, "MONOCHROME2")},
    {"Signed16", Layout(16, 16, true, 1, 0, 2, "MONOCHROME2")},
    {"Monochrome1", Layout(16, 10, false, 1, 0, 1, "MONOCHROME1")},
    {"Rgb8", Layout(8, 8, false, 3, 0, 1, "RGB")},
    {"Rgb8Planar", Layout(8, 8, false, 3, 1, 2, "RGB")},
};

struct Syntax {
    const char* name;
    E_TransferSyntax xfer;
};

// Every syntax here must reproduce the native file's decode sample for sample, so a syntax may
// join this list only if the fixture writes it without loss.
const Syntax kLossless[] = {
    {"ImplicitLittle", EXS_LittleEndianImplicit},
    {"ExplicitBig", EXS_BigEndianExplicit},
    {"Deflated", EXS_DeflatedLittleEndianExplicit},
    {"Rle", EXS_RLELossless},
    {"JpegLossless14", EXS_JPEGProcess14},
    {"JpegLossless14SV1", EXS_JPEGProcess14SV1},
    {"JpegLsLossless", EXS_JPEGLSLossless},
    {"Jpeg2000Lossless", EXS_JPEG2000LosslessOnly},
    {"Jpeg2000", EXS_JPEG2000},
};

// GoogleTest calls these overloads to print a parameter in failure messages, so a failing
// combination is reported by its name rather than as the raw bytes of the struct.
void PrintTo(const ImageKind& kind, std::ostream* out) { *out << kind.name; }
void PrintTo(const Syntax& syntax, std::ostream* out) { *out << syntax.name; }

class DecodingMatrix : public testing::TestWithParam<std::tuple<ImageKind, Syntax>> {};

// The native explicit little-endian file is the reference: the encoded file must decode to exactly
// the same frames, flags and display table.
TEST_P(DecodingMatrix, GivesThePixelsOfTheNativeFile) {
    const auto& [kind, syntax] = GetParam();
    testsupport::TempDir dir;
    const std::string native = dir.Str() + "/native.dcm";
    const std::string encoded = dir.Str() + "/encoded.dcm";
    ASSERT_TRUE(WriteDicom(kind.layout, EXS_LittleEndianExplicit, native));
    ASSERT_TRUE(WriteDicom(kind.layout, syntax.xfer, encoded));

    auto expected = Decode(native);
    auto actual = Decode(encoded);
    ASSERT_TRUE(expected && actual);
    EXPECT_EQ(kind.layout.frames, actual->frameCount);
    ExpectSameImage(*expected, *actual);

    // Every frame on its own, as a frame handle loads it, in reverse order so
    // that no decoder can lean on having decoded the frame before.
    for (int f = kind.layout.frames - 1; f >= 0; --f) {
        // Each frame is loaded alone, and `firstFrame` names the loaded frame while `frameCount`
        // still gives the file's total, so a single-frame load does not change what the image
        // reports about its file.
        auto single = Decode(encoded, f);
        ASSERT_TRUE(single);
        EXPECT_EQ(f, single->firstFrame);
        EXPECT_EQ(kind.layout.frames, single->frameCount);
        ASSERT_EQ(1u, single->frames.size());
        EXPECT_TRUE(SameMat(expected->frames[f], single->frames[0])) << "frame " << f;
        EXPECT_TRUE(expected->displayLut == single->displayLut) << "frame " << f;
    }
    // The frame index equal to the frame count is one past the last frame, so the load must fail
    // and must say why.
    std::string why;
    EXPECT_FALSE(wessomar::DecodeFile(encoded, kind.layout.frames, &why));
    EXPECT_FALSE(why.empty());
}

// The name generator joins the kind and the syntax, for example "Grey8_Rle", which gives 7 x 9 =
// 63 tests with readable names.
INSTANTIATE_TEST_SUITE_P(AllLossless, DecodingMatrix,
                         testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kLossless)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The bytes are little-endian 16-bit words. 0xFFFF masked to 12 bits is 0xFFF, which is -1, stored
// as -1 + 2048 = 2047. 0xF800 masks to 0x800, which is -2048, stored as 0. 0x07FF is 2047, stored
// as 4095, and 0 is stored as 2048.
TEST(DecodeDicom, NativeFramesHoldTheStoredValues) {
    // The reference itself must be right: stored values masked, signed ones
    // moved into unsigned order (index of value v is v + 2^(bits stored - 1)).
    DicomFixture layout = Layout(16, 12, true, 1, 0, 1, "MONOCHROME2");
    layout.rows = 1;
    layout.columns = 4;
    layout.pixels = {0xFF, 0xFF, 0x00, 0xF8, 0xFF, 0x07, 0x00, 0x00};  // -1, -2048, 2047, 0
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/signed.dcm";
    ASSERT_TRUE(WriteDicom(layout, EXS_LittleEndianExplicit, path));
    auto image = Decode(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(CV_16UC1, image->frames[0].type());
    const auto* v = image->frames[0].ptr<std::uint16_t>();
    EXPECT_EQ(2047, v[0]);
    EXPECT_EQ(0, v[1]);
    EXPECT_EQ(4095, v[2]);
    EXPECT_EQ(2048, v[3]);
    // The display table spans the whole 16-bit index range even for 12 stored bits, and it must
    // rise with the signed value in the order -2048, 0, 2047.
    ASSERT_EQ(65536u, image->displayLut.size());
    EXPECT_LE(image->displayLut[0], image->displayLut[2048]);
    EXPECT_LE(image->displayLut[2048], image->displayLut[4095]);
}

TEST(DecodeDicom, BitsAboveTheStoredBitsAndBelowTheHighBitAreDropped) {
    // 12 bits stored at bits 4..15 (high bit 15), and 12 stored bits under
    // overlay garbage in the top nibble: both decode to the plain values.
    DicomFixture plain = Layout(16, 12, false, 1, 0, 1, "MONOCHROME2");
    plain.rows = 1;
    plain.columns = 3;
    // With no shift and no garbage, the bytes 0x34 0x02 read as 0x0234 = 564.
    plain.pixels = {0x01, 0x00, 0xFF, 0x0F, 0x34, 0x02};  // 1, 4095, 564
    DicomFixture shifted = plain;
    // The same values shifted left by 4: 1 becomes 0x0010, 4095 becomes 0xFFF0 and 564 becomes
    // 0x2340, written low byte first. High bit 15 puts the 12 stored bits at bits 4..15, so the
    // reader must shift them back down.
    shifted.pixels = {0x10, 0x00, 0xF0, 0xFF, 0x40, 0x23};
    shifted.extra = [](DcmDataset& ds) {
        ds.putAndInsertUint16(DCM_HighBit, 15);
    };
    DicomFixture overlay = plain;
    // The plain values with other bits set in the top nibble (0xF001, 0xAFFF, 0x5234). Masking to
    // the 12 stored bits must give 1, 4095 and 564 again.
    overlay.pixels = {0x01, 0xF0, 0xFF, 0xAF, 0x34, 0x52};
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteDicom(plain, EXS_LittleEndianExplicit, dir.Str() + "/plain.dcm"));
    ASSERT_TRUE(WriteDicom(shifted, EXS_LittleEndianExplicit, dir.Str() + "/shifted.dcm"));
    ASSERT_TRUE(WriteDicom(overlay, EXS_LittleEndianExplicit, dir.Str() + "/overlay.dcm"));
    auto a = Decode(dir.Str() + "/plain.dcm");
    auto b = Decode(dir.Str() + "/shifted.dcm");
    auto c = Decode(dir.Str() + "/overlay.dcm");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(564, a->frames[0].at<std::uint16_t>(0, 2));
    ExpectSameImage(*a, *b);
    ExpectSameImage(*a, *c);
}

TEST(DecodeDicom, BareDatasetWithoutPreambleIsFoundByContent) {
    DicomFixture layout = Layout(16, 12, false, 1, 0, 1, "MONOCHROME2");
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteDicom(layout, EXS_LittleEndianExplicit, dir.Str() + "/with.dcm"));
    layout.preamble = false;
    // The file is written without preamble or meta header, in implicit VR, under an extension that
    // names no format, so the decoder has only the content to recognise it by.
    ASSERT_TRUE(WriteDicom(layout, EXS_LittleEndianImplicit, dir.Str() + "/bare.img"));
    auto with = Decode(dir.Str() + "/with.dcm");
    auto bare = Decode(dir.Str() + "/bare.img");
    ASSERT_TRUE(with && bare);
    ExpectSameImage(*with, *bare);
}

// The dataset of an explicit-VR little-endian file re-encoded in implicit VR,
// behind its unchanged meta header (which still names the explicit syntax):
// the shape a known writer produces. Top-level elements only (sequences, such
// as the source image sequence a compressor adds, are left out); an
// encapsulated pixel data element keeps its items as they are (they read the
// same).
std::string ImplicitBehindExplicitMeta(const std::string& file) {
    // Little-endian reads of 16 and 32 bits at a byte offset. le32 writes a 32-bit length in the
    // same order, as an implicit-VR element header needs.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(file[at]) |
                                     (static_cast<unsigned char>(file[at + 1]) << 8));
    };
    auto u32 = [&](std::size_t at) {
        return u16(at) | (u16(at + 2) << 16);
    };
    auto le32 = [](unsigned v) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    // 132 skips the 128-byte preamble and the four-byte "DICM" marker; both are copied unchanged.
    std::size_t at = 132;
    bool meta = true;
    std::string out = file.substr(0, at);
    while (at + 8 <= file.size()) {
        const unsigned group = u16(at);
        const std::string vr = file.substr(at + 4, 2);
        // These VRs carry two reserved bytes and a 32-bit length after the VR, so their explicit
        // header is 12 bytes. All other VRs have a 16-bit length and an 8-byte header.
        const bool isLong = vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN" || vr == "UT" || vr == "OF" ||
                            vr == "UC" || vr == "UR" || vr == "OD" || vr == "OL";
        const std::size_t header = isLong ? 12 : 8;
        const unsigned length = isLong ? u32(at + 8) : u16(at + 6);
        // The meta group (0002) comes first, so the first element of any other group ends it. From
        // then on no element is copied with its explicit header.
        if (meta && group != 0x0002) {
            meta = false;
        }
        if (meta) {
            // Meta elements keep their explicit encoding, so the meta header still names the
            // explicit syntax that the dataset no longer uses.
            out += file.substr(at, header + length);
        } else if (vr == "SQ") {
            // left out
        } else if (length == 0xFFFFFFFFu) {
            // Only encapsulated pixel data has an undefined length here. Its items run to the end
            // of the file, so the rest is copied whole behind an implicit tag-and-length header
            // and the walk stops.
            out += file.substr(at, 4) + le32(length) + file.substr(at + header);  // the pixel items as they are
            break;
        } else {
            // In implicit VR the header is the tag and a 32-bit length, with no VR. The value
            // bytes follow unchanged.
            out += file.substr(at, 4) + le32(length) + file.substr(at + header, length);
        }
        at += header + length;
    }
    return out;
}

// The decoder must see that the dataset is implicit despite the meta header, and must read
// everything the right file gives.
TEST(DecodeDicom, ImplicitDatasetBehindAnExplicitMetaHeaderIsReadAsImplicit) {
    const std::pair<const char*, E_TransferSyntax> syntaxes[] = {
        {"explicit little endian", EXS_LittleEndianExplicit},
        {"JPEG baseline", EXS_JPEGProcess1},
    };
    DicomFixture layout = Layout(8, 8, false, 1, 0, 2, "MONOCHROME2");
    // A name and a two-valued decimal string are added so that the text and float outputs cover
    // elements besides the pixels. Each of these must read the same whether the element is
    // implicit or explicit.
    layout.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_PatientName, "Doe^Jane");
        ds.putAndInsertString(DCM_PixelSpacing, "0.1\\0.2");
    };
    testsupport::TempDir dir;
    for (const auto& [name, xfer] : syntaxes) {
        const std::string right = dir.Str() + "/right.dcm";
        const std::string wrong = dir.Str() + "/wrong.dcm";
        ASSERT_TRUE(WriteDicom(layout, xfer, right)) << name;
        decodetest::WriteBytes(wrong, ImplicitBehindExplicitMeta(decodetest::ReadBytes(right)));
        auto expected = Decode(right);
        auto actual = Decode(wrong);
        ASSERT_TRUE(expected && actual) << name;
        ExpectSameImage(*expected, *actual);
        EXPECT_EQ(expected->informationXml, actual->informationXml) << name;
        EXPECT_EQ(expected->floats, actual->floats) << name;
    }
}

TEST(DecodeDicom, FrameLoadsOfOneFileShareItsParseAndDecodeEachFrameOnce) {
    // 16-bit without a window: every frame's display table comes from frame 0.
    DicomFixture layout = Layout(16, 12, false, 1, 0, 3, "MONOCHROME2");
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/frames.dcm";
    ASSERT_TRUE(WriteDicom(layout, EXS_RLELossless, path));
    auto all = Decode(path);  // a load of every frame, for reference
    ASSERT_TRUE(all);

    // The viewer's way: the main handle takes frame 0, then one handle per frame.
    auto main = Decode(path, 0);
    std::vector<std::unique_ptr<DecodedImage>> frames;
    for (int f = 0; f < 3; ++f) {
        frames.push_back(Decode(path, f));
        ASSERT_TRUE(frames.back());
        EXPECT_TRUE(SameMat(all->frames[static_cast<std::size_t>(f)], frames.back()->frames[0])) << f;
        EXPECT_TRUE(frames.back()->displayLut == all->displayLut) << f;
        // `keepAlive` holds the file's parse. Loads of one file that is unchanged must share it
        // rather than parse again.
        EXPECT_EQ(frames.back()->keepAlive, main->keepAlive) << "frame " << f << " parsed the file again";
    }
    // The frame-0 load must hand back the very buffer the main load decoded, so frame 0 is decoded
    // only once.
    EXPECT_EQ(frames[0]->frames[0].data, main->frames[0].data) << "frame 0 decoded twice";

    // Rewritten on disk while the load lives: the next load reads the new file.
    std::weak_ptr<const void> first = main->keepAlive;
    layout.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_WindowCenter, "100");
        ds.putAndInsertString(DCM_WindowWidth, "50");
    };
    // The rewrite adds a window, so the new file's display table differs from the old one's. That
    // difference is what shows which parse a load used.
    ASSERT_TRUE(WriteDicom(layout, EXS_RLELossless, path));
    // The modification time is moved 2 s ahead so the rewrite shows on disk even when both writes
    // fall within one tick of the file system's clock.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    auto rewritten = Decode(path, 1);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten->keepAlive, main->keepAlive);
    EXPECT_FALSE(rewritten->displayLut == frames[1]->displayLut) << "the old file's window";

    // The load's parse goes with its last image.
    all.reset();
    main.reset();
    frames.clear();
    EXPECT_TRUE(first.expired());
}

// ---------------------------------------------------------------------------
// Monochrome rendering folded into the lookup table.

std::unique_ptr<DecodedImage> DecodeLayout(const DicomFixture& layout, int frame = -1) {
    // Writes the layout as native explicit little endian and decodes it. A failed write returns
    // null with no message of its own, and the callers' ASSERTs then stop the test.
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/image.dcm";
    if (!WriteDicom(layout, EXS_LittleEndianExplicit, path)) {
        return nullptr;
    }
    return Decode(path, frame);
}

TEST(DecodeMonochrome, Monochrome1AndInversePresentationShapeInvertTheGreys) {
    const DicomFixture two = Layout(16, 12, false, 1, 0, 1, "MONOCHROME2");
    DicomFixture one = two;
    one.photometric = "MONOCHROME1";
    DicomFixture inverse = two;
    inverse.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_PresentationLUTShape, "INVERSE");
    };
    // MONOCHROME1 together with an INVERSE presentation shape must still invert once, not twice
    // back to the plain greys.
    DicomFixture both = one;  // the usual pairing of the two is still one inversion
    both.extra = inverse.extra;
    auto a = DecodeLayout(two);
    auto b = DecodeLayout(one);
    auto c = DecodeLayout(inverse);
    auto d = DecodeLayout(both);
    ASSERT_TRUE(a && b && c && d);
    // All 4096 indices of the 12 stored bits are checked. The pixels themselves stay as stored, so
    // only the table carries the inversion.
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(255 - a->displayLut[i], b->displayLut[i]) << i;
    }
    EXPECT_TRUE(b->displayLut == c->displayLut);
    EXPECT_TRUE(b->displayLut == d->displayLut);
    EXPECT_TRUE(SameMat(a->frames[0], b->frames[0]));
}

TEST(DecodeMonochrome, FirstWindowOfTheFileUsesTheLinearFunctionOnRescaledValues) {
    struct Case {
        const char* name;
        const char* slope;
        const char* intercept;
        std::vector<std::pair<int, int>> indexToGrey;
    };
    // Window centre 1000, width 201 (the file lists a second window that must
    // not count): lower edge 899.5, upper edge 1099.5.
    const Case cases[] = {
        {"no rescale", nullptr, nullptr, {{0, 0}, {899, 0}, {900, 1}, {1000, 128}, {1099, 254}, {1100, 255}}},
        {"rescaled", "2", "-1000", {{949, 0}, {950, 1}, {1000, 128}, {1049, 253}, {1050, 255}, {4095, 255}}},
    };
    for (const auto& c : cases) {
        DicomFixture layout = Layout(16, 12, false, 1, 0, 1, "MONOCHROME2");
        layout.extra = [&c](DcmDataset& ds) {
            // Only the first of the two listed windows counts. The second, centred on 3000, would
            // put every listed index at 0.
            ds.putAndInsertString(DCM_WindowCenter, "1000\\3000");
            ds.putAndInsertString(DCM_WindowWidth, "201\\50");
            if (c.slope != nullptr) {
                ds.putAndInsertString(DCM_RescaleSlope, c.slope);
                ds.putAndInsertString(DCM_RescaleIntercept, c.intercept);
            }
        };
        auto image = DecodeLayout(layout);
        ASSERT_TRUE(image) << c.name;
        for (const auto& [index, grey] : c.indexToGrey) {
            EXPECT_EQ(grey, image->displayLut[index]) << c.name << " index " << index;
        }
    }
}

TEST(DecodeMonochrome, SignedValuesAreWindowedInTheirSignedUnits) {
    // The window is in signed units while the table is indexed by v + 2048. Centre 0 and width 2
    // give edges -1 and 0, so -1 maps to 0 and +1 maps to 255.
    DicomFixture layout = Layout(16, 12, true, 1, 0, 1, "MONOCHROME2");
    layout.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_WindowCenter, "0");
        ds.putAndInsertString(DCM_WindowWidth, "2");
    };
    auto image = DecodeLayout(layout);
    ASSERT_TRUE(image);
    EXPECT_EQ(0, image->displayLut[2048 - 1]);    // -1
    EXPECT_EQ(255, image->displayLut[2048 + 1]);  // +1
    EXPECT_EQ(0, image->displayLut[0]);           // -2048
    EXPECT_EQ(255, image->displayLut[4095]);      // 2047
}

TEST(DecodeMonochrome, WithoutWindowARobustWindowOfFrameZeroServesEveryFrame) {
    // Frame 0: values 1000..2000 with 0.2 % outliers at 0 and 65535; frame 1
    // holds quite other values, which must not change the window.
    DicomFixture layout = Layout(16, 16, false, 1, 0, 2, "MONOCHROME2");
    layout.rows = 100;
    layout.columns = 100;
    const int plane = layout.rows * layout.columns;
    layout.pixels.resize(static_cast<std::size_t>(plane) * 2 * 2);
    for (int p = 0; p < plane; ++p) {
        // Frame 0 cycles through 1000..2000. One pixel in 500 is set to 65535 and another to 0, 20
        // each in 10000, so a window taken from the bare minimum and maximum would fail the checks
        // on 1005, 1995 and 1500.
        int value = 1000 + p % 1001;
        if (p % 500 == 7) {
            value = 65535;
        } else if (p % 500 == 9) {
            value = 0;
        }
        layout.pixels[2 * p] = static_cast<std::uint8_t>(value & 0xFF);
        layout.pixels[2 * p + 1] = static_cast<std::uint8_t>(value >> 8);
        const int other = 30000 + p % 1000;
        // Frame 1 starts at byte offset 2 x plane, two bytes per 16-bit sample after frame 0.
        layout.pixels[2 * (plane + p)] = static_cast<std::uint8_t>(other & 0xFF);
        layout.pixels[2 * (plane + p) + 1] = static_cast<std::uint8_t>(other >> 8);
    }
    auto all = DecodeLayout(layout);
    auto second = DecodeLayout(layout, 1);
    ASSERT_TRUE(all && second);
    const auto& lut = all->displayLut;
    EXPECT_LE(lut[1005], 3);
    EXPECT_GE(lut[1995], 252);
    EXPECT_NEAR(127, lut[1500], 4);
    EXPECT_EQ(0, lut[0]);
    EXPECT_EQ(255, lut[65535]);
    EXPECT_EQ(255, lut[30000]);  // frame 1 is simply bright under frame 0's window
    // Loading frame 1 alone must still give the window of frame 0, so the window never comes from
    // the loaded frame.
    EXPECT_TRUE(lut == second->displayLut);
}

TEST(DecodeMonochrome, EightBitDataWithoutWindowIsShownAsItIs) {
    auto image = DecodeLayout(Layout(8, 8, false, 1, 0, 1, "MONOCHROME2"));
    ASSERT_TRUE(image);
    ASSERT_EQ(256u, image->displayLut.size());
    ASSERT_EQ(CV_8UC1, image->frames[0].type());
    // 8-bit data with no window gets the identity table, so index i is shown as grey i.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(i, image->displayLut[i]);
    }
}

// ---------------------------------------------------------------------------
// Colour.

cv::Vec3b Bgr(const DecodedImage& image, int row, int column, int frame = 0) {
    // OpenCV keeps colour as B, G, R, so Vec3b(30, 20, 10) is red 10, green 20, blue 30.
    return image.frames[static_cast<std::size_t>(frame)].at<cv::Vec3b>(row, column);
}

TEST(DecodeColour, RgbPlanarConfigurationsGiveTheSameBgrPixels) {
    DicomFixture byPixel = Layout(8, 8, false, 3, 0, 1, "RGB");
    byPixel.rows = 1;
    byPixel.columns = 2;
    // Planar configuration 0 interleaves R, G and B per pixel: pixel 0 is (10, 20, 30) and pixel 1
    // is (40, 50, 60).
    byPixel.pixels = {10, 20, 30, 40, 50, 60};
    DicomFixture byPlane = byPixel;
    byPlane.planar = 1;
    // Planar configuration 1 stores all reds, then all greens, then all blues for the same two
    // pixels.
    byPlane.pixels = {10, 40, 20, 50, 30, 60};
    auto a = DecodeLayout(byPixel);
    auto b = DecodeLayout(byPlane);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->monochrome);
    // Colour images carry no display table. The table is only for monochrome data.
    EXPECT_TRUE(a->displayLut.empty());
    EXPECT_EQ(cv::Vec3b(30, 20, 10), Bgr(*a, 0, 0));
    EXPECT_EQ(cv::Vec3b(60, 50, 40), Bgr(*a, 0, 1));
    ExpectSameImage(*a, *b);
}

void ExpectNear(const cv::Vec3b& expected, const cv::Vec3b& actual, int tolerance, const char* what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(expected[k], actual[k], tolerance) << what << " channel " << k;
    }
}

TEST(DecodeColour, YbrFullAndPackedYbrFull422BecomeRgb) {
    // Y, Cb, Cr of grey 128, pure red and pure blue.
    DicomFixture full = Layout(8, 8, false, 3, 0, 1, "YBR_FULL");
    full.rows = 1;
    full.columns = 3;
    // Red from Y 76 and Cr 255: R = 76 + 1.402 x (255 - 128), about 254. The tolerances absorb the
    // rounding of the full-range conversion.
    full.pixels = {128, 128, 128, 76, 85, 255, 29, 255, 107};
    auto a = DecodeLayout(full);
    ASSERT_TRUE(a);
    ExpectNear({128, 128, 128}, Bgr(*a, 0, 0), 1, "grey");
    ExpectNear({0, 0, 255}, Bgr(*a, 0, 1), 2, "red");
    ExpectNear({255, 0, 0}, Bgr(*a, 0, 2), 2, "blue");

    // 4:2:2 native data: Y1 Y2 Cb Cr for each pair of pixels.
    DicomFixture packed = Layout(8, 8, false, 3, 0, 1, "YBR_FULL_422");
    packed.rows = 2;
    packed.columns = 2;
    // The first row's pair shares Cb 85 and Cr 255, so both pixels come out red. The second pair
    // has Y values 128 and 200 and neutral chroma, so they come out as two greys.
    packed.pixels = {76, 76, 85, 255, 128, 200, 128, 128};
    auto b = DecodeLayout(packed);
    ASSERT_TRUE(b);
    ExpectNear({0, 0, 255}, Bgr(*b, 0, 0), 2, "red left");
    ExpectNear({0, 0, 255}, Bgr(*b, 0, 1), 2, "red right");
    ExpectNear({128, 128, 128}, Bgr(*b, 1, 0), 1, "grey");
    ExpectNear({200, 200, 200}, Bgr(*b, 1, 1), 1, "light grey");
}

TEST(DecodeColour, PaletteColourLooksUpEachIndex) {
    DicomFixture layout = Layout(8, 8, false, 1, 0, 1, "PALETTE COLOR");
    layout.rows = 1;
    layout.columns = 4;
    layout.pixels = {0, 1, 2, 3};
    layout.extra = [](DcmDataset& ds) {
        // 256 entries from index 0, 16 bits each: 1 red, 2 green, 3 a mix.
        std::vector<Uint16> red(256, 0), green(256, 0), blue(256, 0);
        red[1] = 0xFFFF;
        green[2] = 0xFFFF;
        red[3] = 0x8000;
        green[3] = 0x4000;
        blue[3] = 0x2000;
        for (const auto& [descriptor, data, table] :
             {std::tuple{DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData, &red},
              std::tuple{DCM_GreenPaletteColorLookupTableDescriptor, DCM_GreenPaletteColorLookupTableData, &green},
              std::tuple{DCM_BluePaletteColorLookupTableDescriptor, DCM_BluePaletteColorLookupTableData, &blue}}) {
            // The descriptor gives 256 entries, a first mapped index of 0, and 16 bits per entry.
            const Uint16 values[3] = {256, 0, 16};
            ds.putAndInsertUint16Array(descriptor, values, 3);
            ds.putAndInsertUint16Array(data, table->data(), 256);
        }
    };
    auto image = DecodeLayout(layout);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->monochrome);
    EXPECT_EQ(cv::Vec3b(0, 0, 0), Bgr(*image, 0, 0));
    EXPECT_EQ(cv::Vec3b(0, 0, 255), Bgr(*image, 0, 1));
    EXPECT_EQ(cv::Vec3b(0, 255, 0), Bgr(*image, 0, 2));
    // 16-bit entries are brought to 8 bits by their top byte: 0x8000, 0x4000 and 0x2000 become red
    // 0x80, green 0x40 and blue 0x20, shown here in B, G, R order.
    EXPECT_EQ(cv::Vec3b(0x20, 0x40, 0x80), Bgr(*image, 0, 3));
}

TEST(DecodeColour, LossyJpegIsCloseToTheOriginal) {
    // A smooth picture over the whole 0..255 range, as lossy coding expects
    // (DCMTK's lossy encoder stretches monochrome values to the full range).
    struct Case {
        const char* name;
        DicomFixture layout;
    };
    const Case cases[] = {{"grey", Layout(8, 8, false, 1, 0, 1, "MONOCHROME2")},
                          {"colour", Layout(8, 8, false, 3, 0, 1, "RGB")}};
    // Taken by copy because `cases` is const and each layout still needs its size and pixels
    // filled in.
    for (auto c : cases) {
        c.layout.rows = 32;
        c.layout.columns = 48;
        const int samples = c.layout.samples;
        for (int r = 0; r < c.layout.rows; ++r) {
            for (int x = 0; x < c.layout.columns; ++x) {
                for (int s = 0; s < samples; ++s) {
                    // The pattern runs from 0 at the top-left to 255 at the bottom-right. Channel
                    // 1 is reversed so the colour case is not grey.
                    const int v = (r * 255 / 31 + x * 255 / 47) / 2;
                    c.layout.pixels.push_back(static_cast<std::uint8_t>(s == 1 ? 255 - v : v));
                }
            }
        }
        testsupport::TempDir dir;
        ASSERT_TRUE(WriteDicom(c.layout, EXS_LittleEndianExplicit, dir.Str() + "/n.dcm"));
        ASSERT_TRUE(WriteDicom(c.layout, EXS_JPEGProcess1, dir.Str() + "/j.dcm"));
        auto native = Decode(dir.Str() + "/n.dcm");
        auto lossy = Decode(dir.Str() + "/j.dcm");
        ASSERT_TRUE(native && lossy) << c.name;
        ASSERT_EQ(native->frames[0].type(), lossy->frames[0].type()) << c.name;
        // The encoder may move the values and say so by a rescale: compare
        // what is shown.
        cv::Mat shownNative = native->frames[0];
        cv::Mat shownLossy = lossy->frames[0];
        // Grey frames are compared as shown through their own display tables, so a rescale the
        // encoder recorded does not count as a difference.
        if (samples == 1) {
            cv::LUT(native->frames[0], cv::Mat(native->displayLut), shownNative);
            cv::LUT(lossy->frames[0], cv::Mat(lossy->displayLut), shownLossy);
        }
        cv::Mat difference;
        cv::absdiff(shownNative, shownLossy, difference);
        // A mean difference below 3 of 255 per sample allows the loss of baseline JPEG but not a
        // wrong decode.
        EXPECT_LT(cv::mean(difference)[0], 3.0) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Ordinary image files.

TEST(DecodeRaster, ImageFilesKeepTheirDepthAndColour) {
    cv::Mat grey8(5, 7, CV_8UC1);
    cv::Mat grey16(5, 7, CV_16UC1);
    cv::Mat colour(5, 7, CV_8UC3);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 7; ++c) {
            grey8.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(r * 40 + c);
            // r x 9000 + c x 100 reaches 36600, which still fits in 16 bits and tests values above
            // 8 bits.
            grey16.at<std::uint16_t>(r, c) = static_cast<std::uint16_t>(r * 9000 + c * 100);
            colour.at<cv::Vec3b>(r, c) = cv::Vec3b(static_cast<std::uint8_t>(r * 50), static_cast<std::uint8_t>(c * 30),
                                                   static_cast<std::uint8_t>(200 - r * 10));
        }
    }
    cv::Mat withAlpha;
    cv::cvtColor(colour, withAlpha, cv::COLOR_BGR2BGRA);
    struct Case {
        const char* file;
        cv::Mat written;
        cv::Mat expected;
        const char* kind;
    };
    const Case cases[] = {
        {"grey8.png", grey8, grey8, "SC"},      {"grey16.png", grey16, grey16, "SC"},
        {"grey16.tif", grey16, grey16, "SC"},   {"colour.png", colour, colour, "VL"},
        {"alpha.png", withAlpha, colour, "VL"}, {"colour.bmp", colour, colour, "VL"},
        {"colour.tiff", colour, colour, "VL"},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Str() + "/" + c.file;
        ASSERT_TRUE(cv::imwrite(path, c.written)) << c.file;
        auto image = Decode(path);
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(c.expected.channels() == 1, image->monochrome) << c.file;
        ASSERT_EQ(1u, image->frames.size());
        EXPECT_TRUE(SameMat(c.expected, image->frames[0])) << c.file;
        EXPECT_EQ(1, image->integers.at(wessomar::decode::kIntegerFrameCount)) << c.file;
        EXPECT_EQ(c.kind, image->strings.at(wessomar::decode::kStringKindCode)) << c.file;
        if (image->monochrome) {
            // The monochrome table has one entry per possible sample value: 256 for 8-bit data and
            // 65536 for 16-bit data.
            EXPECT_EQ(c.expected.depth() == CV_8U ? 256u : 65536u, image->displayLut.size()) << c.file;
        } else {
            EXPECT_TRUE(image->displayLut.empty()) << c.file;
        }
    }
    auto eight = Decode(dir.Str() + "/grey8.png");
    ASSERT_TRUE(eight);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(i, eight->displayLut[i]);
    }
}

TEST(DecodeRaster, JpegPhotographDecodesInBgr) {
    cv::Mat colour(16, 16, CV_8UC3, cv::Scalar(200, 100, 30));
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/photo.jpg";
    // Quality 98 keeps a uniform block within the tolerance of 3 used below.
    ASSERT_TRUE(cv::imwrite(path, colour, {cv::IMWRITE_JPEG_QUALITY, 98}));
    auto image = Decode(path);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->monochrome);
    ExpectNear({200, 100, 30}, Bgr(*image, 8, 8), 3, "jpeg");
    std::string why;
    // A raster file has only frame 0, so asking for frame 1 must fail.
    EXPECT_FALSE(wessomar::DecodeFile(path, 1, &why)) << "an image file has only frame 0";
}

// A JPEG with an EXIF block that says how the camera was held.
std::string WithExifOrientation(const std::string& jpeg, int orientation) {
    // A little-endian TIFF block whose first IFD, at offset 8, holds one entry: tag 0x0112 (the
    // EXIF Orientation tag), type SHORT, count 1. The value sits in the low bytes of its four-byte
    // slot, and the last four zero bytes end the IFD chain.
    std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4) + std::string("\x01\0", 2) +
                       std::string("\x12\x01\x03\0\x01\0\0\0", 8) + static_cast<char>(orientation) +
                       std::string(3, '\0') + std::string(4, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two length bytes but not the marker.
    const std::size_t length = payload.size() + 2;
    const std::string segment =
        std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + payload;
    // The APP1 segment goes right after the two-byte start-of-image marker, ahead of the encoder's
    // own segments.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST(DecodeRaster, JpegIsTurnedUprightByItsExifOrientation) {
    // 32 x 16: left half dark, right half bright.
    cv::Mat picture(16, 32, CV_8UC1, cv::Scalar(20));
    picture(cv::Rect(16, 0, 16, 16)).setTo(230);
    testsupport::TempDir dir;
    const std::string plain = dir.Str() + "/plain.jpg";
    // Quality 100 keeps the two halves close to 20 and 230, so a test point above 200 is clearly
    // in the bright half.
    ASSERT_TRUE(cv::imwrite(plain, picture, {cv::IMWRITE_JPEG_QUALITY, 100}));
    struct Case {
        int orientation;
        cv::Size size;
        cv::Point bright;  // a point well inside the bright half after turning
    };
    // Points are (x, y). Orientation 1 leaves the picture as is. 3 turns it 180 degrees, so the
    // bright half moves left. 6 turns it 90 degrees clockwise, so the right half goes to the
    // bottom. 8 turns it the other way, so the right half goes to the top. 2 mirrors it left to
    // right.
    const Case cases[] = {{1, {32, 16}, {28, 8}},
                          {3, {32, 16}, {3, 8}},
                          {6, {16, 32}, {8, 28}},
                          {8, {16, 32}, {8, 3}},
                          {2, {32, 16}, {3, 8}}};
    for (const auto& c : cases) {
        const std::string path = dir.Str() + "/turned.jpg";
        decodetest::WriteBytes(path, WithExifOrientation(decodetest::ReadBytes(plain), c.orientation));
        auto image = Decode(path);
        ASSERT_TRUE(image) << c.orientation;
        EXPECT_EQ(c.size, image->frames[0].size()) << c.orientation;
        EXPECT_GT(image->frames[0].at<std::uint8_t>(c.bright), 200) << c.orientation;
    }
}

TEST(DecodeSniffing, ContentNotExtensionChoosesTheDecoder) {
    testsupport::TempDir dir;
    cv::Mat grey(3, 4, CV_8UC1, cv::Scalar(77));
    ASSERT_TRUE(cv::imwrite(dir.Str() + "/real.png", grey));
    decodetest::WriteBytes(dir.Str() + "/png-named.dcm", decodetest::ReadBytes(dir.Str() + "/real.png"));
    decodetest::WriteBytes(dir.Str() + "/png-named.ceph", decodetest::ReadBytes(dir.Str() + "/real.png"));
    ASSERT_TRUE(WriteDicom(Layout(16, 12, false, 1, 0, 1, "MONOCHROME2"), EXS_LittleEndianExplicit,
                           dir.Str() + "/dicom-named.png"));

    // PNG content named .dcm is read as PNG and reported as kind "SC".
    auto png = Decode(dir.Str() + "/png-named.dcm");
    ASSERT_TRUE(png);
    EXPECT_EQ(77, png->frames[0].at<std::uint8_t>(1, 1));
    EXPECT_EQ("SC", png->strings.at(wessomar::decode::kStringKindCode));
    auto ceph = Decode(dir.Str() + "/png-named.ceph");
    ASSERT_TRUE(ceph);
    // The same PNG bytes under .ceph are reported as kind "CEPH", so the extension still sets the
    // kind even though the content chooses the decoder.
    EXPECT_EQ("CEPH", ceph->strings.at(wessomar::decode::kStringKindCode));
    auto dicom = Decode(dir.Str() + "/dicom-named.png");
    ASSERT_TRUE(dicom);
    // A DICOM file named .png must decode as DICOM, which the 16-bit frame shows.
    EXPECT_EQ(CV_16UC1, dicom->frames[0].type());
}

// ---------------------------------------------------------------------------
// Concurrency: the library decodes for several processors at once.

TEST(DecodeConcurrency, LargeFramesDecodedOnEveryCoreGiveTheNativePixels) {
    // Large enough for a JPEG 2000 frame's code-blocks to be decoded on
    // several threads, and several frames at once in the whole-file decode.
    DicomFixture layout = Layout(16, 12, false, 1, 0, 3, "MONOCHROME2");
    // 600 x 1000 over three frames is large enough for the decode to run on several threads at
    // once.
    layout.rows = 600;
    layout.columns = 1000;
    testsupport::TempDir dir;
    const std::string native = dir.Str() + "/native.dcm";
    ASSERT_TRUE(WriteDicom(layout, EXS_LittleEndianExplicit, native));
    auto expected = Decode(native);
    ASSERT_TRUE(expected);
    for (const E_TransferSyntax xfer : {EXS_JPEG2000LosslessOnly, EXS_JPEGLSLossless, EXS_RLELossless}) {
        const std::string encoded = dir.Str() + "/encoded" + std::to_string(xfer) + ".dcm";
        ASSERT_TRUE(WriteDicom(layout, xfer, encoded));
        auto whole = Decode(encoded);
        ASSERT_TRUE(whole);
        ExpectSameImage(*expected, *whole);
        // The last frame alone is checked as well, because a single-frame load takes a different
        // path from the whole-file load.
        auto last = Decode(encoded, 2);
        ASSERT_TRUE(last);
        EXPECT_TRUE(SameMat(expected->frames[2], last->frames[0])) << DcmXfer(xfer).getXferName();
    }
}

TEST(DecodeConcurrency, ParallelDecodesGiveWhatSequentialOnesGive) {
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    const std::pair<DicomFixture, E_TransferSyntax> dicoms[] = {
        {Layout(16, 12, false, 1, 0, 3, "MONOCHROME2"), EXS_JPEGLSLossless},
        {Layout(16, 12, false, 1, 0, 3, "MONOCHROME2"), EXS_JPEG2000LosslessOnly},
        {Layout(16, 12, true, 1, 0, 2, "MONOCHROME1"), EXS_JPEGProcess14SV1},
        {Layout(8, 8, false, 3, 0, 2, "RGB"), EXS_RLELossless},
        {Layout(16, 12, false, 1, 0, 1, "MONOCHROME2"), EXS_DeflatedLittleEndianExplicit},
    };
    for (const auto& [layout, xfer] : dicoms) {
        paths.push_back(dir.Str() + "/d" + std::to_string(paths.size()) + ".dcm");
        ASSERT_TRUE(WriteDicom(layout, xfer, paths.back()));
    }
    cv::Mat photo(20, 30, CV_8UC3, cv::Scalar(5, 100, 200));
    for (const char* name : {"p.png", "p.jpg", "p.tif", "p.bmp"}) {
        paths.push_back(dir.Str() + "/" + name);
        ASSERT_TRUE(cv::imwrite(paths.back(), photo));
    }
    paths.push_back(dir.Str() + "/broken.dcm");
    // The first 700 bytes of the first DICOM file make a broken file that must fail every time, so
    // a failure that turns into a success in parallel, or the reverse, is caught too.
    decodetest::WriteBytes(paths.back(), decodetest::ReadBytes(paths[0]).substr(0, 700));

    // The sequential decodes, taken before any thread starts, are the reference for every parallel
    // decode.
    std::vector<std::unique_ptr<DecodedImage>> expected;
    for (const auto& path : paths) {
        std::string why;
        expected.push_back(wessomar::DecodeFile(path, -1, &why));
    }
    std::vector<std::thread> threads;
    // Each thread counts only into its own slot, so no two threads write the same element and no
    // lock is needed.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    // Each thread starts at a different file, offset by its number, so different
                    // threads load the same file at the same moment and also load different files
                    // side by side.
                    const std::size_t k = (i + static_cast<std::size_t>(t)) % paths.size();
                    std::string why;
                    auto image = wessomar::DecodeFile(paths[k], -1, &why);
                    // A decode matches when both it and the reference failed, or when both
                    // succeeded with the same number of frames, the same frame 0, the same display
                    // table and the same information text.
                    const bool same = (image == nullptr) == (expected[k] == nullptr) &&
                                      (image == nullptr || (image->frames.size() == expected[k]->frames.size() &&
                                                            SameMat(image->frames[0], expected[k]->frames[0]) &&
                                                            image->displayLut == expected[k]->displayLut &&
                                                            image->informationXml == expected[k]->informationXml));
                    mismatches[static_cast<std::size_t>(t)] += same ? 0 : 1;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(0, mismatches[static_cast<std::size_t>(t)]) << "thread " << t;
    }
    // The broken file is the last path, and its sequential decode must have failed.
    EXPECT_TRUE(expected.back() == nullptr);
}

}  // namespace
