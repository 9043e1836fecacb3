// Reversing a shown picture where it lies: rows, columns or both (a half
// turn), for widths below, at and past the vector steps and for odd and even
// heights, against the toolkit's own mirror of the same picture; and placing a
// picture mirrored and turned into another, against the toolkit's mirror and
// turns.
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "image/bitmap_reversal.h"
#include "image/picture_scaling.h"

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

// The picture shown as the view shows it at its own size: the image kept for
// scaling and scaled into a shown picture.
orvane::ShownPicture Shown(const wxImage& image) {
    orvane::ScalingSource source;
    source.SetImage(image);
    orvane::ShownPicture shown;
    EXPECT_TRUE(orvane::ScalePartIntoPicture(source, wxRect(wxPoint(0, 0), image.GetSize()), image.GetSize(), shown));
    return shown;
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
            orvane::ShownPicture shown = Shown(picture);
            ASSERT_TRUE(shown.IsOk());
            ASSERT_TRUE(orvane::ReversePictureInPlace(shown, way.rows, way.columns));
            wxImage expected = picture;
            if (way.columns) expected = expected.Mirror(true);
            if (way.rows) expected = expected.Mirror(false);
            const wxImage reversed = shown.ToImage();
            ASSERT_EQ(reversed.GetSize(), size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(reversed.GetData()), 3 * size.x * size.y),
                      std::string(reinterpret_cast<const char*>(expected.GetData()), 3 * size.x * size.y));
        }
    }
}

TEST(BitmapReversal, PlacedMirroredAndTurnedAsTheToolkitDoesIt) {
    // Sides across the tiles of the placement, and a target that already
    // has the turned size (reused) or not (made).
    const wxSize sizes[] = {{1, 1}, {3, 2}, {33, 17}, {70, 65}};
    for (const wxSize& size : sizes) {
        for (bool mirror : {false, true}) {
            for (int turns = 0; turns < 4; ++turns) {
                SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + (mirror ? ", mirrored" : "") +
                             ", turns " + std::to_string(turns));
                const wxImage picture = DistinctPicture(size.x, size.y);
                wxImage expected = mirror ? picture.Mirror(true) : picture;
                for (int t = 0; t < turns; ++t) expected = expected.Rotate90(true);
                const orvane::ShownPicture from = Shown(picture);
                orvane::ShownPicture to;
                if (size.x != 33) {  // reused; made by the placement for 33 x 17
                    ASSERT_TRUE(to.Prepare(turns % 2 != 0 ? wxSize(size.y, size.x) : size));
                }
                ASSERT_TRUE(orvane::PlacePictureTurned(from, to, mirror, turns));
                const wxImage placed = to.ToImage();
                ASSERT_EQ(placed.GetSize(), expected.GetSize());
                const std::size_t bytes = 3u * static_cast<std::size_t>(size.x * size.y);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(placed.GetData()), bytes),
                          std::string(reinterpret_cast<const char*>(expected.GetData()), bytes));
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(from.ToImage().GetData()), bytes),
                          std::string(reinterpret_cast<const char*>(picture.GetData()), bytes))
                    << "the source changed";
            }
        }
    }
    const orvane::ShownPicture none;
    orvane::ShownPicture to;
    EXPECT_FALSE(orvane::PlacePictureTurned(none, to, false, 1));
}

TEST(BitmapReversal, NothingToReverseAndNoPicture) {
    orvane::ShownPicture shown = Shown(DistinctPicture(5, 3));
    const wxImage before = shown.ToImage();
    EXPECT_TRUE(orvane::ReversePictureInPlace(shown, false, false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.ToImage().GetData()), 45),
              std::string(reinterpret_cast<const char*>(before.GetData()), 45));
    orvane::ShownPicture none;
    EXPECT_FALSE(orvane::ReversePictureInPlace(none, true, true));
}

}  // namespace
