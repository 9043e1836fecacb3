// Steps, the algorithms each step offers for grey and colour images, their
// ranges, and setting and switching them.
#include <algorithm>
#include <set>

#include "api_fixtures.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

// Collects a step's algorithm ids in index order, then checks that index count and index -1 are
// refused; EXPECT rather than ASSERT lets the caller's comparison still run after a failure.
std::vector<int> AlgorithmsOf(int handle, int step) {
    // Starting at -1 keeps the loop from running if the count call fails and writes nothing.
    int count = -1;
    EXPECT_NE(ImageProcessor2DGetStepAlgoCount(handle, step, &count), 0);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        int id = 0;
        EXPECT_NE(ImageProcessor2DGetStepAlgoId(handle, step, i, &id), 0);
        ids.push_back(id);
    }
    int id = 0;
    EXPECT_EQ(ImageProcessor2DGetStepAlgoId(handle, step, count, &id), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoId(handle, step, -1, &id), 0);
    return ids;
}

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One grey and one colour processor, since the algorithm lists and ranges depend on the
        // image kind.
        ASSERT_NE(ImageProcessor2DLoadImage(grey, WritePng(dir, "g.png", DistinctGrey(8, 8)).c_str()), 0);
        ASSERT_NE(ImageProcessor2DLoadImage(colour, WritePng(dir, "c.png", DistinctColour(8, 8)).c_str()), 0);
    }
    testsupport::TempDir dir;
    ProcessorHandle grey, colour;
};

TEST_F(ParametersTest, FiveStepsNumberedZeroToFour) {
    int count = 0;
    ASSERT_NE(ImageProcessor2DGetStepCount(grey, &count), 0);
    ASSERT_EQ(count, 5);
    for (int i = 0; i < count; ++i) {
        int id = -1, exclusive = -1;
        ASSERT_NE(ImageProcessor2DGetStepId(grey, i, &id), 0);
        // Step ids equal their indices 0 to 4, and no step is in exclusive mode.
        EXPECT_EQ(id, i);
        EXPECT_NE(ImageProcessor2DIsStepInExclusiveMode(grey, i, &exclusive), 0);
        EXPECT_EQ(exclusive, 0);
    }
    int id = 0;
    EXPECT_EQ(ImageProcessor2DGetStepId(grey, 5, &id), 0);
    // 5 and -1 are refused as step ids as well as as step indices.
    EXPECT_EQ(ImageProcessor2DGetStepAlgoCount(grey, 5, &count), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoCount(grey, -1, &count), 0);
}

TEST_F(ParametersTest, AlgorithmListsDependOnTheImageKind) {
    for (int h : {grey.get(), colour.get()}) {
        // Geometry, levels and median offer the same lists, in this order, for both image kinds.
        EXPECT_EQ(AlgorithmsOf(h, WSM_STEP_GEOMETRY),
                  (std::vector<int>{WSM_ALGO_MIRROR, WSM_ALGO_FLIP, WSM_ALGO_ROTATE_90}));
        EXPECT_EQ(AlgorithmsOf(h, WSM_STEP_LEVELS), (std::vector<int>{WSM_ALGO_AUTO_LEVELS}));
        EXPECT_EQ(AlgorithmsOf(h, WSM_STEP_MEDIAN), (std::vector<int>{WSM_ALGO_MEDIAN}));
        // Step 2 offers one candidate of each feature kind 1 to 10.
        const std::vector<std::vector<int>> kinds = {
            {WSM_ALGO_SHARPEN_WEAK, WSM_ALGO_SHARPEN_WEAK_ALT1, WSM_ALGO_SHARPEN_WEAK_ALT2, WSM_ALGO_SHARPEN_WEAK_ALT3,
             WSM_ALGO_SHARPEN_WEAK_ALT4, WSM_ALGO_SHARPEN_WEAK_ALT5, WSM_ALGO_SHARPEN_WEAK_ALT6,
             WSM_ALGO_SHARPEN_WEAK_ALT7, WSM_ALGO_SHARPEN_WEAK_ALT8, WSM_ALGO_SHARPEN_WEAK_ALT9},
            {WSM_ALGO_SHARPEN_MEDIUM, WSM_ALGO_SHARPEN_MEDIUM_ALT1, WSM_ALGO_SHARPEN_MEDIUM_ALT2,
             WSM_ALGO_SHARPEN_MEDIUM_ALT3, WSM_ALGO_SHARPEN_MEDIUM_ALT4, WSM_ALGO_SHARPEN_MEDIUM_ALT5,
             WSM_ALGO_SHARPEN_MEDIUM_ALT6, WSM_ALGO_SHARPEN_MEDIUM_ALT7, WSM_ALGO_SHARPEN_MEDIUM_ALT8,
             WSM_ALGO_SHARPEN_MEDIUM_ALT9},
            {WSM_ALGO_SHARPEN_STRONG, WSM_ALGO_SHARPEN_STRONG_ALT1, WSM_ALGO_SHARPEN_STRONG_ALT2,
             WSM_ALGO_SHARPEN_STRONG_ALT3, WSM_ALGO_SHARPEN_STRONG_ALT4, WSM_ALGO_SHARPEN_STRONG_ALT5,
             WSM_ALGO_SHARPEN_STRONG_ALT6},
            {WSM_ALGO_SMOOTH_WEAK, WSM_ALGO_SMOOTH_WEAK_ALT1, WSM_ALGO_SMOOTH_WEAK_ALT2, WSM_ALGO_SMOOTH_WEAK_ALT3,
             WSM_ALGO_SMOOTH_WEAK_ALT4, WSM_ALGO_SMOOTH_WEAK_ALT5, WSM_ALGO_SMOOTH_WEAK_ALT6,
             WSM_ALGO_SMOOTH_WEAK_ALT7},
            {WSM_ALGO_SMOOTH_MEDIUM, WSM_ALGO_SMOOTH_MEDIUM_ALT1, WSM_ALGO_SMOOTH_MEDIUM_ALT2,
             WSM_ALGO_SMOOTH_MEDIUM_ALT3, WSM_ALGO_SMOOTH_MEDIUM_ALT4, WSM_ALGO_SMOOTH_MEDIUM_ALT5,
             WSM_ALGO_SMOOTH_MEDIUM_ALT6, WSM_ALGO_SMOOTH_MEDIUM_ALT7},
            {WSM_ALGO_SMOOTH_STRONG, WSM_ALGO_SMOOTH_STRONG_ALT1, WSM_ALGO_SMOOTH_STRONG_ALT2,
             WSM_ALGO_SMOOTH_STRONG_ALT3, WSM_ALGO_SMOOTH_STRONG_ALT4, WSM_ALGO_SMOOTH_STRONG_ALT5,
             WSM_ALGO_SMOOTH_STRONG_ALT6, WSM_ALGO_SMOOTH_STRONG_ALT7},
            {WSM_ALGO_LOCAL_CONTRAST_1, WSM_ALGO_LOCAL_CONTRAST_1_ALT1, WSM_ALGO_LOCAL_CONTRAST_1_ALT2,
             WSM_ALGO_LOCAL_CONTRAST_1_ALT3},
            {WSM_ALGO_LOCAL_CONTRAST_2, WSM_ALGO_LOCAL_CONTRAST_2_ALT1, WSM_ALGO_LOCAL_CONTRAST_2_ALT2,
             WSM_ALGO_LOCAL_CONTRAST_2_ALT3},
            {WSM_ALGO_LOCAL_CONTRAST_3, WSM_ALGO_LOCAL_CONTRAST_3_ALT1, WSM_ALGO_LOCAL_CONTRAST_3_ALT2,
             WSM_ALGO_LOCAL_CONTRAST_3_ALT3},
            {WSM_ALGO_LOCAL_CONTRAST_4, WSM_ALGO_LOCAL_CONTRAST_4_ALT1, WSM_ALGO_LOCAL_CONTRAST_4_ALT2,
             WSM_ALGO_LOCAL_CONTRAST_4_ALT3}};
        const std::vector<int> step2 = AlgorithmsOf(h, WSM_STEP_FILTERS);
        for (const auto& candidates : kinds) {
            // Each kind only needs one of its candidates present in step 2; which one and where in
            // the list are not checked.
            EXPECT_TRUE(std::any_of(
                step2.begin(), step2.end(),
                [&](int id) { return std::find(candidates.begin(), candidates.end(), id) != candidates.end(); }))
                << "no candidate of kind starting " << candidates.front();
        }
    }
    const std::vector<int> step1 = AlgorithmsOf(grey, WSM_STEP_LEVELS);
    EXPECT_EQ(step1.front(), WSM_ALGO_AUTO_LEVELS);

    const auto greyStep3 = AlgorithmsOf(grey, WSM_STEP_ADJUSTMENTS);
    const auto colourStep3 = AlgorithmsOf(colour, WSM_STEP_ADJUSTMENTS);
    const std::set<int> greyIds(greyStep3.begin(), greyStep3.end());
    const std::set<int> colourIds(colourStep3.begin(), colourStep3.end());
    // These six adjustments are offered for both image kinds.
    for (int id : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA, WSM_ALGO_NEGATIVE, WSM_ALGO_SOFTEN_SHARPEN,
                   WSM_ALGO_EMBOSS}) {
        EXPECT_TRUE(greyIds.count(id) && colourIds.count(id)) << id;
    }
    // The four colour maps are offered for grey images only, and hue and saturation for colour
    // images only.
    for (int id : {WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2}) {
        EXPECT_TRUE(greyIds.count(id)) << id;
        EXPECT_FALSE(colourIds.count(id)) << id;
    }
    for (int id : {WSM_ALGO_HUE, WSM_ALGO_SATURATION}) {
        EXPECT_FALSE(greyIds.count(id)) << id;
        EXPECT_TRUE(colourIds.count(id)) << id;
    }
    // What a kind of image lacks cannot be read, set or switched.
    int value = 7;
    EXPECT_EQ(ImageProcessor2DGetAlgoParameter(colour, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, &value), 0);
    EXPECT_EQ(ImageProcessor2DEnableAlgo(colour, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, 1), 0);
    EXPECT_EQ(ImageProcessor2DIsAlgoEnabled(colour, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, &value), 0);
    EXPECT_EQ(ImageProcessor2DSetAlgoParameter(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 0), 0);
    // Nor can an algorithm asked for under another step.
    EXPECT_EQ(ImageProcessor2DEnableAlgo(grey, WSM_STEP_FILTERS, WSM_ALGO_BRIGHTNESS, 1), 0);
    // All the failed calls above left value at the 7 it started with.
    EXPECT_EQ(value, 7);
}

// One algorithm of one step with its inclusive parameter limits.
struct RangeCase {
    int step, id, minimum, maximum;
};

TEST_F(ParametersTest, RangesAndTheirLimits) {
    const RangeCase cases[] = {
        {WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, 0, 0},
        {WSM_STEP_GEOMETRY, WSM_ALGO_FLIP, 0, 0},
        {WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 0, 0},
        {WSM_STEP_LEVELS, WSM_ALGO_AUTO_LEVELS, 0, 0},
        {WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_WEAK, 0, 0},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, -128, 127},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, -128, 127},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, -128, 127},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, 0, 0},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3, 0, 0},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_2, 0, 0},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, -128, 127},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_EMBOSS, 0, 10},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, -180, 180},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, -100, 100},
        {WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 0, 0},
    };
    for (const RangeCase& c : cases) {
        // Hue and saturation exist only for colour images, so they are checked on the colour
        // processor and every other case on the grey one.
        const int h = c.id == WSM_ALGO_HUE || c.id == WSM_ALGO_SATURATION ? colour.get() : grey.get();
        // Presetting 1 means the zeros read below must have been written by the calls.
        int minimum = 1, maximum = 1, value = 1;
        ASSERT_NE(ImageProcessor2DGetAlgoParameterRange(h, c.step, c.id, &minimum, &maximum), 0) << c.id;
        EXPECT_EQ(minimum, c.minimum) << c.id;
        EXPECT_EQ(maximum, c.maximum) << c.id;
        // Every algorithm starts switched off at 0.
        ASSERT_NE(ImageProcessor2DGetAlgoParameter(h, c.step, c.id, &value), 0);
        EXPECT_EQ(value, 0) << c.id;
        ASSERT_NE(ImageProcessor2DIsAlgoEnabled(h, c.step, c.id, &value), 0);
        EXPECT_EQ(value, 0) << c.id;

        // Both ends are taken; one past either end is refused and changes nothing.
        EXPECT_NE(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.maximum), 0) << c.id;
        EXPECT_NE(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.minimum), 0) << c.id;
        // For 0..0 ranges this refuses 1 and -1, so switch-only algorithms take no value but 0.
        EXPECT_EQ(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.maximum + 1), 0) << c.id;
        EXPECT_EQ(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.minimum - 1), 0) << c.id;
        ASSERT_NE(ImageProcessor2DGetAlgoParameter(h, c.step, c.id, &value), 0);
        EXPECT_EQ(value, c.minimum) << c.id;
    }
}

TEST_F(ParametersTest, ValuesAndSwitchesAreKeptApart) {
    int value = 0, enabled = 0;
    // Setting a value does not switch the algorithm on.
    ASSERT_NE(ImageProcessor2DSetAlgoParameter(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 40), 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    // EnableAlgo(5) reads back as 1, and switching off keeps the value 40 that was set.
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 5),
              0);  // any non-zero switches on
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 0), 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &value), 0);
    EXPECT_EQ(value, 40);
    // Other processors are not touched.
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(colour, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &value), 0);
    // The colour processor's brightness stays 0, so parameters belong to each processor alone.
    EXPECT_EQ(value, 0);
}

TEST_F(ParametersTest, ParametersSurviveLoadingAnotherImage) {
    ASSERT_NE(ImageProcessor2DSetAlgoParameter(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, -20), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
    // Loading a new image into the same processor keeps the contrast value and the rotation
    // switch.
    ASSERT_NE(ImageProcessor2DLoadImage(grey, WritePng(dir, "other.png", DistinctGrey(5, 3)).c_str()), 0);
    int value = 0, enabled = 0;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(grey, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, &value), 0);
    EXPECT_EQ(value, -20);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(grey));
    ASSERT_TRUE(bitmap);
    // Rotation still applies to the new picture, so the processed bitmap reports width 3 and
    // height 5.
    EXPECT_EQ(bitmap->info.bmWidth, 3);
    EXPECT_EQ(bitmap->info.bmHeight, 5);
}

}  // namespace
}  // namespace wessomar_test
