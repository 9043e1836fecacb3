// The histogram of a monochrome image: counting, taming and its bar chart.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fake_library.h"
#include "proc2d/histogram_picture.h"
#include "wessomar/ids.h"

namespace {

using proc2d::HistogramPicture;
using proc2dtest::FakeLibraryTest;

// Grey the drawing leaves above each bar. BarHeight stops at the first pixel whose red and green
// both equal it, and the neutral-window test checks it at the top of column 8.
constexpr int kBarGrey = 190;

// Builds a picture from up to 256 leading counts, with the rest zero, so a test can pass a short
// list. The EXPECT_TRUE marks the calling test failed if SetCounts refuses, but the picture is
// returned either way.
HistogramPicture WithCounts(const std::vector<unsigned int>& counts, unsigned int maximum) {
    HistogramPicture picture;
    std::vector<unsigned int> all(256, 0);
    std::copy(counts.begin(), counts.end(), all.begin());
    EXPECT_TRUE(picture.SetCounts(all.data(), maximum));
    return picture;
}

// The bar colour of column i (its bottom pixel) and the bar's height.
int BottomLevel(const wxImage& image, int column) { return image.GetRed(column, 255); }
// Measures a bar by walking up the column from bottom row 255 and counting pixels until the first
// background-grey one. A column with no bar gives 0, and one with no grey pixel at all gives 256.
int BarHeight(const wxImage& image, int column) {
    int height = 0;
    for (int row = 255; row >= 0; --row) {
        const bool grey = image.GetRed(column, row) == kBarGrey && image.GetGreen(column, row) == kBarGrey;
        if (grey) break;
        ++height;
    }
    return height;
}

// Every level holds 10 except level 7, which holds 20. With a maximum of 20, column 7 gets the
// full bar and every other column half of it.
TEST(HistogramPicture, NeutralWindowColoursEachColumnByItsLevel) {
    std::vector<unsigned int> counts(256, 10);
    counts[7] = 20;
    HistogramPicture picture = WithCounts(counts, 20);
    wxImage image;
    ASSERT_TRUE(picture.DrawImage(image, 0, 0, 0, false, nullptr));
    ASSERT_EQ(image.GetSize(), wxSize(256, 256));
    // A neutral window maps each level to itself (see the 200-to-200 case in WindowLevels), so the
    // bottom pixel of column i reads red i.
    for (int i : {0, 1, 100, 254}) EXPECT_EQ(BottomLevel(image, i), i);
    EXPECT_EQ(BarHeight(image, 7), 230);  // 20 / 20 x 230.4
    EXPECT_EQ(BarHeight(image, 8), 115);  // 10 / 20 x 230.4 = 115.2
    // Row 0 lies above column 8's 115-pixel bar, so it still shows the background grey.
    EXPECT_EQ(image.GetRed(8, 0), kBarGrey);
}

TEST(HistogramPicture, WindowLevels) {
    struct Case {
        int level, brightness, contrast, gamma;
        bool invert;
        int expected;
    };
    // Worked cases: inverting 200 gives 255 - 200 = 55. Contrast -128 flattens both 10 and 250 to
    // 127. Gamma -128 lifts 0 to 255 and, with inversion, takes 17 to 0. Brightness 50 takes 100
    // to 150 and clamps 250 + 50 at 255. Gamma 64 takes 128 down to 26 while 0 and 255 stay put.
    // Contrast 64 moves 128 only to 129.
    const Case cases[] = {
        {0, 0, 0, 0, false, 0},        {200, 0, 0, 0, false, 200},    {200, 0, 0, 0, true, 55},
        {10, 0, -128, 0, false, 127},  {250, 0, -128, 0, false, 127}, {0, 0, 0, -128, false, 255},
        {200, 0, 0, -300, false, 255}, {17, 0, 0, -128, true, 0},     {100, 50, 0, 0, false, 150},
        {250, 50, 0, 0, false, 255},   {128, 0, 0, 64, false, 26},    {0, 0, 0, 64, false, 0},
        {255, 0, 0, 64, false, 255},   {128, 0, 64, 0, false, 129},
    };
    for (const Case& c : cases) {
        // The streamed fields name the failing case, which the loop alone would not show.
        EXPECT_EQ(proc2d::WindowLevel(c.level, c.brightness, c.contrast, c.gamma, c.invert), c.expected)
            << c.level << " b" << c.brightness << " c" << c.contrast << " g" << c.gamma << " inv" << c.invert;
    }
}

TEST(HistogramPicture, TableColoursTheBars) {
    // One count per level with a maximum of 1 gives every column a full-height bar.
    HistogramPicture picture = WithCounts(std::vector<unsigned int>(256, 1), 1);
    proc2d::ColorTableEntries table;
    proc2d::ColorTable().GetTable(1, false, table);
    wxImage image;
    // Passing a table instead of nullptr colours each bar by its entry. The neutral window keeps
    // level 100 at 100, so column 100 must match table[100] in all three channels.
    ASSERT_TRUE(picture.DrawImage(image, 0, 0, 0, false, table.data()));
    EXPECT_EQ(image.GetRed(100, 255), table[100].red);
    EXPECT_EQ(image.GetGreen(100, 255), table[100].green);
    EXPECT_EQ(image.GetBlue(100, 255), table[100].blue);
}

TEST(HistogramPicture, NoCountsOrNoMaximum) {
    HistogramPicture empty;
    wxBitmap bitmap;
    // Before SetCounts the picture has no counts, so Draw refuses. A null counts pointer is
    // refused too.
    EXPECT_FALSE(empty.Draw(bitmap, 0, 0, 0, false, nullptr));
    EXPECT_FALSE(empty.SetCounts(nullptr, 3));

    // A maximum of 0 draws no bars instead of dividing by it.
    HistogramPicture zero = WithCounts(std::vector<unsigned int>(256, 0), 0);
    wxImage image;
    ASSERT_TRUE(zero.DrawImage(image, 0, 0, 0, false, nullptr));
    for (int i : {0, 128, 255}) EXPECT_EQ(BarHeight(image, i), 0);

    // With a zero maximum, Draw still yields a full 256 by 256 bitmap. After Free the picture is
    // invalid and Draw refuses again, as for a picture never given counts.
    ASSERT_TRUE(zero.Draw(bitmap, 0, 0, 0, false, nullptr));
    EXPECT_EQ(bitmap.GetSize(), wxSize(256, 256));
    zero.Free();
    EXPECT_FALSE(zero.IsValid());
    EXPECT_FALSE(zero.Draw(bitmap, 0, 0, 0, false, nullptr));
}

using BuildHistogram = FakeLibraryTest;

TEST_F(BuildHistogram, AllBlackIsTamedToTheLimit) {
    auto processor = LoadMonochrome();
    fakewsm::SetPicture(proc2dtest::FlatPicture(16, 16, 0));
    // All 256 pixels sit at level 0, an end of the scale, so that count is the one tamed and it
    // also stays the maximum.
    ASSERT_TRUE(processor->BuildHistogram());
    const proc2d::HistogramPicture& histogram = processor->GetHistogram();
    ASSERT_TRUE(histogram.IsValid());
    // 256 > 256 / 128: halved down to 2, where the loop stops.
    EXPECT_EQ(histogram.GetCounts()[0], 2u);
    EXPECT_EQ(histogram.GetMaximum(), 2u);
}

TEST_F(BuildHistogram, OnlyTheEndsAreTamed) {
    auto processor = LoadMonochrome();
    std::vector<int> levels(256, 100);
    // 40 pixels sit at 255 and 216 at 100. The maximum is at level 100, not at an end, so nothing
    // is halved even though 216 far exceeds the limit of 2.
    for (int i = 0; i < 40; ++i) levels[i] = 255;
    fakewsm::SetPicture(proc2dtest::GreyPicture(16, 16, levels));
    ASSERT_TRUE(processor->BuildHistogram());
    EXPECT_EQ(processor->GetHistogram().GetCounts()[100], 216u);
    EXPECT_EQ(processor->GetHistogram().GetCounts()[255], 40u);
    EXPECT_EQ(processor->GetHistogram().GetMaximum(), 216u);

    // White above everything else is halved until level 100 holds the maximum.
    std::vector<int> bright(256, 255);
    // Here 30 pixels sit at 100 and 226 at 255, so level 255 holds the maximum and is the one
    // halved.
    for (int i = 0; i < 30; ++i) bright[i] = 100;
    fakewsm::SetPicture(proc2dtest::GreyPicture(16, 16, bright));
    ASSERT_TRUE(processor->BuildHistogram());
    EXPECT_EQ(processor->GetHistogram().GetCounts()[255], 28u);  // 226, 113, 56, 28
    EXPECT_EQ(processor->GetHistogram().GetCounts()[100], 30u);
    EXPECT_EQ(processor->GetHistogram().GetMaximum(), 30u);
}

// The counts as defined: every pixel's level counted once, pixel by pixel,
// then the ends tamed while they hold a maximum above a 128th of the pixels.
std::vector<unsigned int> DefinedCounts(const fakewsm::Picture& picture, unsigned int& maximum) {
    // Reference counts that the processor's histogram is compared with.
    std::vector<unsigned int> counts(256, 0);
    for (std::uint8_t level : picture.topDown) ++counts[level];
    // Integer division means a 1 x 37 picture gets a limit of 0. Any maximum at an end is then
    // halved until the maximum moves to a middle level or every count reaches 0.
    const unsigned int limit = static_cast<unsigned int>(picture.width * picture.height / 128);
    maximum = *std::max_element(counts.begin(), counts.end());
    while (maximum > limit) {
        const unsigned int old = maximum;
        // Only the three levels at each end can be halved, and only those equal to the old
        // maximum. Each is compared with old, so the visiting order does not change the result,
        // and ties at several ends are halved together.
        for (int level : {0, 255, 1, 254, 2, 253}) {
            if (counts[level] == old) counts[level] >>= 1;
        }
        // The loop stops once the new maximum sits at none of the six end levels, even if it is
        // still above the limit.
        maximum = *std::max_element(counts.begin(), counts.end());
        bool atAnEnd = false;
        for (int level : {0, 255, 1, 254, 2, 253}) atAnEnd = atAnEnd || counts[level] == maximum;
        if (!atAnEnd) break;
    }
    return counts;
}

// Widths around the counting's groups of four pixels, rows with and without
// padding, runs of equal levels and scattered ones, with and without a
// flood at an end of the scale.
TEST_F(BuildHistogram, CountsAreThoseOfTheDefinition) {
    auto processor = LoadMonochrome();
    for (int width : {1, 3, 4, 5, 7, 8, 13, 64, 301}) {
        for (bool flood : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (flood ? ", black flood" : ""));
            // Height 37 is odd and no width has 128 as a factor, so width x height / 128 always
            // truncates.
            const int height = 37;
            std::vector<int> levels(static_cast<std::size_t>(width) * height);
            unsigned int noise = 12345;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                // A linear congruential step with a fixed seed, so every run draws the same
                // levels. Its top 8 bits give the scattered level.
                noise = noise * 1103515245u + 12345u;
                const int run = static_cast<int>(i / 5 % 256);  // runs of five equal levels
                // With the flood on, two of every three pixels (index not divisible by 3) are
                // black, pushing level 0 far above the limit. Otherwise even indices take the run
                // level and odd ones the scattered level.
                levels[i] = flood && i % 3 != 0 ? 0 : (i % 2 == 0 ? run : static_cast<int>(noise >> 24));
            }
            const fakewsm::Picture picture = proc2dtest::GreyPicture(width, height, levels);
            fakewsm::SetPicture(picture);
            ASSERT_TRUE(processor->BuildHistogram());
            unsigned int maximum = 0;
            // Both the counts and the maximum must match the reference exactly, including after
            // taming.
            const std::vector<unsigned int> expected = DefinedCounts(picture, maximum);
            const proc2d::HistogramPicture& histogram = processor->GetHistogram();
            EXPECT_EQ(std::vector<unsigned int>(histogram.GetCounts(), histogram.GetCounts() + 256), expected);
            EXPECT_EQ(histogram.GetMaximum(), maximum);
        }
    }
}

TEST_F(BuildHistogram, CountsWithANeutralWindowAndNoColourMapThenRestores) {
    auto processor = LoadMonochrome();
    const int main = processor->GetHandle();
    // Preset records no calls, so every recorded call comes from BuildHistogram itself.
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 30);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, true, -20);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, true, 5);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, true, 0);
    ASSERT_TRUE(processor->BuildHistogram());
    const auto fetches = proc2dtest::CallsStartingWith("GetProcessedHBITMAP");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0], "GetProcessedHBITMAP(" + std::to_string(main) + ",window=0/0/0 maps=off)");
    // Afterwards the preset values and the enabled map are back.
    EXPECT_EQ(fakewsm::ParameterOf(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 30);
    EXPECT_EQ(fakewsm::ParameterOf(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), -20);
    EXPECT_EQ(fakewsm::ParameterOf(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA), 5);
    EXPECT_TRUE(fakewsm::IsEnabled(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
    // Window back first, then the maps, as the library last saw them.
    const auto calls = fakewsm::Calls();
    // The restoring calls are looked up relative to the fetch, then compared to fix their order.
    const int fetch = proc2dtest::FindCall(calls, "GetProcessedHBITMAP");
    const int windowBack = proc2dtest::FindCall(
        calls, proc2dtest::CallText("SetAlgoParameter", {main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 30}), fetch);
    const int mapBack = proc2dtest::FindCall(
        calls, proc2dtest::CallText("EnableAlgo", {main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, 1}), fetch);
    EXPECT_LT(fetch, windowBack);
    EXPECT_LT(windowBack, mapBack);
}

TEST_F(BuildHistogram, NoBitmapFailsButRestoresEverything) {
    auto processor = LoadMonochrome();
    const int main = processor->GetHandle();
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 30);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1, true, 0);
    // With no processed picture the fetch yields nothing and BuildHistogram fails. The window and
    // map changed for the fetch must still be put back.
    fakewsm::SetNoPicture(true);
    EXPECT_FALSE(processor->BuildHistogram());
    EXPECT_EQ(fakewsm::ParameterOf(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 30);
    EXPECT_TRUE(fakewsm::IsEnabled(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1));
}

TEST_F(BuildHistogram, ColourBitmapCountsNothingAndSucceeds) {
    auto processor = LoadMonochrome();
    // A 4 x 4 picture at 24 bits per pixel: BuildHistogram reports success without replacing the
    // counts.
    fakewsm::SetPicture(proc2dtest::FlatPicture(4, 4, 9, 24));
    EXPECT_TRUE(processor->BuildHistogram());
    EXPECT_EQ(processor->GetHistogram().GetCounts()[90], 256u);  // still the load's counts
}

TEST_F(BuildHistogram, DrawUsesTheCurrentWindowNegativeAndColourMap) {
    auto processor = LoadMonochrome();
    const int main = processor->GetHandle();
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 50);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, true, 0);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, true, 0);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, true, 0);
    fakewsm::Preset(main, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2, true, 0);
    wxBitmap bitmap;
    // The draw takes brightness 50, the negative and colour map 2 from the handle's current state.
    ASSERT_TRUE(processor->DrawHistogram(bitmap, false));
    ASSERT_TRUE(bitmap.IsOk());
    const wxImage image = bitmap.ConvertToImage();
    proc2d::ColorTableEntries table;
    proc2d::ColorTable().GetTable(2, false, table);
    // Level 90 (the picture's only level): window 90 + 50, inverted.
    const int m = 255 - 140;
    EXPECT_EQ(image.GetRed(90, 255), table[m].red);
    EXPECT_EQ(image.GetGreen(90, 255), table[m].green);
    EXPECT_EQ(image.GetBlue(90, 255), table[m].blue);

    // Without a processed picture the draw fails, also with the other flag set.
    fakewsm::SetNoPicture(true);
    EXPECT_FALSE(processor->DrawHistogram(bitmap, true));
}

}  // namespace
