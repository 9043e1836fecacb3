// Holding a library bitmap and converting it into a toolkit image or
// straight into a toolkit bitmap for display.

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "proc2d/bitmap_bits.h"

namespace {

// Counts calls to the release callback below. SetUp sets it back to 0 before every test, so each
// test counts only the blocks it let go of itself.
int g_released = 0;
// Installed as each block's release callback. It frees the block that Block allocated with calloc
// and counts the call.
void Release(WsmBitmapBlock* block) {
    ++g_released;
    std::free(block);
}

// A library-style block with the given memory rows (bottom row first).
WsmBitmap Block(int width, int height, int bits, int stride, const std::vector<unsigned char>& memory) {
    // calloc zeroes the whole header. The pixel rows are copied into the bytes that follow the
    // header, so block + 1 is both where the rows sit and the pixel pointer in the info.
    auto* block = static_cast<WsmBitmapBlock*>(std::calloc(1, sizeof(WsmBitmapBlock) + memory.size() + 1));
    block->magic = WSM_BITMAP_MAGIC;
    block->headerSize = sizeof(WsmBitmapBlock);
    // Width, height, stride (bytes per memory row) and bits per pixel come from the arguments. The
    // pixel pointer is block + 1, the first byte after the header.
    block->info = WsmBitmapInfo{0, width, height, stride, 1, static_cast<uint16_t>(bits), block + 1};
    std::memcpy(block + 1, memory.data(), memory.size());
    // The holder calls this when it lets go of the block. The tests watch g_released to see when
    // and how often that happens.
    block->release = &Release;
    return block;
}

struct Rgb {
    int r, g, b;
};
Rgb Pixel(const wxImage& image, int x, int y) {
    return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
::testing::AssertionResult Is(const wxImage& image, int x, int y, int r, int g, int b) {
    const Rgb p = Pixel(image, x, y);
    if (p.r == r && p.g == g && p.b == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is (" << p.r << "," << p.g << "," << p.b << ")";
}

class BitmapBitsTest : public ::testing::Test {
protected:
    void SetUp() override { g_released = 0; }
};

// Width 2, height 2, 8 bits, stride 4: each memory row holds 2 pixel bytes and 2 padding bytes.
// Picture row 0 comes from memory offset 4, so moving one row down the picture moves back 4 bytes,
// hence a row step of -4.
TEST_F(BitmapBitsTest, GreyRowsAreReadTopRowFirst) {
    proc2d::BitmapBits bits;
    // Memory rows (10, 20) then (30, 40): the second is the picture's top row.
    ASSERT_TRUE(bits.Attach(Block(2, 2, 8, 4, {10, 20, 0, 0, 30, 40, 0, 0})));
    wxImage image;
    ASSERT_TRUE(proc2d::BitmapToImage(bits, image));
    ASSERT_EQ(image.GetSize(), wxSize(2, 2));
    EXPECT_TRUE(Is(image, 0, 0, 30, 30, 30));
    EXPECT_TRUE(Is(image, 1, 0, 40, 40, 40));
    EXPECT_TRUE(Is(image, 0, 1, 10, 10, 10));
    EXPECT_TRUE(Is(image, 1, 1, 20, 20, 20));
    EXPECT_EQ(*bits.PixelAddress(1, 0), 40);
    EXPECT_EQ(*bits.TopRowAddress(), 30);
    EXPECT_EQ(bits.GetRowStep(), -4);
}

// A 32-bit pixel stored as bytes 1, 2, 3, 4 is read as blue 1, green 2, red 3, and the fourth byte
// is not used.
TEST_F(BitmapBitsTest, ColourPixelsAreBlueGreenRed) {
    proc2d::BitmapBits bits;
    ASSERT_TRUE(bits.Attach(Block(1, 1, 32, 4, {1, 2, 3, 4})));
    wxImage image;
    ASSERT_TRUE(proc2d::BitmapToImage(bits, image));
    EXPECT_TRUE(Is(image, 0, 0, 3, 2, 1));

    // 24-bit rows with padding: 2 pixels = 6 bytes, stride 8.
    ASSERT_TRUE(bits.Attach(Block(2, 2, 24, 8, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})));
    EXPECT_EQ(g_released, 1);  // the first bitmap went when the second came
    ASSERT_TRUE(proc2d::BitmapToImage(bits, image));
    // The top picture row is the second memory row, bytes 8 to 13. Its first pixel, 7, 8, 9, reads
    // as red 9, green 8, blue 7, and the two padding bytes at 14 and 15 are skipped.
    EXPECT_TRUE(Is(image, 0, 0, 9, 8, 7));
    EXPECT_TRUE(Is(image, 1, 0, 12, 11, 10));
    EXPECT_TRUE(Is(image, 0, 1, 3, 2, 1));
    EXPECT_TRUE(Is(image, 1, 1, 6, 5, 4));
}

// Attach accepts all four blocks, but conversion refuses each one: 16 and 1 bits per pixel, three
// 24-bit pixels (9 bytes) in an 8-byte row, and width 0. The 5 by 5 image passed in comes back not
// OK, so a failed conversion also empties its output.
TEST_F(BitmapBitsTest, OtherDepthsAndShortRowsGiveNoImage) {
    struct Case {
        int width, height, bits, stride;
    };
    for (const Case& c : {Case{2, 2, 16, 4}, Case{2, 2, 1, 4}, Case{3, 1, 24, 8}, Case{0, 2, 8, 4}}) {
        proc2d::BitmapBits bits;
        ASSERT_TRUE(bits.Attach(Block(c.width, c.height, c.bits, c.stride, std::vector<unsigned char>(16, 7))));
        wxImage image(5, 5);
        EXPECT_FALSE(proc2d::BitmapToImage(bits, image)) << c.bits << " bits, stride " << c.stride;
        EXPECT_FALSE(image.IsOk());
    }
    // Each holder in the loop releases its block when it goes out of scope, one per case.
    EXPECT_EQ(g_released, 4);
}

// Release frees the block once and clears the pixel pointer. A second Release calls nothing.
TEST_F(BitmapBitsTest, ReleaseDeletesOnceAndForeignBlocksAreRefused) {
    {
        proc2d::BitmapBits bits;
        ASSERT_TRUE(bits.Attach(Block(1, 1, 8, 4, {5})));
        bits.Release();
        EXPECT_EQ(g_released, 1);
        EXPECT_EQ(bits.GetBits(), nullptr);
        bits.Release();
        EXPECT_EQ(g_released, 1);
        ASSERT_TRUE(bits.Attach(Block(1, 1, 8, 4, {5})));
    }
    EXPECT_EQ(g_released, 2);  // the holder's end releases what it holds

    WsmBitmapBlock foreign{};
    proc2d::BitmapBits bits;
    ASSERT_TRUE(bits.Attach(Block(1, 1, 8, 4, {5})));
    // The zeroed block lacks the magic value, so Attach refuses it. The block held before is still
    // released, and the holder is left empty rather than pointing into freed memory.
    EXPECT_FALSE(bits.Attach(&foreign));
    EXPECT_EQ(g_released, 3);
    EXPECT_EQ(bits.GetBits(), nullptr);  // nothing of the deleted bitmap is read
    wxImage image;
    EXPECT_FALSE(proc2d::BitmapToImage(bits, image));
    bits.Release();
}

TEST_F(BitmapBitsTest, OwnedBitsAreFreedByTheHolder) {
    proc2d::BitmapBits bits;
    bits.SetWidth(2);
    bits.SetHeight(1);
    bits.SetBytesPerRow(4);
    bits.SetBitsPerPixel(8);
    // The true flag hands ownership of the array to the holder, so FreeBits, not the test, deletes
    // it.
    bits.SetBits(new unsigned char[4]{7, 9, 0, 0}, true);
    wxImage image;
    ASSERT_TRUE(proc2d::BitmapToImage(bits, image));
    EXPECT_TRUE(Is(image, 1, 0, 9, 9, 9));
    bits.FreeBits();
    EXPECT_EQ(bits.GetBits(), nullptr);
}

// The bitmap made straight from the rows shows what the image conversion
// followed by the toolkit's own conversion shows.
TEST_F(BitmapBitsTest, DisplayBitmapHasTheImagesPixels) {
    struct Case {
        int width, height, bits, stride;
    };
    for (const Case& c : {Case{3, 2, 8, 4}, Case{2, 3, 24, 8}, Case{2, 2, 32, 8}, Case{5, 1, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " by " << c.height);
        std::vector<unsigned char> memory(static_cast<std::size_t>(c.stride) * c.height);
        // i * 37 + 11, taken modulo 256, puts differing values in every byte, padding included.
        // Padding read by mistake would therefore show up as wrong pixels.
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i * 37 + 11);
        proc2d::BitmapBits bits;
        ASSERT_TRUE(bits.Attach(Block(c.width, c.height, c.bits, c.stride, memory)));
        wxImage image;
        ASSERT_TRUE(proc2d::BitmapToImage(bits, image));
        wxBitmap display;
        ASSERT_TRUE(proc2d::BitmapToDisplayBitmap(bits, display));
        ASSERT_EQ(display.GetSize(), image.GetSize());
        EXPECT_EQ(display.GetDepth(), wxBitmap(image, 24).GetDepth());
        const wxImage shown = display.ConvertToImage();
        const wxImage expected = wxBitmap(image, 24).ConvertToImage();
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_TRUE(Is(shown, x, y, expected.GetRed(x, y), expected.GetGreen(x, y), expected.GetBlue(x, y)));
            }
        }
    }
    // The 8-bit case spelt out: top row first, grey.
    proc2d::BitmapBits bits;
    ASSERT_TRUE(bits.Attach(Block(2, 2, 8, 4, {10, 20, 0, 0, 30, 40, 0, 0})));
    wxBitmap display;
    ASSERT_TRUE(proc2d::BitmapToDisplayBitmap(bits, display));
    const wxImage shown = display.ConvertToImage();
    EXPECT_TRUE(Is(shown, 0, 0, 30, 30, 30));
    EXPECT_TRUE(Is(shown, 1, 1, 20, 20, 20));
}

// The same cases that give no image also give no display bitmap, and so does a holder that was
// never attached. The 4 by 4 bitmap passed in must come back invalid.
TEST_F(BitmapBitsTest, NoDisplayBitmapWhereThereIsNoImage) {
    struct Case {
        int width, height, bits, stride;
    };
    for (const Case& c : {Case{2, 2, 16, 4}, Case{2, 2, 1, 4}, Case{3, 1, 24, 8}, Case{0, 2, 8, 4}}) {
        proc2d::BitmapBits bits;
        ASSERT_TRUE(bits.Attach(Block(c.width, c.height, c.bits, c.stride, std::vector<unsigned char>(16, 7))));
        wxBitmap display(4, 4, 24);
        EXPECT_FALSE(proc2d::BitmapToDisplayBitmap(bits, display)) << c.bits << " bits, stride " << c.stride;
        EXPECT_FALSE(display.IsOk());
    }
    proc2d::BitmapBits empty;
    wxBitmap display(4, 4, 24);
    EXPECT_FALSE(proc2d::BitmapToDisplayBitmap(empty, display));
    EXPECT_FALSE(display.IsOk());
}

}  // namespace
