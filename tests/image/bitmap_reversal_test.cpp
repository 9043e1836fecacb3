// Reversing a bitmap where it lies: rows, columns or both (a half turn), for
// widths below, at and past the vector steps and for odd and even heights,
// against the toolkit's own mirror of the same picture.
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "image/bitmap_reversal.h"

namespace {

// Every pixel differs from every other.
wxImage DistinctPicture(int width, int height) {
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int i = 0; i < width * height; ++i, p += 3) {
        p[0] = static_cast<unsigned char>(i & 0xFF);
        p[1] = static_cast<unsigned char>((i >> 8) & 0xFF);
        p[2] = static_cast<unsigned char>(200 - (i % 150));
    }
    return image;
}

TEST(BitmapReversal, RowsColumnsAndBothAsTheToolkitMirrorsThem) {
    struct Way {
        const char* name;
        bool rows;
        bool columns;
    };
    const Way ways[] = {{"rows", true, false}, {"columns", false, true}, {"both", true, true}};
    const wxSize sizes[] = {{1, 1}, {3, 2}, {4, 3}, {7, 5}, {8, 4}, {9, 1}, {17, 6}, {1596, 7}};
    for (const wxSize& size : sizes) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + ", " + way.name);
            const wxImage picture = DistinctPicture(size.x, size.y);
            wxBitmap bitmap(picture, 24);
            ASSERT_TRUE(bitmap.IsOk());
            ASSERT_TRUE(orvane::ReverseBitmapInPlace(bitmap, way.rows, way.columns));
            wxImage expected = picture;
            if (way.columns) expected = expected.Mirror(true);
            if (way.rows) expected = expected.Mirror(false);
            const wxImage reversed = bitmap.ConvertToImage();
            ASSERT_EQ(reversed.GetSize(), size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(reversed.GetData()), 3 * size.x * size.y),
                      std::string(reinterpret_cast<const char*>(expected.GetData()), 3 * size.x * size.y));
        }
    }
}

TEST(BitmapReversal, NothingToReverseAndNoBitmap) {
    wxBitmap bitmap(DistinctPicture(5, 3), 24);
    const wxImage before = bitmap.ConvertToImage();
    EXPECT_TRUE(orvane::ReverseBitmapInPlace(bitmap, false, false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap.ConvertToImage().GetData()), 45),
              std::string(reinterpret_cast<const char*>(before.GetData()), 45));
    wxBitmap none;
    EXPECT_FALSE(orvane::ReverseBitmapInPlace(none, true, true));
}

}  // namespace
