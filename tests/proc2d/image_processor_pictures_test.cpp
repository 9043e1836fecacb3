// The image processor's pictures: plain and colour-table images, frames,
// isodensity marks, grey values and the relief display mode.

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_library.h"
#include "wessomar/ids.h"

namespace {

using proc2d::ImageProcessor;
using proc2dtest::CallsStartingWith;
using proc2dtest::FakeLibraryTest;
using proc2dtest::GreyPicture;

::testing::AssertionResult Is(const wxImage& image, int x, int y, int r, int g, int b) {
    // Checks one pixel's colour and reports the colour it actually found, or "no image" if the
    // image is invalid.
    if (!image.IsOk()) return ::testing::AssertionFailure() << "no image";
    const int pr = image.GetRed(x, y), pg = image.GetGreen(x, y), pb = image.GetBlue(x, y);
    if (pr == r && pg == g && pb == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is (" << pr << "," << pg << "," << pb << ")";
}

// Reads one level of a colour table, with or without the extreme marks, for comparison with
// rendered pixels.
proc2d::ColorEntry TableEntry(int table, int level, bool extremes = false) {
    proc2d::ColorTableEntries entries;
    proc2d::ColorTable().GetTable(table, extremes, entries);
    return entries[level];
}

using Pictures = FakeLibraryTest;

// One frame of 3 by 2: grey value v shows as (v,v,v), read row by row from the top, with one
// bitmap fetched from the library. With no picture, both the processed image and a plain image of
// any index are invalid.
TEST_F(Pictures, PlainImageOfTheMainProcessor) {
    auto processor = LoadMonochrome(1, 3, 2);
    fakewsm::SetPicture(GreyPicture(3, 2, {1, 2, 3, 4, 5, 6}));
    const wxImage image = processor->GetProcessedImage(false);
    ASSERT_EQ(image.GetSize(), wxSize(3, 2));
    EXPECT_TRUE(Is(image, 0, 0, 1, 1, 1));
    EXPECT_TRUE(Is(image, 2, 1, 6, 6, 6));
    EXPECT_EQ(CallsStartingWith("GetProcessedHBITMAP").size(), 1u);

    fakewsm::SetNoPicture(true);
    EXPECT_FALSE(processor->GetProcessedImage(false).IsOk());
    EXPECT_FALSE(processor->GetPlainImage(99).IsOk());
}

// Frame 1 is drawn from handle 3, because the frames sit on handles 2, 3 and 4. Indices 5, 3 (the
// frame count) and -1 give invalid images, and a single-frame image has no frame 0.
TEST_F(Pictures, FrameImages) {
    auto processor = LoadMonochrome(3, 2, 1);
    fakewsm::SetPictureFor(3, GreyPicture(2, 1, {70, 80}));
    EXPECT_TRUE(Is(processor->GetFrameImage(1, false), 1, 0, 80, 80, 80));
    EXPECT_TRUE(Is(processor->GetFrameImage(0, false), 0, 0, 90, 90, 90));
    for (int index : {5, 3, -1}) EXPECT_FALSE(processor->GetFrameImage(index, false).IsOk()) << index;
    processor.reset();

    // Reset clears the library's script and handles, so the next load starts again at handle 1.
    fakewsm::Reset();
    auto single = LoadMonochrome();
    EXPECT_FALSE(single->GetFrameImage(0, false).IsOk());
}

// With map 4 on, grey 200 becomes table 4's entry 200. The call text shows the bitmap is fetched
// while the maps are off, and the map is enabled again after every outcome.
TEST_F(Pictures, ColourTableImageMapsGreyAndSwitchesTheMapOnAgain) {
    auto processor = LoadMonochrome(1, 2, 1);
    fakewsm::SetPicture(GreyPicture(2, 1, {0, 200}));
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, true, 0);
    wxImage image;
    ASSERT_TRUE(processor->GetColorTableImage(image, -1));
    const proc2d::ColorEntry e = TableEntry(4, 200);
    EXPECT_TRUE(Is(image, 1, 0, e.red, e.green, e.blue));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
    EXPECT_EQ(CallsStartingWith("GetProcessedHBITMAP")[0], "GetProcessedHBITMAP(1,window=0/0/0 maps=off)");

    // No bitmap, or one that is not 8-bit: false, and the map is on again all the same.
    fakewsm::SetNoPicture(true);
    EXPECT_FALSE(processor->GetColorTableImage(image, -1));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
    fakewsm::SetNoPicture(false);
    fakewsm::SetPicture(proc2dtest::FlatPicture(2, 1, 5, 24));
    EXPECT_FALSE(processor->GetColorTableImage(image, -1));
    EXPECT_FALSE(image.IsOk());
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
    // Frame index 0 of a single-frame image is no frame, so the colour-table image fails.
    EXPECT_FALSE(processor->GetColorTableImage(image, 0));  // no frames
}

// SwitchOffColorMaps asks about maps 1 to 4 in that order and records each one in flags, with
// index 0 for map 1. Switching back enables only the maps recorded. ColorTableForMaps picks the
// lowest map that is on: {off, on, on, off} gives 2, and none gives 0.
TEST_F(Pictures, ColourMapsAreRecordedInTheirOrder) {
    auto processor = LoadMonochrome();
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3, true, 0);
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2, true, 0);
    proc2d::ColorMapFlags flags{};
    EXPECT_TRUE(processor->SwitchOffColorMaps(-1, flags));
    EXPECT_EQ(flags, (proc2d::ColorMapFlags{false, true, true, false}));
    EXPECT_EQ(proc2d::ColorTableForMaps(flags), 2);
    EXPECT_EQ(CallsStartingWith("IsAlgoEnabled"),
              (std::vector<std::string>{
                  proc2dtest::CallText("IsAlgoEnabled", {1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1}),
                  proc2dtest::CallText("IsAlgoEnabled", {1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2}),
                  proc2dtest::CallText("IsAlgoEnabled", {1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3}),
                  proc2dtest::CallText("IsAlgoEnabled", {1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4})}));
    EXPECT_FALSE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3));
    EXPECT_TRUE(processor->SwitchOnColorMaps(flags, -1));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2));
    EXPECT_FALSE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1));

    struct Case {
        proc2d::ColorMapFlags flags;
        int table;
    };
    for (const Case& c : {Case{{true, true, true, true}, 1}, Case{{false, false, true, true}, 3},
                          Case{{false, false, false, true}, 4}, Case{{false, false, false, false}, 0}}) {
        EXPECT_EQ(proc2d::ColorTableForMaps(c.flags), c.table);
    }
}

// Colour images refuse extreme marking. On monochrome, level 0 turns blue, 255 turns green and 128
// stays grey. Forcing plain skips the marking, so level 0 stays black.
TEST_F(Pictures, ExtremeMarkingRendersThroughTheColourTable) {
    auto colour = LoadColour();
    EXPECT_FALSE(colour->SetExtremeMarking(true));
    EXPECT_FALSE(colour->IsExtremeMarkingOn());
    colour.reset();

    fakewsm::Reset();
    auto processor = LoadMonochrome(1, 3, 1);
    fakewsm::SetPicture(GreyPicture(3, 1, {0, 128, 255}));
    ASSERT_TRUE(processor->SetExtremeMarking(true));
    const wxImage image = processor->GetProcessedImage(false);
    EXPECT_TRUE(Is(image, 0, 0, 0, 0, 255));
    EXPECT_TRUE(Is(image, 1, 0, 128, 128, 128));
    EXPECT_TRUE(Is(image, 2, 0, 0, 255, 0));
    EXPECT_TRUE(Is(processor->GetProcessedImage(true), 0, 0, 0, 0, 0));  // forced plain
}

// The display bitmap is the processed image, whichever way that is made,
// with one library bitmap fetched for it.
TEST_F(Pictures, DisplayBitmapShowsTheProcessedImage) {
    // Each case combines extreme marking, relief mode and forced plain. The display bitmap must
    // match the processed image byte for byte, and only one library bitmap may be fetched for it.
    struct Case {
        const char* name;
        bool extremeMarking;
        bool relief;
        bool forcePlain;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"extreme marking", true, false, false},
        {"extreme marking, forced plain", true, false, true},
        {"relief", false, true, false},
        {"relief, forced plain", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakewsm::Reset();
        auto processor = LoadMonochrome(1, 40, 30);
        // "PANO" is a kind that allows relief mode, so SetDisplayMode(true) succeeds in the relief
        // cases.
        fakewsm::SetStringValue(WSM_STRING_KIND_CODE, "PANO");
        std::vector<int> levels(40 * 30);
        // The levels vary as i*7 mod 256, so a wrong mapping or a shifted row changes some bytes
        // of the comparison.
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<int>((i * 7) % 256);
        fakewsm::SetPicture(GreyPicture(40, 30, levels));
        ASSERT_TRUE(processor->SetExtremeMarking(c.extremeMarking));
        ASSERT_TRUE(processor->SetDisplayMode(c.relief));

        const wxImage expected = processor->GetProcessedImage(c.forcePlain);
        ASSERT_TRUE(expected.IsOk());
        // Clearing here makes the single-fetch check count only the display bitmap's calls.
        fakewsm::ClearCalls();
        const wxBitmap bitmap = processor->GetProcessedDisplayBitmap(c.forcePlain);
        EXPECT_EQ(CallsStartingWith("GetProcessedHBITMAP").size(), 1u);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetDepth(), 24);
        const wxImage shown = bitmap.ConvertToImage();
        ASSERT_EQ(shown.GetSize(), expected.GetSize());
        // Compares the whole RGB buffer, 40 by 30 by 3 bytes, against the processed image.
        EXPECT_EQ(0, std::memcmp(shown.GetData(), expected.GetData(),
                                 static_cast<std::size_t>(expected.GetWidth()) * expected.GetHeight() * 3));
    }
    // With no picture, the display bitmap is invalid both with and without extreme marking.
    fakewsm::Reset();
    auto processor = LoadMonochrome(1, 4, 4);
    fakewsm::SetNoPicture(true);
    EXPECT_FALSE(processor->GetProcessedDisplayBitmap(false).IsOk());
    ASSERT_TRUE(processor->SetExtremeMarking(true));
    EXPECT_FALSE(processor->GetProcessedDisplayBitmap(false).IsOk());
}

// A pick reads the grey value under the point, with y counted from the top, and takes the next
// mark slot: the first pick gets slot 0 and the second slot 1. Points outside the image, x of 3 or
// y of -1, fail. Map 1 stays on.
TEST_F(Pictures, IsodensityPicks) {
    auto processor = LoadMonochrome(1, 3, 2);
    fakewsm::SetPicture(GreyPicture(3, 2, {10, 20, 30, 40, 50, 60}));
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1, true, 0);
    int grey = -1, slot = -1;
    ASSERT_TRUE(processor->PickIsodensity(1, 1, grey, slot));
    EXPECT_EQ(grey, 50);  // y counted from the top
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(processor->IsIsodensityActive());
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1));
    EXPECT_EQ(processor->GetColorTable().MarkValue(0), 50);
    ASSERT_TRUE(processor->PickIsodensity(2, 0, grey, slot));
    EXPECT_EQ(slot, 1);
    EXPECT_FALSE(processor->PickIsodensity(3, 0, grey, slot));
    EXPECT_FALSE(processor->PickIsodensity(0, -1, grey, slot));

    // Active marks make every picture a colour-table picture (table 1 here).
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1, true, 0);
    const wxImage image = processor->GetProcessedImage(false);
    const proc2d::ColorEntry mark = processor->GetColorTable().MarkColor(0);
    // The picked grey 50 shows in mark 0's colour, while unmarked pixels go through table 1.
    EXPECT_TRUE(Is(image, 1, 1, mark.red, mark.green, mark.blue));
    const proc2d::ColorEntry level10 = TableEntry(1, 10);
    EXPECT_TRUE(Is(image, 0, 0, level10.red, level10.green, level10.blue));

    EXPECT_TRUE(processor->SetIsodensityWidth(1));
    EXPECT_EQ(processor->GetColorTable().MarkWidth(), 1);
    EXPECT_TRUE(processor->SetIsodensityColor(0, 1, 2, 3));
    EXPECT_EQ(processor->GetColorTable().MarkColor(0).blue, 3);
    // After the count is set to 2, the next pick lands in slot 2. ClearIsodensity makes the marks
    // inactive and resets mark 0's value to -1.
    EXPECT_TRUE(processor->SetIsodensityCount(2));
    ASSERT_TRUE(processor->PickIsodensity(0, 0, grey, slot));
    EXPECT_EQ(slot, 2);
    EXPECT_TRUE(processor->ClearIsodensity());
    EXPECT_FALSE(processor->IsIsodensityActive());
    EXPECT_EQ(processor->GetColorTable().MarkValue(0), -1);

    EXPECT_FALSE(processor->PickIsodensityInFrame(0, 0, 0, grey, slot));  // no frames
}

// Frame 1 reads handle 3's picture, where the picked pixel holds 22. Moving one pixel further
// leaves the 2 by 1 picture and fails. Colour images refuse picking.
TEST_F(Pictures, IsodensityPickInAFrameAndOnColourImages) {
    auto processor = LoadMonochrome(2, 2, 1);
    fakewsm::SetPictureFor(3, GreyPicture(2, 1, {11, 22}));
    int grey = 0, slot = 0;
    ASSERT_TRUE(processor->PickIsodensityInFrame(1, 0, 1, grey, slot));
    EXPECT_EQ(grey, 22);
    EXPECT_FALSE(processor->PickIsodensityInFrame(1, 0, 2, grey, slot));
    processor.reset();

    fakewsm::Reset();
    auto colour = LoadColour();
    EXPECT_FALSE(colour->PickIsodensity(0, 0, grey, slot));
}

// Each case makes a read fail: no bitmap, a 24-bit bitmap, a point outside, or a picture too small
// for relief. Every case must still leave colour map 4 on again and no isodensity mark active.
TEST_F(Pictures, ReadsThatFindNoUsableBitmapSwitchTheColourMapOnAgain) {
    auto processor = LoadMonochrome(1, 4, 4);
    struct Case {
        const char* name;
        fakewsm::Picture picture;  // empty: the library hands out nothing
        bool (*read)(ImageProcessor&);
    };
    auto pick = [](ImageProcessor& p) {
        int grey = 0, slot = 0;
        return p.PickIsodensity(0, 0, grey, slot);
    };
    auto pickOutside = [](ImageProcessor& p) {
        int grey = 0, slot = 0;
        return p.PickIsodensity(4, 0, grey, slot);
    };
    auto relief = [](ImageProcessor& p) {
        wxImage image;
        return p.GetReliefImage(image);
    };
    auto greyValues = [](ImageProcessor& p) {
        std::vector<std::uint16_t> values(1);
        return p.GetGreyValues({{0, 0}}, values);
    };
    const Case cases[] = {
        {"pick, no bitmap", fakewsm::Picture{}, pick},
        {"pick, 24-bit", proc2dtest::FlatPicture(4, 4, 5, 24), pick},
        {"pick outside", proc2dtest::FlatPicture(4, 4, 5), pickOutside},
        {"relief, no bitmap", fakewsm::Picture{}, relief},
        {"relief, 24-bit", proc2dtest::FlatPicture(40, 40, 5, 24), relief},
        {"relief too small", proc2dtest::FlatPicture(6, 6, 5), relief},
        {"grey values, no bitmap", fakewsm::Picture{}, greyValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture of width 0 means the library hands out no bitmap at all.
        fakewsm::SetNoPicture(c.picture.width == 0);
        if (c.picture.width != 0) fakewsm::SetPicture(c.picture);
        fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, true, 0);
        EXPECT_FALSE(c.read(*processor));
        EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
        EXPECT_FALSE(processor->IsIsodensityActive());
    }
}

// Points inside give their grey value, for example (1,1) gives 4. Points outside, (2,0) and
// (-1,1), write 0 without failing.
TEST_F(Pictures, GreyValuesAtPoints) {
    auto processor = LoadMonochrome(1, 2, 2);
    fakewsm::SetPicture(GreyPicture(2, 2, {1, 2, 3, 4}));
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3, true,
                    0);  // would make the library's picture 24-bit
    std::vector<std::uint16_t> values(4, 99);
    ASSERT_TRUE(processor->GetGreyValues({{0, 0}, {1, 1}, {2, 0}, {-1, 1}}, values));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{1, 4, 0, 0}));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3));

    std::vector<std::uint16_t> shorter(1);
    // The output must be at least as long as the list of points; an empty list fails, and so does
    // a 24-bit picture. Map 3 stays on afterwards.
    EXPECT_FALSE(processor->GetGreyValues({{0, 0}, {1, 1}}, shorter));
    std::vector<std::uint16_t> none;
    EXPECT_FALSE(processor->GetGreyValues({}, none));
    fakewsm::SetPicture(proc2dtest::FlatPicture(2, 2, 1, 24));
    EXPECT_FALSE(processor->GetGreyValues({{0, 0}}, shorter));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3));
}

TEST_F(Pictures, MeanGreyOfARectangle) {
    auto processor = LoadMonochrome(1, 3, 2);
    fakewsm::SetPicture(GreyPicture(3, 2, {10, 20, 30, 40, 50, 61}));
    struct Case {
        int x, y, width, height;
        bool ok;
        int mean;
    };
    // The mean is truncated: (50+61)/2 = 55.5 gives 55. Rectangles lying wholly outside, very
    // large values and sizes of zero or below answer false.
    const Case cases[] = {
        {0, 0, 3, 2, true, 35},    // (10+20+30+40+50+61) / 6 = 35.2
        {1, 1, 5, 5, true, 55},    // the part inside: 50, 61
        {-4, -4, 1, 1, true, 10},  // moved to (0, 0), not cut
        {3, 0, 1, 1, false, 0},    // nothing inside
        {0, 2, 1, 1, false, 0},    // below the image
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, false, 0},
        {0, 0, 0, 1, false, 0},
        {0, 0, 1, -1, false, 0},
    };
    for (const Case& c : cases) {
        int mean = -1;
        EXPECT_EQ(processor->GetMeanGrey(c.x, c.y, c.width, c.height, mean), c.ok) << c.x << "," << c.y;
        if (c.ok) {
            EXPECT_EQ(mean, c.mean) << c.x << "," << c.y;
        }
    }
    // A 24-bit picture has no grey levels to average, so the call fails.
    fakewsm::SetPicture(proc2dtest::FlatPicture(3, 2, 1, 24));
    int mean = 0;
    EXPECT_FALSE(processor->GetMeanGrey(0, 0, 1, 1, mean));
}

using ReliefMode = FakeLibraryTest;

// Relief needs a monochrome image of one of the listed kinds. The kind is matched case by case, so
// "pano" and the empty kind are refused. Turning the mode off always succeeds.
TEST_F(ReliefMode, AllowedForMonochromeImagesOfSomeKinds) {
    auto colour = LoadColour();
    fakewsm::SetStringValue(WSM_STRING_KIND_CODE, "PANO");
    EXPECT_FALSE(colour->CanUseDisplayMode());
    EXPECT_FALSE(colour->SetDisplayMode(true));
    colour.reset();

    fakewsm::Reset();
    auto processor = LoadMonochrome();
    for (const char* kind : {"PANO", "CRPANO", "KESTRUM", "CRIO", "SC", "IO", "DX", "CR"}) {
        fakewsm::SetStringValue(WSM_STRING_KIND_CODE, kind);
        EXPECT_TRUE(processor->CanUseDisplayMode()) << kind;
    }
    for (const char* kind : {"CEPH", "pano", "", "VL"}) {
        fakewsm::SetStringValue(WSM_STRING_KIND_CODE, kind);
        EXPECT_FALSE(processor->SetDisplayMode(true)) << kind;
        EXPECT_FALSE(processor->IsDisplayModeOn());
    }
    EXPECT_TRUE(processor->SetDisplayMode(false));
}

// In relief mode, the relief picture of 419 by 273 replaces the processed image and also gives the
// display size unless plain is forced. Forced plain gives the 400 by 400 image. It is drawn
// through the table of the map that was on, table 2.
TEST_F(ReliefMode, PictureReplacesTheImageAndGivesTheDisplaySize) {
    auto processor = LoadMonochrome(1, 400, 400);
    fakewsm::SetStringValue(WSM_STRING_KIND_CODE, "PANO");
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2, true, 0);
    ASSERT_TRUE(processor->SetDisplayMode(true));
    const wxImage image = processor->GetProcessedImage(false);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(419, 273));
    EXPECT_EQ(processor->GetDisplaySize(false), wxSize(419, 273));
    EXPECT_EQ(processor->GetDisplaySize(true), wxSize(400, 400));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2));
    // Through the table of the map that was on: the white frame is table 2's 255.
    const proc2d::ColorEntry white = TableEntry(2, 255);
    const proc2d::ColorEntry black = TableEntry(2, 0);
    EXPECT_TRUE(Is(image, 197 + 12, 272, white.red, white.green, white.blue));
    EXPECT_TRUE(Is(image, 0, 0, black.red, black.green, black.blue));
    // The plain picture is still there when forced.
    EXPECT_EQ(processor->GetProcessedImage(true).GetSize(), wxSize(400, 400));
}

// A 6 by 6 image is too small for a relief picture, so the images fail but the mode stays on.
// Forcing plain still gives the frame's own picture.
TEST_F(ReliefMode, TooSmallOrColourGivesNoPicture) {
    auto processor = LoadMonochrome(3, 6, 6);
    fakewsm::SetStringValue(WSM_STRING_KIND_CODE, "IO");
    ASSERT_TRUE(processor->SetDisplayMode(true));
    EXPECT_FALSE(processor->GetProcessedImage(false).IsOk());
    EXPECT_FALSE(processor->GetFrameImage(1, false).IsOk());
    EXPECT_TRUE(processor->IsDisplayModeOn());  // the mode stays as set
    EXPECT_TRUE(processor->GetFrameImage(1, true).IsOk());

    // Every frame shows the main processor's relief.
    fakewsm::SetPicture(proc2dtest::FlatPicture(40, 40, 100));
    fakewsm::SetPictureFor(3, proc2dtest::FlatPicture(8, 8, 100));
    EXPECT_TRUE(processor->GetFrameImage(1, false).IsOk());
    // A 24-bit main picture gives no grey levels for the relief, so GetReliefImage fails.
    fakewsm::SetPicture(proc2dtest::FlatPicture(40, 40, 100, 24));
    wxImage image;
    EXPECT_FALSE(processor->GetReliefImage(image));
}

}  // namespace
