// The bitmap blocks: header, bottom-up rows, 4-byte strides with zeroed
// padding, the depth by image kind, exactly one release per bitmap, and the reuse of a
// released block.
#include <cstdint>
#include <cstring>

#include "api_fixtures.h"
#include "processing/bitmap.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

void ExpectPaddingZero(const WsmBitmapBlock* block) {
    const auto& info = block->info;
    const int used = info.bmWidth * info.bmBitsPixel / 8;
    const auto* bits = static_cast<const unsigned char*>(info.bmBits);
    for (int r = 0; r < info.bmHeight; ++r) {
        for (int i = used; i < info.bmWidthBytes; ++i) {
            ASSERT_EQ(bits[static_cast<size_t>(r) * info.bmWidthBytes + i], 0) << "row " << r << " byte " << i;
        }
    }
}

struct LayoutCase {
    const char* name;
    bool colour;
    int colourMap;  // 0 none, else the algorithm id switched on
    bool rotate;    // geometry takes another rendering path
    int bitsPerPixel;
};

class BitmapLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayoutTest, HeaderStrideBottomUpRowsAndZeroPadding) {
    const LayoutCase c = GetParam();
    testsupport::TempDir dir;
    // Width 5: neither 5 nor 15 bytes is a multiple of 4, so every row is padded.
    const cv::Mat picture = c.colour ? DistinctColour(5, 3) : DistinctGrey(5, 3);
    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "p.png", picture).c_str()), 0);
    if (c.colourMap != 0) {
        ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_ADJUSTMENTS, c.colourMap, 1), 0);
    }
    if (c.rotate) {
        ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
    }

    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(p));
    ASSERT_TRUE(bitmap);
    const WsmBitmapBlock& b = *bitmap;
    EXPECT_EQ(b.magic, WSM_BITMAP_MAGIC);
    EXPECT_EQ(b.headerSize, sizeof(WsmBitmapBlock));
    EXPECT_NE(b.release, nullptr);
    EXPECT_EQ(b.info.bmType, 0);
    EXPECT_EQ(b.info.bmPlanes, 1);
    EXPECT_EQ(b.info.bmBitsPixel, c.bitsPerPixel);
    EXPECT_EQ(b.info.bmWidth, c.rotate ? 3 : 5);
    EXPECT_EQ(b.info.bmHeight, c.rotate ? 5 : 3);
    const int rowBytes = b.info.bmWidth * c.bitsPerPixel / 8;
    EXPECT_EQ(b.info.bmWidthBytes, (rowBytes + 3) / 4 * 4);
    // The pixels lie in the same allocation, after the header.
    EXPECT_GE(static_cast<const char*>(b.info.bmBits), reinterpret_cast<const char*>(&b) + b.headerSize);
    ExpectPaddingZero(&b);

    // The first row in memory is the picture's bottom row.
    if (!c.rotate && c.colourMap == 0) {
        const auto* bottom = static_cast<const unsigned char*>(b.info.bmBits);
        EXPECT_EQ(0, std::memcmp(bottom, picture.ptr(2), static_cast<size_t>(rowBytes)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitmapLayoutTest,
                         ::testing::Values(LayoutCase{"grey", false, 0, false, 8},
                                           LayoutCase{"greyTurned", false, 0, true, 8},
                                           LayoutCase{"colour", true, 0, false, 24},
                                           LayoutCase{"colourTurned", true, 0, true, 24},
                                           LayoutCase{"colourMap", false, WSM_ALGO_COLOUR_MAP_1, false, 24},
                                           LayoutCase{"colourMapTurned", false, WSM_ALGO_COLOUR_MAP_4, true, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapBlockTest, AllocationRefusesImpossibleSizesAndDepths) {
    EXPECT_EQ(wessomar::AllocateBitmap(0, 5, 8), nullptr);
    EXPECT_EQ(wessomar::AllocateBitmap(5, -1, 8), nullptr);
    EXPECT_EQ(wessomar::AllocateBitmap(5, 5, 16), nullptr);
    EXPECT_EQ(wessomar::AllocateBitmap(0x7fffffff, 0x7fffffff, 24), nullptr);
}

TEST(BitmapBlockTest, EachBitmapIsItsOwnBlockReleasedOnceThroughItsFunction) {
    testsupport::TempDir dir;
    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "p.png", DistinctGrey(4, 4)).c_str()), 0);
    const long before = wessomar::LiveBitmapCount();
    WsmBitmapBlock* first = ImageProcessor2DGetProcessedHBITMAP(p);
    WsmBitmapBlock* second = ImageProcessor2DGetProcessedHBITMAP(p);
    WsmBitmapBlock* original = ImageProcessor2DGetOriginalHBITMAP(p);
    ASSERT_TRUE(first && second && original);
    EXPECT_NE(first, second);
    EXPECT_NE(first->info.bmBits, second->info.bmBits);
    EXPECT_EQ(wessomar::LiveBitmapCount(), before + 3);

    // Bitmaps outlive their processor.
    ImageProcessor2DDestroy(p);
    EXPECT_EQ(PictureOf(second).at<uchar>(0, 0), 10);

    first->release(first);
    EXPECT_EQ(wessomar::LiveBitmapCount(), before + 2);
    second->release(second);
    original->release(original);
    EXPECT_EQ(wessomar::LiveBitmapCount(), before);
}

// A picture rendered again lands in the block of the one released before it
// (already mapped memory), made up as a new block: padding zeroed, counted
// once. A block of another size is never handed out for it.
TEST(BitmapBlockTest, AReleasedBlockIsReusedForTheNextOfItsSize) {
    const long before = wessomar::LiveBitmapCount();
    WsmBitmapBlock* first = wessomar::AllocateBitmap(5, 3, 8);
    ASSERT_NE(first, nullptr);
    const int stride = first->info.bmWidthBytes;
    ASSERT_EQ(stride, 8);
    std::memset(first->info.bmBits, 0xFF, static_cast<std::size_t>(stride) * 3);
    void* const memory = first;
    first->release(first);

    WsmBitmapBlock* again = wessomar::AllocateBitmap(5, 3, 8);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<void*>(again), memory);
    EXPECT_EQ(again->magic, WSM_BITMAP_MAGIC);
    EXPECT_EQ(wessomar::LiveBitmapCount(), before + 1);
    for (int y = 0; y < 3; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(again->info.bmBits) + y * stride;
        for (int x = 5; x < stride; ++x) EXPECT_EQ(row[x], 0) << "padding of row " << y;
    }
    again->release(again);

    // Another size: a block of its own size, usable to its last byte.
    WsmBitmapBlock* other = wessomar::AllocateBitmap(64, 64, 24);
    ASSERT_NE(other, nullptr);
    std::memset(other->info.bmBits, 1, static_cast<std::size_t>(other->info.bmWidthBytes) * 64);
    WsmBitmapBlock* small = wessomar::AllocateBitmap(5, 3, 8);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(static_cast<void*>(small), static_cast<void*>(other));
    EXPECT_EQ(wessomar::LiveBitmapCount(), before + 2);
    small->release(small);
    other->release(other);
    EXPECT_EQ(wessomar::LiveBitmapCount(), before);
}

}  // namespace
}  // namespace wessomar_test
