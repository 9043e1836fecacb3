// The binding's stand-ins for the system's bitmap description and deletion,
// over the processing library's self-describing bitmap blocks.

#include <gtest/gtest.h>

#include "proc2d/library_bitmap.h"

namespace {

// A block like the library's, with a release function that counts.
struct TestBitmap {
    WsmBitmapBlock block;
    // Eight bytes, which is exactly what the 2 by 2 bitmap described in MakeBitmap needs: 2 rows
    // of 4 bytes each.
    unsigned char pixels[8];
};
// Counts calls to CountRelease. Each test resets it to 0 before checking it, so a nonzero value
// shows that a block's release function was called.
int g_released = 0;
void CountRelease(WsmBitmapBlock*) { ++g_released; }

TestBitmap MakeBitmap() {
    TestBitmap bitmap{};
    bitmap.block.magic = WSM_BITMAP_MAGIC;
    bitmap.block.headerSize = sizeof(WsmBitmapBlock);
    // The fields checked below are width 2, height 2, 4 bytes per row, 8 bits per pixel, and
    // bmBits pointing at this object's pixels.
    bitmap.block.info = WsmBitmapInfo{0, 2, 2, 4, 1, 8, bitmap.pixels};
    bitmap.block.release = &CountRelease;
    return bitmap;
}

TEST(LibraryBitmap, DescribesAndDeletesALibraryBitmap) {
    TestBitmap bitmap = MakeBitmap();
    // Copying the bitmap out of MakeBitmap keeps the pointer to the pixels of the object it was
    // copied from. Pointing bmBits at this object's pixels makes the later bmBits check compare
    // against this bitmap's own buffer.
    bitmap.block.info.bmBits = bitmap.pixels;
    proc2d::BitmapDescription description{};
    // A successful description returns the number of bytes written, which must equal the full size
    // of the description.
    ASSERT_EQ(proc2d::GetObject(&bitmap.block, sizeof(description), &description),
              static_cast<int>(sizeof(description)));
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmHeight, 2);
    EXPECT_EQ(description.bmWidthBytes, 4);
    EXPECT_EQ(description.bmBitsPixel, 8);
    EXPECT_EQ(description.bmBits, bitmap.pixels);

    g_released = 0;
    // Deleting a valid block must call its release function exactly once, so the counter goes from
    // 0 to 1.
    EXPECT_TRUE(proc2d::DeleteObject(&bitmap.block));
    EXPECT_EQ(g_released, 1);
}

TEST(LibraryBitmap, RejectsWhatIsNotALibraryBitmap) {
    proc2d::BitmapDescription description{};
    TestBitmap wrongMagic = MakeBitmap();
    wrongMagic.block.magic = 0x12345678u;
    TestBitmap shortHeader = MakeBitmap();
    shortHeader.block.headerSize = 4;
    TestBitmap good = MakeBitmap();

    g_released = 0;
    // A wrong magic value and a header size smaller than the block must each be refused by both
    // calls. None of these refusals may call release, so the counter stays at 0.
    for (TestBitmap* bad : {&wrongMagic, &shortHeader}) {
        EXPECT_EQ(proc2d::GetObject(&bad->block, sizeof(description), &description), 0);
        EXPECT_FALSE(proc2d::DeleteObject(&bad->block));
    }
    EXPECT_EQ(proc2d::GetObject(nullptr, sizeof(description), &description), 0);
    // A buffer one byte too small is refused with 0.
    EXPECT_EQ(proc2d::GetObject(&good.block, sizeof(description) - 1, &description), 0);
    EXPECT_EQ(proc2d::GetObject(&good.block, sizeof(description), nullptr), 0);
    EXPECT_FALSE(proc2d::DeleteObject(nullptr));
    EXPECT_EQ(g_released, 0);
}

}  // namespace
