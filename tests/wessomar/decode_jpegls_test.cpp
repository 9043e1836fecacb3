// JPEG-LS frames as other encoders than DCMTK's write them: every interleave
// mode, the HP colour transforms, near-lossless coding, samples narrower than
// their words; streams that do not fit their dataset; and the frames of one
// file decoded together.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <charls/charls.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "dispatch/decode_file.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"

namespace {

using testsupport::DicomFixture;
using testsupport::Fragments;

// How one frame is handed to CharLS; the defaults give lossless, sample-interleaved coding at the
// file's stored bits.
struct Coding {
    charls::interleave_mode interleave = charls::interleave_mode::sample;
    charls::color_transformation transform = charls::color_transformation::none;
    int nearLossless = 0;
    int bitsPerSample = 0;  // 0: the file's bits stored
};

// One frame of native words (as PatternPixels lays them out, interleaved) as
// CharLS 2 codes it; the samples masked to their stored bits.
std::vector<std::uint8_t> EncodeFrame(const DicomFixture& layout, const std::uint8_t* frame, const Coding& coding) {
    // Samples per plane, e.g. 12 x 16 = 192.
    const std::size_t plane = static_cast<std::size_t>(layout.rows) * layout.columns;
    const int bits = coding.bitsPerSample > 0 ? coding.bitsPerSample : layout.bitsStored;
    const int bytes = bits <= 8 ? 1 : 2;
    // The mask follows the file's bits stored, not the coded width: coding 12 of 16 at 16 bits
    // still gives values up to 0xFFF, and signed samples keep only their low two's-complement
    // bits.
    const unsigned mask = (1u << layout.bitsStored) - 1u;
    std::vector<std::uint8_t> source(plane * layout.samples * bytes);
    for (std::size_t p = 0; p < plane; ++p) {
        for (int s = 0; s < layout.samples; ++s) {
            const std::size_t from = p * layout.samples + s;
            // 8-bit words are single bytes; wider words are read as little-endian byte pairs.
            unsigned value = layout.bitsAllocated == 8 ? frame[from] : (frame[2 * from] | (frame[2 * from + 1] << 8));
            value &= mask;
            // Non-interleaved streams take their source one plane after the other.
            const std::size_t to =
                coding.interleave == charls::interleave_mode::none ? s * plane + p : p * layout.samples + s;
            if (bytes == 1) {
                source[to] = static_cast<std::uint8_t>(value);
            } else {
                source[2 * to] = static_cast<std::uint8_t>(value & 0xFF);
                source[2 * to + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
    }
    charls::jpegls_encoder encoder;
    encoder
        .frame_info(
            {static_cast<std::uint32_t>(layout.columns), static_cast<std::uint32_t>(layout.rows), bits, layout.samples})
        .interleave_mode(layout.samples == 1 ? charls::interleave_mode::none : coding.interleave)
        .near_lossless(coding.nearLossless)
        .color_transformation(coding.transform);
    // The buffer is sized by CharLS's estimate, then shrunk to the bytes actually written.
    std::vector<std::uint8_t> out(encoder.estimated_destination_size());
    encoder.destination(out);
    out.resize(encoder.encode(source));
    // DICOM fragments must have even length, so a zero byte pads odd streams.
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    return out;
}

// The layout written as JPEG-LS, every frame coded by CharLS as `coding` says.
void WriteCharLs(const DicomFixture& layout, const Coding& coding, const std::string& path) {
    // Near-lossless coding needs the lossy JPEG-LS syntax in the file.
    const E_TransferSyntax xfer = coding.nearLossless > 0 ? EXS_JPEGLSLossy : EXS_JPEGLSLossless;
    // DCMTK writes the file as lossless JPEG-LS first; its fragments are replaced below.
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_JPEGLSLossless, path));
    // The pixels EncodeFrame reads: the layout's own if given, otherwise PatternPixels.
    const std::vector<std::uint8_t> pixels = layout.pixels.empty() ? testsupport::PatternPixels(layout) : layout.pixels;
    // Bytes per frame in the native word layout, e.g. 12 * 16 * 1 * 2 = 384 for 16-bit grey.
    const std::size_t frameBytes =
        static_cast<std::size_t>(layout.rows) * layout.columns * layout.samples * (layout.bitsAllocated / 8);
    ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [&](Fragments& f, DcmDataset& ds) {
        // DCMTK's encoder narrows the words of 8-bit samples; the file's words stay.
        ds.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(layout.bitsAllocated));
        // One fragment per frame, so fragment index equals frame index, which the tests rely on
        // when they replace f[1], f[2] or f[4].
        f.clear();
        for (int frame = 0; frame < layout.frames; ++frame) {
            f.push_back(EncodeFrame(layout, pixels.data() + frameBytes * frame, coding));
        }
    }));
    if (xfer == EXS_JPEGLSLossy) {
        // The near-lossless syntax's UID has the lossless one's length: the
        // meta header is changed in place.
        std::string bytes = decodetest::ReadBytes(path);
        const std::string lossless = DcmXfer(EXS_JPEGLSLossless).getXferID();
        const std::size_t at = bytes.find(lossless);
        // Only the first occurrence is changed; the test stops if the UID is not found at all.
        ASSERT_NE(std::string::npos, at);
        bytes.replace(at, lossless.size(), DcmXfer(EXS_JPEGLSLossy).getXferID());
        decodetest::WriteBytes(path, bytes);
    }
}

// Records the reason as a failure but returns null too, leaving the stop to the caller's ASSERT.
std::unique_ptr<wessomar::DecodedImage> Decode(const std::string& path, int frame = -1) {
    std::string why;
    auto image = wessomar::DecodeFile(path, frame, &why);
    EXPECT_TRUE(image) << path << " frame " << frame << ": " << why;
    return image;
}

// The largest absolute per-element difference; 1e9 for a type or size mismatch, so any tolerance
// check fails.
double Farthest(const cv::Mat& a, const cv::Mat& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return 1e9;
    }
    return cv::norm(a, b, cv::NORM_INF);
}

// Only these fields are set; rows and columns stay at the fixture's defaults.
DicomFixture Kind(int bitsAllocated, int bitsStored, bool isSigned, int samples, int frames) {
    DicomFixture layout;
    layout.bitsAllocated = bitsAllocated;
    layout.bitsStored = bitsStored;
    layout.isSigned = isSigned;
    layout.samples = samples;
    layout.frames = frames;
    layout.photometric = samples == 3 ? "RGB" : "MONOCHROME2";
    return layout;
}

// For each case, the coded file decoded whole must match the native file within the near-lossless
// bound, each single frame must match its place in the whole decode exactly, and for lossless
// coding the display LUT must match too.
TEST(DecodeJpegLs, EveryCodingGivesThePixelsOfTheNativeFile) {
    using charls::color_transformation;
    using charls::interleave_mode;
    struct Case {
        const char* name;
        DicomFixture layout;
        Coding coding;
    };
    // The "coded at 16 bits" case codes samples wider than the stored 12 bits; the near-lossless
    // cases set the third field and switch the file to the lossy syntax.
    const Case cases[] = {
        {"grey 12 of 16, 3 frames", Kind(16, 12, false, 1, 3), {}},
        {"grey 16, signed", Kind(16, 16, true, 1, 2), {}},
        {"grey 8", Kind(8, 8, false, 1, 1), {}},
        {"grey 8 bits in 16-bit words", Kind(16, 8, false, 1, 2), {}},
        {"grey 12 of 16, coded at 16 bits", Kind(16, 12, false, 1, 2), {interleave_mode::none, {}, 0, 16}},
        {"grey 10 of 16, signed", Kind(16, 10, true, 1, 2), {}},
        {"grey 12 of 16, near-lossless 3", Kind(16, 12, false, 1, 2), {interleave_mode::none, {}, 3}},
        {"grey 8, near-lossless 2", Kind(8, 8, false, 1, 1), {interleave_mode::none, {}, 2}},
        {"RGB, not interleaved", Kind(8, 8, false, 3, 2), {interleave_mode::none}},
        {"RGB, by line", Kind(8, 8, false, 3, 2), {interleave_mode::line}},
        {"RGB, by sample", Kind(8, 8, false, 3, 1), {interleave_mode::sample}},
        {"RGB by line, HP1", Kind(8, 8, false, 3, 1), {interleave_mode::line, color_transformation::hp1}},
        {"RGB by sample, HP2", Kind(8, 8, false, 3, 1), {interleave_mode::sample, color_transformation::hp2}},
        {"RGB by line, HP3", Kind(8, 8, false, 3, 1), {interleave_mode::line, color_transformation::hp3}},
        {"RGB not interleaved, near-lossless 4", Kind(8, 8, false, 3, 1), {interleave_mode::none, {}, 4}},
        {"RGB by sample, near-lossless 1", Kind(8, 8, false, 3, 2), {interleave_mode::sample, {}, 1}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string native = dir.Str() + "/native.dcm";
        const std::string coded = dir.Str() + "/coded.dcm";
        ASSERT_TRUE(testsupport::WriteDicom(c.layout, EXS_LittleEndianExplicit, native));
        WriteCharLs(c.layout, c.coding, coded);
        auto expected = Decode(native);
        auto whole = Decode(coded);
        ASSERT_TRUE(expected && whole);
        ASSERT_EQ(expected->frames.size(), whole->frames.size());
        for (std::size_t f = 0; f < whole->frames.size(); ++f) {
            // JPEG-LS near-lossless coding bounds each sample's error by NEAR, so NORM_INF must
            // not exceed it; lossless cases demand 0.
            EXPECT_LE(Farthest(expected->frames[f], whole->frames[f]), c.coding.nearLossless) << "frame " << f;
            auto single = Decode(coded, static_cast<int>(f));
            ASSERT_TRUE(single);
            EXPECT_EQ(0, Farthest(whole->frames[f], single->frames[0])) << "frame " << f << " on its own";
        }
        // Near-lossless pixels differ from the native ones, so the LUT is only compared when
        // lossless.
        if (c.coding.nearLossless == 0) {
            EXPECT_TRUE(expected->displayLut == whole->displayLut);
        }
    }
}

TEST(DecodeJpegLs, StreamsThatDoNotFitTheirDatasetAreRefused) {
    // The dataset: 12 x 16, 8 bits, grey, 2 frames; each stream differs in one way.
    const DicomFixture dataset = Kind(8, 8, false, 1, 2);
    // Codes frame 0 of the layout's pattern as a single stream with the given coding.
    auto coded = [](const DicomFixture& layout, const Coding& coding = {}) {
        const std::vector<std::uint8_t> pixels = testsupport::PatternPixels(layout);
        return EncodeFrame(layout, pixels.data(), coding);
    };
    // 300 rows by 200 columns; the case name gives columns first.
    DicomFixture larger = dataset;
    larger.rows = 300;
    larger.columns = 200;
    DicomFixture colour = Kind(8, 8, false, 3, 1);
    const std::vector<std::uint8_t> good = coded(dataset);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> second;  // frame 1's stream
    };
    const Case cases[] = {
        {"a stream of 200 x 300", coded(larger)},
        {"a stream of 3 components", coded(colour)},
        {"a stream of 16-bit samples", coded(Kind(16, 16, false, 1, 1))},
        {"a stream cut after its header", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"a stream cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"a stream without its end marker", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
        {"noise after a start marker", {0xFF, 0xD8, 0xFF, 0xF7, 0x00, 0x0B, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01}},
        {"an empty stream", {}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Str() + "/bad.dcm";
        // A fresh file per case; only fragment 1 is then replaced, leaving frame 0 intact.
        WriteCharLs(dataset, {}, path);
        ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [&](Fragments& f, DcmDataset&) { f[1] = c.second; }));
        std::string why;
        // The whole file must be refused with a reason, and so must frame 1 alone, while frame 0
        // alone must still load, so one broken frame does not spoil another frame's load.
        EXPECT_FALSE(wessomar::DecodeFile(path, -1, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_FALSE(wessomar::DecodeFile(path, 1, &why)) << c.name;
        EXPECT_TRUE(wessomar::DecodeFile(path, 0, &why)) << c.name << ": the sound frame still loads";
    }
}

TEST(DecodeJpegLs, FramesDecodedTogetherFailAsFrameByFrame) {
    // Frames 2 and 4 of 6 are broken in different ways: the whole file is
    // refused with the reason of frame 2, whichever frame a thread meets first.
    DicomFixture layout = Kind(16, 12, false, 1, 6);
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/broken.dcm";
    WriteCharLs(layout, {}, path);
    DicomFixture other = layout;
    // 20 rows against the file's 12, so the stream no longer matches the dataset's size.
    other.rows = 20;
    other.frames = 1;
    const std::vector<std::uint8_t> pixels = testsupport::PatternPixels(other);
    const std::vector<std::uint8_t> mismatched = EncodeFrame(other, pixels.data(), {});
    ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [&](Fragments& f, DcmDataset&) {
        f[2] = mismatched;
        // Halving fragment 4 breaks it differently from the size mismatch in fragment 2.
        f[4].resize(f[4].size() / 2);
    }));
    std::string second;
    std::string fourth;
    EXPECT_FALSE(wessomar::DecodeFile(path, 2, &second));
    EXPECT_FALSE(wessomar::DecodeFile(path, 4, &fourth));
    // The two reasons must differ, otherwise matching frame 2's reason below would prove nothing.
    ASSERT_NE(second, fourth);
    // Repeated because frames decoded together may fail in any order; every round must still
    // report frame 2's reason.
    for (int round = 0; round < 10; ++round) {
        std::string why;
        EXPECT_FALSE(wessomar::DecodeFile(path, -1, &why));
        EXPECT_EQ(second, why) << "round " << round;
    }
}

// Frame 3 is decoded and kept alive before the whole file, so the whole decode runs after that
// frame has been loaded.
TEST(DecodeJpegLs, FramesAlreadyDecodedJoinTheWholeFile) {
    // A frame handle's load keeps its frame in the file's session; the whole
    // file decoded after it holds that frame and every other in its place.
    DicomFixture layout = Kind(16, 12, false, 1, 5);
    testsupport::TempDir dir;
    const std::string native = dir.Str() + "/native.dcm";
    const std::string coded = dir.Str() + "/coded.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_LittleEndianExplicit, native));
    WriteCharLs(layout, {}, coded);
    auto expected = Decode(native);
    auto third = Decode(coded, 3);
    auto whole = Decode(coded);
    ASSERT_TRUE(expected && third && whole);
    ASSERT_EQ(5u, whole->frames.size());
    for (std::size_t f = 0; f < 5; ++f) {
        // Every frame, including frame 3, must equal the native file exactly.
        EXPECT_EQ(0, Farthest(expected->frames[f], whole->frames[f])) << "frame " << f;
    }
    EXPECT_TRUE(expected->displayLut == whole->displayLut);
}

}  // namespace

// Mirrors the viewer: frame 0 first, then one handle per frame, all kept alive. The orders include
// a repeated frame 0, a reverse sweep, a partial set and one that does not start at 0.
TEST(DecodeJpegLs, FrameHandlesOfOneLoadGetTheirFramesAndBrokenFramesFailAlone) {
    // The viewer's load asks for frame 0, then for each frame on a handle of
    // its own, every image kept alive; the frames asked for bring later ones
    // along. Frames 2 and 9 of 12 are broken in different ways: their loads
    // are refused with their own reasons, every other frame has its pixels,
    // whatever order the frames are asked for in.
    DicomFixture layout = Kind(16, 12, false, 1, 12);
    testsupport::TempDir dir;
    const std::string native = dir.Str() + "/native.dcm";
    const std::string path = dir.Str() + "/broken.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_LittleEndianExplicit, native));
    WriteCharLs(layout, {}, path);
    DicomFixture other = layout;
    other.rows = 20;
    other.frames = 1;
    const std::vector<std::uint8_t> pixels = testsupport::PatternPixels(other);
    const std::vector<std::uint8_t> mismatched = EncodeFrame(other, pixels.data(), {});
    ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [&](Fragments& f, DcmDataset&) {
        f[2] = mismatched;
        f[9].resize(f[9].size() / 2);
    }));
    // Exact reasons per broken frame: the size mismatch in fragment 2 and the cut in fragment 9.
    const std::map<int, std::string> broken = {{2, "the JPEG-LS image does not match the dataset's size or samples"},
                                               {9, "a JPEG-LS frame does not end with an end-of-image marker"}};
    auto expected = Decode(native);
    ASSERT_TRUE(expected);
    const std::vector<std::vector<int>> orders = {
        {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 9, 2, 3}, {5, 2}};
    for (const auto& order : orders) {
        // Holds every image of the current order until the order ends, as the viewer does; a new
        // order starts with none alive.
        std::vector<std::unique_ptr<wessomar::DecodedImage>> live;
        for (const int frame : order) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " of order starting " + std::to_string(order[1]));
            std::string why;
            auto image = wessomar::DecodeFile(path, frame, &why);
            const auto bad = broken.find(frame);
            // A broken frame must fail with its own reason however many frames were loaded before
            // it, and is not kept.
            if (bad != broken.end()) {
                EXPECT_FALSE(image);
                EXPECT_EQ(bad->second, why);
                continue;
            }
            ASSERT_TRUE(image) << why;
            // A frame handle's load yields exactly one frame, compared against the native frame of
            // the same index.
            ASSERT_EQ(1u, image->frames.size());
            EXPECT_EQ(0, Farthest(expected->frames[static_cast<std::size_t>(frame)], image->frames[0]));
            EXPECT_TRUE(expected->displayLut == image->displayLut);
            live.push_back(std::move(image));
        }
    }
}
