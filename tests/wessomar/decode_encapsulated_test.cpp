// Where the frames of encapsulated pixel data lie: the basic offset table is
// followed only when it can be trusted, else the fallbacks find the frames.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "dispatch/decode_file.h"
#include "dicom/dicom_encapsulated.h"
#include "dicom/dicom_jpeg.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::pair<std::size_t, std::size_t>;

Bytes TableOf(const std::vector<std::uint32_t>& offsets) {
    Bytes table;
    for (const std::uint32_t o : offsets) {
        for (int shift = 0; shift < 32; shift += 8) {
            table.push_back(static_cast<std::uint8_t>(o >> shift));
        }
    }
    return table;
}

void Append(DcmPixelSequence& sequence, const Bytes& bytes) {
    auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    if (!bytes.empty()) {
        item->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    sequence.insert(item);
}

// Four fragments of 10, 6, 4 and 8 bytes: their items start at offsets 0, 18,
// 32 and 44. The first and third open a JPEG 2000 codestream.
std::vector<Bytes> FourFragments() {
    Bytes codestream = {0xFF, 0x4F, 0xFF, 0x51};
    Bytes first = codestream;
    first.resize(10, 0x11);
    Bytes third = codestream;
    return {first, Bytes(6, 0x22), third, Bytes(8, 0x44)};
}

TEST(DecodeEncapsulated, FramesFollowTheOffsetTableOnlyWhenItStrictlyIncreases) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> table;
        std::uint32_t frames;
        bool jpeg2000;
        std::vector<Span> expected;
    };
    const Case cases[] = {
        {"increasing table", {0, 32}, 2, false, {{0, 2}, {2, 4}}},
        {"increasing table, first frame after a fragment", {18, 32}, 2, false, {{1, 2}, {2, 4}}},
        {"no table, one fragment a frame", {}, 4, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"overlapping frames, one fragment a frame", {0, 44, 18, 44}, 4, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"backwards, one fragment a frame", {44, 32, 18, 0}, 4, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"repeated offset, one fragment a frame", {0, 18, 18, 44}, 4, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"overlapping frames, by codestream", {0, 0}, 2, true, {{0, 2}, {2, 4}}},
        {"offset past the fragments, by codestream", {0, 60}, 2, true, {{0, 2}, {2, 4}}},
        {"overlapping frames, no fallback", {32, 0}, 2, false, {{0, 0}, {0, 0}}},
        {"offset inside a fragment, no fallback", {0, 33}, 2, false, {{0, 0}, {0, 0}}},
        {"offset past the fragments, no fallback", {0, 60}, 2, false, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        DcmPixelSequence sequence(DcmTag(DCM_PixelSequenceTag, EVR_OB));
        Append(sequence, TableOf(c.table));
        for (const Bytes& fragment : FourFragments()) {
            Append(sequence, fragment);
        }
        wessomar::decode::EncapsulatedFrames located;
        std::string why;
        ASSERT_TRUE(wessomar::decode::ReadEncapsulated(sequence, c.frames, c.jpeg2000, located, &why))
            << c.name << ": " << why;
        EXPECT_EQ(4u, located.fragments.size()) << c.name;
        EXPECT_EQ(c.expected, located.frames) << c.name;
    }
}

// The check that keeps a stalling marker sequence from DCMTK's JPEG codecs
// walks a frame's fragments where they lie: markers and segments that cross
// from one fragment to the next, over empty ones, are read as in one piece.
TEST(DecodeEncapsulated, JpegMarkerScanReadsAcrossFragments) {
    struct Case {
        const char* name;
        std::vector<Bytes> fragments;
        bool scannable;
    };
    const Case cases[] = {
        {"TEM marker in one fragment", {{0xFF, 0xD8, 0xFF, 0x01, 0, 0, 0}}, false},
        {"TEM marker split between fragments", {{0xFF, 0xD8, 0xFF}, {0x01, 0, 0, 0}}, false},
        {"TEM marker after empty fragments", {{0xFF, 0xD8}, {}, {}, {0xFF, 0x01, 0, 0, 0}}, false},
        {"TEM marker after a segment across fragments",
         {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 0xAA}, {0xBB, 0xCC, 0xDD}, {0xFF, 0x01, 0, 0, 0}},
         false},
        {"frame header before a TEM marker", {{0xFF, 0xD8, 0xFF, 0xC0, 0x00}, {0x0B, 0xFF, 0x01, 0, 0, 0}}, true},
        {"ends before a whole marker", {{0xFF, 0xD8}, {0xFF, 0x01}}, true},
        {"no fragment", {}, true},
    };
    for (const Case& c : cases) {
        std::vector<wessomar::decode::Fragment> fragments;
        for (const Bytes& bytes : c.fragments) {
            fragments.push_back({bytes.data(), bytes.size()});
        }
        EXPECT_EQ(c.scannable, wessomar::decode::JpegFrameIsScannable(fragments)) << c.name;
    }
}

cv::Mat FrameOf(const std::string& path, int frame) {
    std::string why;
    auto image = wessomar::DecodeFile(path, frame, &why);
    EXPECT_TRUE(image) << "frame " << frame << ": " << why;
    return image && image->frames.size() == 1 ? image->frames.front() : cv::Mat();
}

// Every frame of a file whose offset table runs every other frame to the last
// fragment decodes as written: the table is left aside for one fragment a frame.
TEST(DecodeEncapsulated, OverlappingOffsetTableLeavesEveryFrameAsWritten) {
    testsupport::DicomFixture layout;
    layout.frames = 4;
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/rle.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_RLELossless, path));
    std::vector<cv::Mat> written;
    for (int f = 0; f < layout.frames; ++f) {
        written.push_back(FrameOf(path, f));
    }
    ASSERT_TRUE(testsupport::RewriteOffsetTable(path, [](const testsupport::OffsetTable& at) {
        return testsupport::OffsetTable{at[0], at[3], at[1], at[3]};
    }));
    for (int f = 0; f < layout.frames; ++f) {
        const cv::Mat frame = FrameOf(path, f);
        ASSERT_FALSE(frame.empty()) << "frame " << f;
        EXPECT_EQ(0, cv::norm(written[static_cast<std::size_t>(f)], frame, cv::NORM_INF)) << "frame " << f;
    }
}

}  // namespace
