// Steps, the algorithms each step offers for grey and colour images, their
// ranges, and setting and switching them.
#include <algorithm>
#include <set>

#include "api_fixtures.h"

namespace wessomar_test {
namespace {

std::vector<int> AlgorithmsOf(int handle, int step) {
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
        EXPECT_EQ(id, i);
        EXPECT_NE(ImageProcessor2DIsStepInExclusiveMode(grey, i, &exclusive), 0);
        EXPECT_EQ(exclusive, 0);
    }
    int id = 0;
    EXPECT_EQ(ImageProcessor2DGetStepId(grey, 5, &id), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoCount(grey, 5, &count), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoCount(grey, -1, &count), 0);
}

TEST_F(ParametersTest, AlgorithmListsDependOnTheImageKind) {
    for (int h : {grey.get(), colour.get()}) {
        EXPECT_EQ(AlgorithmsOf(h, 0), (std::vector<int>{10008, 10009, 10010}));
        EXPECT_EQ(AlgorithmsOf(h, 1), (std::vector<int>{10001}));
        EXPECT_EQ(AlgorithmsOf(h, 4), (std::vector<int>{10012}));
        // Step 2 offers one candidate of each feature kind 1 to 10.
        const std::vector<std::vector<int>> kinds = {
            {20001, 20004, 20007, 20010, 20068, 20103, 20113, 20013, 20053, 20098},
            {20002, 20005, 20008, 20011, 20069, 20104, 20114, 20014, 20054, 20099},
            {20003, 20006, 20009, 20012, 20070, 20015, 20055},
            {20016, 20019, 20022, 20056, 20059, 20062, 20065, 20025},
            {20017, 20020, 20023, 20057, 20060, 20063, 20066, 20026},
            {20018, 20021, 20024, 20058, 20061, 20064, 20067, 20027},
            {20028, 20032, 20036, 20040},
            {20029, 20033, 20037, 20041},
            {20030, 20034, 20038, 20042},
            {20031, 20035, 20039, 20043}};
        const std::vector<int> step2 = AlgorithmsOf(h, 2);
        for (const auto& candidates : kinds) {
            EXPECT_TRUE(std::any_of(
                step2.begin(), step2.end(),
                [&](int id) { return std::find(candidates.begin(), candidates.end(), id) != candidates.end(); }))
                << "no candidate of kind starting " << candidates.front();
        }
    }
    const std::vector<int> step1 = AlgorithmsOf(grey, 1);
    EXPECT_EQ(step1.front(), 10001);

    const auto greyStep3 = AlgorithmsOf(grey, 3);
    const auto colourStep3 = AlgorithmsOf(colour, 3);
    const std::set<int> greyIds(greyStep3.begin(), greyStep3.end());
    const std::set<int> colourIds(colourStep3.begin(), colourStep3.end());
    for (int id : {20045, 20046, 20047, 20048, 10017, 10018}) {
        EXPECT_TRUE(greyIds.count(id) && colourIds.count(id)) << id;
    }
    for (int id : {20049, 20050, 20051, 20052}) {
        EXPECT_TRUE(greyIds.count(id)) << id;
        EXPECT_FALSE(colourIds.count(id)) << id;
    }
    for (int id : {10019, 10021}) {
        EXPECT_FALSE(greyIds.count(id)) << id;
        EXPECT_TRUE(colourIds.count(id)) << id;
    }
    // What a kind of image lacks cannot be read, set or switched.
    int value = 7;
    EXPECT_EQ(ImageProcessor2DGetAlgoParameter(colour, 3, 20050, &value), 0);
    EXPECT_EQ(ImageProcessor2DEnableAlgo(colour, 3, 20050, 1), 0);
    EXPECT_EQ(ImageProcessor2DIsAlgoEnabled(colour, 3, 20050, &value), 0);
    EXPECT_EQ(ImageProcessor2DSetAlgoParameter(grey, 3, 10019, 0), 0);
    // Nor can an algorithm asked for under another step.
    EXPECT_EQ(ImageProcessor2DEnableAlgo(grey, 2, 20045, 1), 0);
    EXPECT_EQ(value, 7);
}

struct RangeCase {
    int step, id, minimum, maximum;
};

TEST_F(ParametersTest, RangesAndTheirLimits) {
    const RangeCase cases[] = {
        {0, 10008, 0, 0},  {0, 10009, 0, 0},      {0, 10010, 0, 0},      {1, 10001, 0, 0},
        {2, 20001, 0, 0},  {3, 20045, -128, 127}, {3, 20046, -128, 127}, {3, 20047, -128, 127},
        {3, 20048, 0, 0},  {3, 20049, 0, 0},      {3, 20052, 0, 0},      {3, 10017, -128, 127},
        {3, 10018, 0, 10}, {3, 10019, -180, 180}, {3, 10021, -100, 100}, {4, 10012, 0, 0},
    };
    for (const RangeCase& c : cases) {
        const int h = c.id == 10019 || c.id == 10021 ? colour.get() : grey.get();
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
        EXPECT_EQ(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.maximum + 1), 0) << c.id;
        EXPECT_EQ(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.minimum - 1), 0) << c.id;
        ASSERT_NE(ImageProcessor2DGetAlgoParameter(h, c.step, c.id, &value), 0);
        EXPECT_EQ(value, c.minimum) << c.id;
    }
}

TEST_F(ParametersTest, ValuesAndSwitchesAreKeptApart) {
    int value = 0, enabled = 0;
    ASSERT_NE(ImageProcessor2DSetAlgoParameter(grey, 3, 20045, 40), 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, 3, 20045, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, 3, 20045, 5), 0);  // any non-zero switches on
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, 3, 20045, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, 3, 20045, 0), 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, 3, 20045, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(grey, 3, 20045, &value), 0);
    EXPECT_EQ(value, 40);
    // Other processors are not touched.
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(colour, 3, 20045, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(ParametersTest, ParametersSurviveLoadingAnotherImage) {
    ASSERT_NE(ImageProcessor2DSetAlgoParameter(grey, 3, 20046, -20), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(grey, 0, 10010, 1), 0);
    ASSERT_NE(ImageProcessor2DLoadImage(grey, WritePng(dir, "other.png", DistinctGrey(5, 3)).c_str()), 0);
    int value = 0, enabled = 0;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(grey, 3, 20046, &value), 0);
    EXPECT_EQ(value, -20);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(grey, 0, 10010, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(grey));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->info.bmWidth, 3);
    EXPECT_EQ(bitmap->info.bmHeight, 5);
}

}  // namespace
}  // namespace wessomar_test
