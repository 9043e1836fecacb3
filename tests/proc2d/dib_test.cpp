// The device-independent bitmap helpers and the relief picture.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "proc2d/dib.h"

namespace {

using proc2d::Dib;

// Frees through proc2d::FreeDib, so every DIB a test creates is released when its DibPtr leaves
// scope, even when a failed ASSERT returns early.
struct DibDeleter {
    void operator()(Dib* dib) const { proc2d::FreeDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

// CreateDib answers null for sizes or depths it refuses, so the returned DibPtr then tests false.
DibPtr Make(int width, int height, int bits) { return DibPtr(proc2d::CreateDib(width, height, bits)); }

// Reads one byte of an 8-bit DIB in memory order: the row times the padded stride, plus the
// column. For a 24-bit picture, x would have to be a byte offset.
unsigned char At(const Dib* dib, int x, int row) { return dib->pixels[row * proc2d::DibStride(dib) + x]; }

TEST(Dib, CreationRecordsHeaderAndZeroedRows) {
    DibPtr grey = Make(5, 3, 8);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->fileType, 19778);
    // Five one-byte pixels need 5 bytes, rounded up to the next multiple of 4, so each row takes 8
    // bytes and the three rows take 24.
    EXPECT_EQ(proc2d::DibStride(grey.get()), 8);
    EXPECT_EQ(grey->imageSize, 24u);
    EXPECT_EQ(grey->pixelOffset, 1078u);
    // The file size is the pixel offset plus the image size.
    EXPECT_EQ(grey->fileSize, 1078u + 24u);
    EXPECT_EQ(grey->headerSize, 40u);
    EXPECT_EQ(grey->planes, 1);
    // Every byte, padding included, starts at zero.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(grey->pixels[i], 0);

    DibPtr colour = Make(5, 3, 24);
    ASSERT_TRUE(colour);
    // Five three-byte pixels need 15 bytes, rounded up to 16. Three rows make 48, and the pixel
    // offset is 54 against the grey picture's 1078.
    EXPECT_EQ(proc2d::DibStride(colour.get()), 16);
    EXPECT_EQ(colour->pixelOffset, 54u);
    EXPECT_EQ(colour->imageSize, 48u);

    struct Refused {
        int width, height, bits;
    };
    // Refused here: a zero or negative side, depths other than 8 and 24, and a width of 1 << 30,
    // whose 24-bit row alone would need more than three thousand million bytes.
    for (const Refused& r : {Refused{0, 3, 8}, Refused{3, 0, 8}, Refused{-4, -4, 8}, Refused{4, 4, 16},
                             Refused{4, 4, 32}, Refused{1 << 30, 8, 24}}) {
        EXPECT_FALSE(Make(r.width, r.height, r.bits)) << r.width << "x" << r.height << "@" << r.bits;
    }
    EXPECT_EQ(proc2d::AlignTo4(5), 8);
    EXPECT_EQ(proc2d::AlignTo4(8), 8);
    EXPECT_EQ(proc2d::MaxOf(2.5, -1.0), 2.5);
}

TEST(Dib, IndexTables) {
    std::vector<int> stretch(5, -1);
    // Stretching 3 source columns over 5 gives 0 1 1 2 2: each source index appears once or twice,
    // and the first and last entries line up.
    proc2d::MakeStretchTable(stretch.data(), 3, 5);
    EXPECT_EQ(stretch, (std::vector<int>{0, 1, 1, 2, 2}));
    std::vector<int> shrink(2, -1);
    // Shrinking 4 source columns to 2 picks columns 0 and 2.
    proc2d::MakeShrinkTable(shrink.data(), 2, 4);
    EXPECT_EQ(shrink, (std::vector<int>{0, 2}));
    std::vector<int> same(4, -1);
    proc2d::MakeStretchTable(same.data(), 4, 4);
    EXPECT_EQ(same, (std::vector<int>{0, 1, 2, 3}));
    std::vector<int> single(3, -1);
    // A single source column is repeated in every destination entry.
    proc2d::MakeStretchTable(single.data(), 1, 3);
    EXPECT_EQ(single, (std::vector<int>{0, 0, 0}));
    // Every table entry stays inside the source.
    for (int a = 1; a < 40; ++a) {
        // Checks every pair with a no larger than b, below 40. The stretched table ends on the
        // last source index. The shrunk table picks strictly rising indices that stay below b.
        for (int b = a; b < 40; ++b) {
            std::vector<int> t(b);
            proc2d::MakeStretchTable(t.data(), a, b);
            EXPECT_EQ(t.back(), a - 1) << a << " into " << b;
            if (a < b) {
                std::vector<int> s(a);
                proc2d::MakeShrinkTable(s.data(), a, b);
                for (int k = 1; k < a; ++k) EXPECT_GT(s[k], s[k - 1]);
                EXPECT_LT(s.back(), b);
            }
        }
    }
}

TEST(Dib, ResampleCopiesScalesAndMirrors) {
    // Source 3 by 2, 8-bit, stride 4: rows (1 2 3) and (4 5 6).
    const unsigned char source[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    unsigned char out[4 * 4] = {};
    // Arguments as this test uses them: the destination, its stride, x, y, width and height, then
    // the same six for the source, then the bit depth and the mirroring flags. Equal sizes copy
    // the rows unchanged.
    ASSERT_TRUE(proc2d::ResampleDib(out, 4, 0, 0, 3, 2, source, 4, 0, 0, 3, 2, 8, 0));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), (std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6, 0}));

    unsigned char mirrored[8] = {};
    ASSERT_TRUE(proc2d::ResampleDib(mirrored, 4, 0, 0, 3, 2, source, 4, 0, 0, 3, 2, 8,
                                    proc2d::kResampleMirrorRows | proc2d::kResampleMirrorColumns));
    // Mirroring both ways reverses the row order and the pixels of each row, a half turn, while
    // the padding bytes stay zero.
    EXPECT_EQ(std::vector<unsigned char>(mirrored, mirrored + 8), (std::vector<unsigned char>{6, 5, 4, 0, 3, 2, 1, 0}));

    unsigned char wide[8 * 2] = {};
    // Five columns start at x = 1 in an 8-byte destination row. Column 0 stays untouched, and the
    // five columns take source columns 0 1 1 2 2, as in the stretch table above.
    ASSERT_TRUE(proc2d::ResampleDib(wide, 8, 1, 0, 5, 2, source, 4, 0, 0, 3, 2, 8, 0));
    EXPECT_EQ(std::vector<unsigned char>(wide, wide + 8), (std::vector<unsigned char>{0, 1, 2, 2, 3, 3, 0, 0}));

    // 24-bit pixels keep their byte order; column mirroring moves whole pixels.
    const unsigned char rgb[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    unsigned char flipped[8] = {};
    // Mirroring two 3-byte pixels swaps the triples (1 2 3) and (4 5 6) without reversing the
    // bytes inside them.
    ASSERT_TRUE(proc2d::ResampleDib(flipped, 8, 0, 0, 2, 1, rgb, 8, 0, 0, 2, 1, 24, proc2d::kResampleMirrorColumns));
    EXPECT_EQ(std::vector<unsigned char>(flipped, flipped + 6), (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));

    // A 32-bit depth and a zero destination width are both refused.
    EXPECT_FALSE(proc2d::ResampleDib(out, 4, 0, 0, 3, 2, source, 4, 0, 0, 3, 2, 32, 0));
    EXPECT_FALSE(proc2d::ResampleDib(out, 4, 0, 0, 0, 2, source, 4, 0, 0, 3, 2, 8, 0));
}

TEST(Relief, SizeOfA400By400Picture) {
    DibPtr source = Make(400, 400, 8);
    ASSERT_TRUE(source);
    DibPtr relief(proc2d::MakeReliefDib(source.get(), 400, 400));
    ASSERT_TRUE(relief);
    EXPECT_EQ(relief->width, 419);   // Wi + Hi + 25 with Wi = Hi = 197
    EXPECT_EQ(relief->height, 273);  // h0 + 76 with h0 = 197
    EXPECT_EQ(relief->bitsPerPixel, 8);
}

TEST(Relief, TooSmallGivesNone) {
    // Sources 7 pixels wide or 7 high, or 2 by 2, give no picture.
    for (auto [w, h] : {std::pair{7, 40}, std::pair{40, 7}, std::pair{2, 2}}) {
        DibPtr source = Make(w, h, 8);
        EXPECT_FALSE(DibPtr(proc2d::MakeReliefDib(source.get(), w, h))) << w << "x" << h;
    }
    DibPtr colour = Make(40, 40, 24);
    // A 24-bit source gives none, and so does a zero target width.
    EXPECT_FALSE(DibPtr(proc2d::MakeReliefDib(colour.get(), 40, 40)));
    DibPtr grey = Make(40, 40, 8);
    EXPECT_FALSE(DibPtr(proc2d::MakeReliefDib(grey.get(), 0, 40)));
}

TEST(Relief, FlatSourceDrawsEveryColumnUpToItsLevel) {
    // 20 by 16, all level 100: reduced 10 by 8, Wi = 7, Hi = 5, h0 = 6.
    DibPtr source = Make(20, 16, 8);
    std::fill(source->pixels, source->pixels + source->imageSize, 100);
    DibPtr relief(proc2d::MakeReliefDib(source.get(), 18, 18));  // d = 2
    ASSERT_TRUE(relief);
    ASSERT_EQ(relief->width, 7 + 5 + 25);
    ASSERT_EQ(relief->height, 6 + 76);
    const int hi = 5;
    // The front edge (x = 1 or y = 1) is drawn from level 0 up to 100.
    for (int level = 0; level <= 100; level += 4) {
        const int x = 1, y = 1;
        // A point (x, y) of the reduced grid lands in column hi + 12 + x - y and row (x + y) / 2,
        // plus a quarter of its level. For x = y = 1 that is column 17, rows 1 to 26, each holding
        // the level drawn there.
        EXPECT_EQ(At(relief.get(), hi + 12 + x - y, (x + y) / 2 + level / 4), level) << level;
    }
    // Inside, only the top of each column is drawn.
    const int x = 4, y = 3;
    // At x = 4, y = 3 this is column 18, row 3 + 25 = 28.
    EXPECT_EQ(At(relief.get(), hi + 12 + x - y, (x + y) / 2 + 100 / 4), 100);
    // The base frame is white, and nothing is written past a row's end.
    EXPECT_EQ(At(relief.get(), hi + 12, 0), 255);
    const int stride = proc2d::DibStride(relief.get());
    // The picture is 37 wide with a stride of 40, so columns 37 to 39 of every row must stay zero.
    for (int row = 0; row < relief->height; ++row) {
        for (int column = relief->width; column < stride; ++column) {
            EXPECT_EQ(relief->pixels[row * stride + column], 0) << row << "," << column;
        }
    }
}

TEST(Relief, BaseFrameStaysInsideItsRows) {
    // With an odd reduced width the frame's right slope would reach one column
    // past the row: into the padding, or into the next row's first column,
    // which the picture itself never uses.
    for (int size = 20; size <= 60; ++size) {
        // Sizes from 20 to 60, with a height three larger, give both odd and even reduced widths.
        DibPtr source = Make(size, size + 3, 8);
        DibPtr relief(proc2d::MakeReliefDib(source.get(), size, size + 3));
        ASSERT_TRUE(relief) << size;
        const int stride = proc2d::DibStride(relief.get());
        for (int row = 0; row < relief->height; ++row) {
            // Column 0 of each row must remain zero, because a frame running past the end of the
            // previous row would land there.
            ASSERT_EQ(relief->pixels[row * stride], 0) << size << ": row " << row;
            for (int column = relief->width; column < stride; ++column) {
                ASSERT_EQ(relief->pixels[row * stride + column], 0) << size << ": " << row << "," << column;
            }
        }
    }
}

}  // namespace
