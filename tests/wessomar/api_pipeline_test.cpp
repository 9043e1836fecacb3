// The processing steps: the tone curve, identity at default values, colour
// maps, hue and saturation, the filters, and the 16-bit path.
#include <opencv2/imgproc.hpp>

#include "api_fixtures.h"
#include "processing/colour_tables.h"
#include "processing/pipeline.h"
#include "processing/processor.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

using wessomar::ToneCurve;

// Fetches the processed bitmap for a handle and turns it into a cv::Mat. A null bitmap records a
// failure and still returns an empty Mat, so the caller's pixel comparison fails instead of
// reading through a null pointer.
cv::Mat Processed(int handle) {
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(handle));
    EXPECT_TRUE(bitmap);
    return bitmap ? PictureOf(bitmap.get()) : cv::Mat();
}

// Enables the algorithm first and then sets its value. ASSERT inside a void helper returns only
// from this helper, so the calling test carries on after a failure; the id is streamed into the
// message to show which call failed.
void Set(int handle, int step, int id, int value) {
    ASSERT_NE(ImageProcessor2DEnableAlgo(handle, step, id, 1), 0) << id;
    ASSERT_NE(ImageProcessor2DSetAlgoParameter(handle, step, id, value), 0) << id;
}

// The fixed seed gives the same pixels for the same arguments, so two loads of one Noise picture,
// and every rerun, compare exactly.
cv::Mat Noise(int width, int height, int channels, int mean, int spread) {
    cv::Mat m(height, width, CV_8UC(channels));
    cv::RNG rng(12345);
    // The uniform upper bound is exclusive, and the +1 makes mean+spread reachable. For example,
    // mean 128 with spread 100 fills 28..228 inclusive.
    rng.fill(m, cv::RNG::UNIFORM, mean - spread, mean + spread + 1);
    return m;
}

// Takes one standard deviation over all channels together. reshape(1) folds a 3-channel Mat into
// one channel, so deviation[0] is a single figure, and grey and colour results share the same
// thresholds.
double Spread(const cv::Mat& m) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(m.reshape(1), mean, deviation);
    return deviation[0];
}

// Each case pins one entry of the 256-entry curve. Brightness 40 lifts level 100 to 140, and it
// takes 230 to 255 rather than wrapping to 14; -40 takes 20 to 0. Contrast -128 sends both 0 and
// 255 to 127. Negative at gamma 0 turns 10 into 245, which is 255 - 10. With gamma -128, level 3
// becomes 255, and the negative of that same setting is 0.
TEST(ToneCurveTest, MatchesTheHistogramPictureMapping) {
    struct Case {
        int brightness, contrast, gamma;
        bool negative;
        int level, expected;
    };
    const Case cases[] = {
        {40, 0, 0, false, 100, 140},  {40, 0, 0, false, 230, 255},   {-40, 0, 0, false, 20, 0},
        {0, 64, 0, false, 100, 73},   {0, 64, 0, false, 200, 255},   {0, -64, 0, false, 0, 64},
        {0, -128, 0, false, 0, 127},  {0, -128, 0, false, 255, 127}, {0, 0, 64, false, 128, 26},
        {0, 0, -64, false, 128, 230}, {0, 0, -128, false, 3, 255},   {0, 0, -128, true, 3, 0},
        {0, 0, 0, true, 10, 245},     {500, 0, 0, false, 0, 127},  // clamped to 127
    };
    // The message prints brightness/contrast/gamma and the level so a failing case can be found in
    // the table.
    for (const Case& c : cases) {
        EXPECT_EQ(ToneCurve(c.brightness, c.contrast, c.gamma, c.negative)[c.level], c.expected)
            << c.brightness << "/" << c.contrast << "/" << c.gamma << " at " << c.level;
    }
}

// All-zero settings must leave each of the 256 levels unchanged. Any gamma in -127..127 must keep
// 0 and 255 fixed and must never give a lower output for a higher input.
TEST(ToneCurveTest, IdentityAtDefaultsAndGammaCurvesKeepTheirEnds) {
    const auto identity = ToneCurve(0, 0, 0, false);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(identity[i], i);
    for (int gamma : {-127, -64, -1, 1, 64, 127}) {
        const auto curve = ToneCurve(0, 0, gamma, false);
        EXPECT_EQ(curve[0], 0) << gamma;
        EXPECT_EQ(curve[255], 255) << gamma;
        // ASSERT ends the test at the first falling step instead of reporting up to 255 failures
        // for each gamma.
        for (int i = 1; i < 256; ++i) ASSERT_GE(curve[i], curve[i - 1]) << gamma;
    }
}

// Keeps every handle the test opens alive until the fixture is destroyed. Each picture is written
// as a PNG named after its handle number in a temporary folder and loaded from there, so several
// loads in one test never share a file.
class PipelineTest : public ::testing::Test {
protected:
    int Load(const cv::Mat& picture) {
        // The vector holds unique_ptrs, so growing it moves only pointers, never the handle
        // objects themselves.
        handles.push_back(std::make_unique<ProcessorHandle>());
        // The handle object converts to the int id that the C functions take.
        const int h = *handles.back();
        EXPECT_NE(ImageProcessor2DLoadImage(h, WritePng(dir, std::to_string(h) + ".png", picture).c_str()), 0);
        return h;
    }
    testsupport::TempDir dir;
    std::vector<std::unique_ptr<ProcessorHandle>> handles;
};

// For grey and for colour noise, every ranged algorithm enabled at value 0 must give back the
// loaded pixels. The noise lies in 28..228, so clipping at 0 or 255 cannot hide a change. Hue and
// saturation are set only on the colour picture.
TEST_F(PipelineTest, EveryAlgorithmWithARangeIsTheIdentityAtZero) {
    for (bool colour : {false, true}) {
        const cv::Mat picture = colour ? Noise(16, 12, 3, 128, 100) : Noise(16, 12, 1, 128, 100);
        const int h = Load(picture);
        for (int id :
             {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA, WSM_ALGO_SOFTEN_SHARPEN, WSM_ALGO_EMBOSS})
            Set(h, WSM_STEP_ADJUSTMENTS, id, 0);
        if (colour) {
            Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 0);
            Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, 0);
        }
        EXPECT_TRUE(SamePixels(Processed(h), picture)) << "colour " << colour;
    }
}

// Brightness 30, contrast 20 and gamma -10, together with negative, must equal one lookup through
// ToneCurve(30, 20, -10, true). Negative takes no value and is only enabled.
TEST_F(PipelineTest, BrightnessContrastGammaAndNegativeFollowTheToneCurve) {
    const cv::Mat picture = Noise(16, 12, 1, 128, 120);
    const int h = Load(picture);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 30);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, 20);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, -10);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, 1), 0);
    const auto curve = ToneCurve(30, 20, -10, true);
    cv::Mat expected;
    // cv::LUT needs a 1x256 CV_8U table. This Mat wraps the curve's storage, and the const_cast is
    // there because that Mat constructor takes a non-const pointer; LUT only reads the table.
    cv::LUT(picture, cv::Mat(1, 256, CV_8U, const_cast<uint8_t*>(curve.data())), expected);
    EXPECT_TRUE(SamePixels(Processed(h), expected));

    // A value only counts while its algorithm is on.
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 0), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, 0), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, 0), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, 0), 0);
    // With all four switched off, the stored values 30, 20 and -10 no longer change the loaded
    // picture.
    EXPECT_TRUE(SamePixels(Processed(h), picture));
}

// The 4x64 ramp holds each level 0..255 once, at row x/64 and column x%64, so one processed
// picture samples every table entry. When two maps are on, the lower-numbered one wins whatever
// the enabling order: {4,1} gives 1, {3,4} gives 3 and {2,3} gives 2.
TEST_F(PipelineTest, ColourMapsGiveTwentyFourBitsThroughTheSystemTables) {
    cv::Mat ramp(4, 64, CV_8UC1);
    for (int x = 0; x < 256; ++x) ramp.at<uchar>(x / 64, x % 64) = static_cast<uchar>(x);
    const int h = Load(ramp);
    struct Case {
        std::vector<int> on;
        int table;
    };
    const Case cases[] = {{{WSM_ALGO_COLOUR_MAP_1}, 1},
                          {{WSM_ALGO_COLOUR_MAP_2}, 2},
                          {{WSM_ALGO_COLOUR_MAP_3}, 3},
                          {{WSM_ALGO_COLOUR_MAP_4}, 4},
                          {{WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1}, 1},
                          {{WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4}, 3},
                          {{WSM_ALGO_COLOUR_MAP_2, WSM_ALGO_COLOUR_MAP_3}, 2}};
    for (const Case& c : cases) {
        // All four maps are switched off before each case, so only the maps listed in the case are
        // on.
        for (int id : {WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2})
            ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, id, 0), 0);
        for (int id : c.on) ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, id, 1), 0);
        const cv::Mat out = Processed(h);
        // A one-channel picture comes back as 8-bit three-channel once a map is on.
        ASSERT_EQ(out.type(), CV_8UC3);
        const wessomar::ColourTable& table = *wessomar::SystemColourTable(c.table);
        for (int x = 0; x < 256; ++x) {
            const cv::Vec3b bgr = out.at<cv::Vec3b>(x / 64, x % 64);
            // Vec3b holds blue, green, red in that order, so the table's red is compared with the
            // third channel.
            ASSERT_EQ(bgr, cv::Vec3b(table[x].blue, table[x].green, table[x].red))
                << "table " << c.table << " at " << x;
        }
    }
}

// Pins sample entries of the four system tables as red, green, blue. For example, table 3 gives
// level 10 as (0,0,10) and level 200 as (184,184,200). Only numbers 1..4 name a table; 0 and 5
// give nullptr.
TEST(ColourTableTest, KnownEntries) {
    struct Case {
        int table, level, red, green, blue;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1},         {1, 64, 255, 0, 0},      {1, 65, 254, 4, 0},      {1, 128, 168, 255, 0},
        {1, 129, 165, 254, 4},   {1, 192, 0, 128, 255},   {1, 193, 4, 130, 255},   {1, 255, 252, 254, 255},
        {2, 0, 0, 0, 0},         {2, 40, 40, 20, 14},     {2, 64, 64, 32, 24},     {2, 127, 255, 120, 0},
        {2, 223, 255, 255, 124}, {2, 255, 255, 255, 252}, {3, 10, 0, 0, 10},       {3, 200, 184, 184, 200},
        {4, 0, 1, 1, 1},         {4, 1, 1, 2, 3},         {4, 2, 2, 3, 4},         {4, 64, 48, 65, 82},
        {4, 128, 109, 128, 148}, {4, 192, 176, 192, 208}, {4, 254, 254, 254, 254}, {4, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const wessomar::Rgb e = (*wessomar::SystemColourTable(c.table))[c.level];
        EXPECT_EQ((std::array<int, 3>{e.red, e.green, e.blue}), (std::array<int, 3>{c.red, c.green, c.blue}))
            << "table " << c.table << " level " << c.level;
    }
    EXPECT_EQ(wessomar::SystemColourTable(0), nullptr);
    EXPECT_EQ(wessomar::SystemColourTable(5), nullptr);
    // Table 4 is a smooth blue-grey ramp: green near the level, red below, blue above.
    const auto& t4 = *wessomar::SystemColourTable(4);
    // Runs from 3 to 253; the outermost entries 0, 1, 2, 254 and 255 are pinned exactly by the
    // cases above. Starting above 0 also keeps t4[i - 1] in range.
    for (int i = 3; i < 254; ++i) {
        EXPECT_LE(std::abs(t4[i].green - i), 2) << i;
        EXPECT_LE(t4[i].red, t4[i].green) << i;
        EXPECT_GE(t4[i].blue, t4[i].green) << i;
        EXPECT_GE(t4[i].green, t4[i - 1].green) << i;
    }
}

// Both handles load the same picture with the median filter and soften/sharpen 60; only one also
// has map 4. Each mapped pixel must equal table 4 looked up at the unmapped grey result in the
// same place, so the map acts on the already filtered levels.
TEST_F(PipelineTest, ColourMapComesAfterTheNeighbourhoodSteps) {
    const cv::Mat picture = Noise(20, 10, 1, 128, 100);
    const int plain = Load(picture);
    const int mapped = Load(picture);
    for (int h : {plain, mapped}) {
        ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 1), 0);
        Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, 60);
    }
    ASSERT_NE(ImageProcessor2DEnableAlgo(mapped, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, 1), 0);
    const cv::Mat grey = Processed(plain);
    const cv::Mat colour = Processed(mapped);
    ASSERT_EQ(colour.type(), CV_8UC3);
    const auto& table = *wessomar::SystemColourTable(4);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x) {
            const auto& e = table[grey.at<uchar>(y, x)];
            ASSERT_EQ(colour.at<cv::Vec3b>(y, x), cv::Vec3b(e.blue, e.green, e.red));
        }
}

TEST_F(PipelineTest, SaturationAndHue) {
    cv::Mat picture(2, 2, CV_8UC3);
    // The picture is given in blue, green, red order, so {0, 0, 200} has only the red channel set.
    picture.at<cv::Vec3b>(0, 0) = {0, 0, 200};  // red
    picture.at<cv::Vec3b>(0, 1) = {0, 200, 0};  // green
    picture.at<cv::Vec3b>(1, 0) = {200, 0, 0};  // blue
    picture.at<cv::Vec3b>(1, 1) = {60, 120, 180};
    const int h = Load(picture);

    // Saturation -100 must leave every pixel grey: the summed differences between neighbouring
    // channels may be at most 1, allowing one level of rounding.
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, -100);
    cv::Mat grey = Processed(h);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const cv::Vec3b p = grey.at<cv::Vec3b>(y, x);
            EXPECT_LE(std::abs(p[0] - p[1]) + std::abs(p[1] - p[2]), 1) << x << "," << y;
        }

    // Saturation is set back to 0, which the identity test shows changes nothing, so the hue check
    // sees hue alone.
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, 0);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 120);  // red turns towards green, green towards blue
    const cv::Mat turned = Processed(h);
    const cv::Vec3b fromRed = turned.at<cv::Vec3b>(0, 0);
    const cv::Vec3b fromGreen = turned.at<cv::Vec3b>(0, 1);
    // Index 1 is green and index 0 is blue: the red pixel must now be mostly green, and the green
    // pixel mostly blue.
    EXPECT_GT(fromRed[1], fromRed[2]);
    EXPECT_GT(fromRed[1], fromRed[0]);
    EXPECT_GT(fromGreen[0], fromGreen[1]);
    EXPECT_GT(fromGreen[0], fromGreen[2]);

    // Hue returns to 0 so that only saturation acts on the next result.
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 0);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, 100);  // more colour: the spread between channels grows
    const cv::Vec3b vivid = Processed(h).at<cv::Vec3b>(1, 1);
    // Pixel (1,1) starts at blue 60 and red 180, a gap of 120, and the gap must end up wider.
    EXPECT_GT(vivid[2] - vivid[0], 180 - 60);
}

// On 40x30 noise of 98..158, smoothers must bring the standard deviation below 90% of the input's,
// and sharpeners must raise it above 110%. Each case gets a fresh handle, so no setting carries
// over from the one before.
TEST_F(PipelineTest, FiltersChangeTheSpreadTheWayTheirNamesSay) {
    struct Case {
        int step, id, value;
        bool smoother;  // the spread of noise drops (else it grows)
    };
    const Case cases[] = {
        {WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_WEAK, 0, true},
        {WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM, 0, true},
        {WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_STRONG, 0, true},
        {WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_WEAK, 0, false},
        {WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM, 0, false},
        {WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_STRONG, 0, false},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, -128, true},
        {WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, 100, false},
        {WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 0, true},
    };
    for (bool colour : {false, true}) {
        const cv::Mat picture = Noise(40, 30, colour ? 3 : 1, 128, 30);
        for (const Case& c : cases) {
            const int h = Load(picture);
            ASSERT_NE(ImageProcessor2DEnableAlgo(h, c.step, c.id, 1), 0);
            // A value of 0 in the table means enable only; those filters are switched on without a
            // parameter call.
            if (c.value != 0) {
                ASSERT_NE(ImageProcessor2DSetAlgoParameter(h, c.step, c.id, c.value), 0);
            }
            const cv::Mat out = Processed(h);
            // Every filter must keep the picture's size and its channel type.
            ASSERT_EQ(out.size(), picture.size());
            ASSERT_EQ(out.type(), picture.type());
            if (c.smoother) {
                EXPECT_LT(Spread(out), Spread(picture) * 0.9) << c.id << " colour " << colour;
            } else {
                EXPECT_GT(Spread(out), Spread(picture) * 1.1) << c.id << " colour " << colour;
            }
        }
    }
}

// Noise of 110..130, blurred with sigma 3, gives a low-contrast picture. Auto levels and both
// local-contrast filters must each raise its spread by more than 30%.
TEST_F(PipelineTest, LocalContrastAndAutoLevelsWidenALowContrastPicture) {
    for (bool colour : {false, true}) {
        cv::Mat picture = Noise(64, 64, colour ? 3 : 1, 120, 10);
        // The blur runs in place, and cv::Size() lets OpenCV derive the kernel size from the
        // sigma.
        cv::GaussianBlur(picture, picture, cv::Size(), 3.0);
        for (auto [step, id] : {std::pair{WSM_STEP_LEVELS, WSM_ALGO_AUTO_LEVELS},
                                {WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_1},
                                {WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_4}}) {
            const int h = Load(picture);
            ASSERT_NE(ImageProcessor2DEnableAlgo(h, step, id, 1), 0);
            EXPECT_GT(Spread(Processed(h)), Spread(picture) * 1.3) << id << " colour " << colour;
        }
    }
    // The 51 pixels run from 100 to 150. Auto levels must stretch exactly that range to the full
    // 0..255.
    cv::Mat ramp(1, 51, CV_8UC1);
    for (int x = 0; x <= 50; ++x) ramp.at<uchar>(0, x) = static_cast<uchar>(100 + x);
    const int h = Load(ramp);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_LEVELS, WSM_ALGO_AUTO_LEVELS, 1), 0);
    double low = 0, high = 0;
    cv::minMaxLoc(Processed(h), &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

// A constant picture of 200 has no relief, so every pixel must come out equal.
TEST_F(PipelineTest, EmbossMixesARelief) {
    const cv::Mat flat(8, 8, CV_8UC1, cv::Scalar(200));
    const int h = Load(flat);
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_EMBOSS, 10);  // relief only: a flat picture has none, so mid grey
    EXPECT_TRUE(SamePixels(Processed(h), cv::Mat(8, 8, CV_8UC1, cv::Scalar(128))));
    Set(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_EMBOSS, 5);
    // 164 is the mean of 200 and 128, an even mix of the picture and its relief.
    EXPECT_TRUE(SamePixels(Processed(h), cv::Mat(8, 8, CV_8UC1, cv::Scalar(164))));
}

// Switching from smoothing to sharpening must change the output, so a result kept from the earlier
// settings is not handed back.
TEST_F(PipelineTest, KeptIntermediatesFollowTheSettings) {
    const cv::Mat picture = Noise(32, 32, 1, 128, 60);
    const int h = Load(picture);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM, 1), 0);
    const cv::Mat smooth = Processed(h);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM, 0), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM, 1), 0);
    const cv::Mat sharp = Processed(h);
    EXPECT_FALSE(SamePixels(smooth, sharp));
    // After purging the kept buffers, recomputing must give the same sharpened pixels.
    ASSERT_NE(ImageProcessor2DPurgeBuffers(h), 0);
    EXPECT_TRUE(SamePixels(Processed(h), sharp));
    // Purging from step 2 is accepted; step 5 is refused with 0.
    ASSERT_NE(ImageProcessor2DPurgeBuffersFromStep(h, 2), 0);
    EXPECT_EQ(ImageProcessor2DPurgeBuffersFromStep(h, 5), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM, 0), 0);
    // With every filter off again, the output is the loaded picture.
    EXPECT_TRUE(SamePixels(Processed(h), picture));
}

// 16-bit stored values with a display table, as the DICOM decoder hands them over.
TEST(SixteenBitTest, DisplayTableThenToneCurveOnEveryPath) {
    // 3 x 1365 = 4095 pixels hold each stored value 0..4094 once.
    cv::Mat stored(3, 1365, CV_16UC1);
    for (int i = 0; i < stored.rows * stored.cols; ++i) stored.at<uint16_t>(i / 1365, i % 1365) = uint16_t(i);
    std::vector<unsigned char> display(65536);
    // Stored values up to 4095 are shifted right by 4 to fit 0..255, and larger values count as
    // 4095. For example, stored value 1000 gives display level 62.
    for (int v = 0; v < 65536; ++v) display[v] = static_cast<unsigned char>(std::min(v, 4095) >> 4);

    wessomar::Processor processor;
    // Adopt hands a decoded monochrome frame straight to a Processor, without going through the C
    // handle functions.
    ASSERT_TRUE(processor.Adopt(MonochromeImage(stored, display)));
    // FindPresent returns the entry for a step and algorithm, or null when the processor has none.
    const auto* brightness = processor.FindPresent(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS);
    ASSERT_NE(brightness, nullptr);
    ASSERT_TRUE(processor.SetParameter(*brightness, 30));
    processor.Enable(*brightness, true);
    const auto curve = ToneCurve(30, 0, 0, false);

    // The expected pixels go through the display table first and the tone curve second, one pixel
    // at a time.
    cv::Mat expected(stored.size(), CV_8UC1);
    for (int i = 0; i < stored.rows * stored.cols; ++i)
        expected.at<uchar>(i / 1365, i % 1365) = curve[display[stored.at<uint16_t>(i / 1365, i % 1365)]];

    Bitmap fast(processor.ProcessedBitmap());
    ASSERT_TRUE(fast);
    // The result is an 8-bit bitmap, even though the stored values are 16-bit.
    EXPECT_EQ(fast->info.bmBitsPixel, 8);
    EXPECT_TRUE(SamePixels(PictureOf(fast.get()), expected));
    // A quarter turn and back by three more: the slower path gives the same pixels.
    processor.Enable(*processor.FindPresent(WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90), true);
    processor.Enable(*processor.FindPresent(WSM_STEP_GEOMETRY, WSM_ALGO_FLIP), true);
    processor.Enable(*processor.FindPresent(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR), true);
    Bitmap turned(processor.ProcessedBitmap());
    ASSERT_TRUE(turned);
    cv::Mat back;
    // Turning the output a quarter clockwise and then mirroring it left to right (flip code 1)
    // must undo the three geometry steps exactly.
    cv::rotate(PictureOf(turned.get()), back, cv::ROTATE_90_CLOCKWISE);
    cv::flip(back, back, 1);
    EXPECT_TRUE(SamePixels(back, expected));
}

// Adopt must refuse a null frame, a 16-bit frame with a 256-entry table, an 8-bit frame with a
// 65536-entry table, float data, an empty Mat and a frame that is not monochrome. An 8-bit frame
// with a 256-entry table is accepted, so the table size must match the stored depth.
TEST(SixteenBitTest, FramesThatBreakTheDecodersContractAreRefused) {
    wessomar::Processor processor;
    std::vector<unsigned char> small(256), big(65536);
    EXPECT_FALSE(processor.Adopt(nullptr));
    EXPECT_FALSE(processor.Adopt(MonochromeImage(cv::Mat(2, 2, CV_16UC1, cv::Scalar(0)), small)));
    EXPECT_FALSE(processor.Adopt(MonochromeImage(cv::Mat(2, 2, CV_8UC1, cv::Scalar(0)), big)));
    EXPECT_FALSE(processor.Adopt(MonochromeImage(cv::Mat(2, 2, CV_32FC1, cv::Scalar(0)), small)));
    EXPECT_FALSE(processor.Adopt(MonochromeImage(cv::Mat(), small)));
    auto colour = MonochromeImage(cv::Mat(2, 2, CV_16UC3, cv::Scalar(0)), {});
    // Clearing the monochrome flag on the built frame makes it a colour frame.
    colour->monochrome = false;
    EXPECT_FALSE(processor.Adopt(std::move(colour)));
    // After all the refusals, none of the frames has been loaded.
    EXPECT_FALSE(processor.Loaded());
    EXPECT_TRUE(processor.Adopt(MonochromeImage(cv::Mat(2, 2, CV_8UC1, cv::Scalar(0)), small)));
}

}  // namespace
}  // namespace wessomar_test
