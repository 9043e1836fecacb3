// Local processors: creation limits, parameters, the contrast window and the
// magnifier at a point of the processed picture.
#include "api_fixtures.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

class LocalTest : public ::testing::Test {
protected:
    // Each row holds the same 256 columns: x below 128 gives 100 + x % 10, cycling 100..109 (x =
    // 60 is 100, x = 127 is 107), and x from 128 on gives 200.
    void SetUp() override {
        // Left half 100..109 in columns, right half 200; 256 x 128.
        picture = cv::Mat(128, 256, CV_8UC1);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x)
                picture.at<uchar>(y, x) = static_cast<uchar>(x < 128 ? 100 + x % 10 : 200);
        // ASSERT inside SetUp stops the test before its body runs if the load fails.
        ASSERT_NE(ImageProcessor2DLoadImage(processor, WritePng(dir, "p.png", picture).c_str()), 0);
    }
    testsupport::TempDir dir;
    cv::Mat picture;
    ProcessorHandle processor;
};

TEST_F(LocalTest, CreationNeedsAProcessorAKnownKindAndSizesInRange) {
    const struct {
        int kind, width, height;
        bool ok;
    } cases[] = {{0, 64, 64, true},     {1, 1024, 1024, true}, {0, 63, 100, false},
                 {1, 100, 1025, false}, {2, 100, 100, false},  {-1, 100, 100, false}};
    for (const auto& c : cases) {
        const int local = LocalProcessor2DCreate(processor, c.kind, c.width, c.height);
        EXPECT_EQ(local != 0, c.ok) << c.kind << " " << c.width << "x" << c.height;
        // Destroy is called even when creation failed and local is 0.
        LocalProcessor2DDestroy(local);
    }
    // Handle 0 is no processor, so no local processor can be made on it.
    EXPECT_EQ(LocalProcessor2DCreate(0, 0, 100, 100), 0);
}

TEST_F(LocalTest, ParametersByKind) {
    const int window = LocalProcessor2DCreate(processor, 0, 400, 300);
    const int magnifier = LocalProcessor2DCreate(processor, 1, 500, 500);
    ASSERT_TRUE(window && magnifier);
    int count = 0, id = -1, value = 0, minimum = 0, maximum = 0;
    ASSERT_NE(LocalProcessor2DGetParameterCount(window, &count), 0);
    // The window has two parameters and the magnifier three; the magnifier's ids equal their
    // indices 0 to 2.
    EXPECT_EQ(count, 2);
    ASSERT_NE(LocalProcessor2DGetParameterCount(magnifier, &count), 0);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(LocalProcessor2DGetParameterId(magnifier, i, &id), 0);
        EXPECT_EQ(id, i);
    }
    EXPECT_EQ(LocalProcessor2DGetParameterId(window, 2, &id), 0);

    ASSERT_NE(LocalProcessor2DGetParameter(window, 1, &value), 0);
    // Parameter 1 of the window reads 300, the height it was created with.
    EXPECT_EQ(value, 300);
    ASSERT_NE(LocalProcessor2DGetParameterRange(window, 0, &minimum, &maximum), 0);
    EXPECT_EQ(minimum, 64);
    // Parameter 0's range of 64 to 1024 matches the size limits checked at creation.
    EXPECT_EQ(maximum, 1024);
    EXPECT_EQ(LocalProcessor2DGetParameterRange(window, 2, &minimum, &maximum), 0);
    ASSERT_NE(LocalProcessor2DGetParameterRange(magnifier, 2, &minimum, &maximum), 0);
    EXPECT_EQ(minimum, 100);
    // Magnifier parameter 2 runs from 100 to 800; the magnifier test sets it to 400 for fourfold
    // enlargement.
    EXPECT_EQ(maximum, 800);

    EXPECT_NE(LocalProcessor2DSetParameter(magnifier, 2, 150), 0);
    EXPECT_EQ(LocalProcessor2DSetParameter(magnifier, 2, 99), 0);
    EXPECT_EQ(LocalProcessor2DSetParameter(magnifier, 2, 801), 0);
    ASSERT_NE(LocalProcessor2DGetParameter(magnifier, 2, &value), 0);
    // The refused values 99 and 801 left the accepted 150 in place.
    EXPECT_EQ(value, 150);
    EXPECT_EQ(LocalProcessor2DSetParameter(window, 0, 1025), 0);
    EXPECT_NE(LocalProcessor2DSetParameter(window, 0, 64), 0);
    // Index 2 does not exist on a window, so setting it fails like an out-of-range value.
    EXPECT_EQ(LocalProcessor2DSetParameter(window, 2, 200), 0);
    EXPECT_EQ(LocalProcessor2DGetParameterCount(window, nullptr), 0);

    LocalProcessor2DDestroy(window);
    LocalProcessor2DDestroy(magnifier);
    // After Destroy the local handle is unknown: parameter reads fail and Execute answers null.
    EXPECT_EQ(LocalProcessor2DGetParameterCount(window, &count), 0);
    EXPECT_EQ(LocalProcessor2DExecute(window, 10, 10, nullptr, nullptr), nullptr);
}

TEST_F(LocalTest, ContrastWindowStretchesItsSquareAndLeavesOutsideBlack) {
    const int local = LocalProcessor2DCreate(processor, 0, 64, 64);
    ASSERT_NE(local, 0);
    int width = 0, height = 0;
    // Centred in the left half: levels 100..109 become 0..255.
    Bitmap inside(LocalProcessor2DExecute(local, 60, 64, &width, &height));
    ASSERT_TRUE(inside);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    // A grey picture gives an 8-bit bitmap; a colour picture gives 24 bits, as checked at 574.
    EXPECT_EQ(inside->info.bmBitsPixel, 8);
    const cv::Mat square = PictureOf(inside.get());
    double low = 0, high = 0;
    cv::minMaxLoc(square, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    // x = 60 is level 100 at the square's centre column 32.
    EXPECT_EQ(square.at<uchar>(32, 32), 0);

    // At the corner, three quarters of the square lie outside: black there.
    Bitmap corner(LocalProcessor2DExecute(local, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(corner);
    const cv::Mat c = PictureOf(corner.get());
    EXPECT_EQ(cv::countNonZero(c(cv::Rect(0, 0, 32, 64))), 0);
    EXPECT_EQ(cv::countNonZero(c(cv::Rect(0, 0, 64, 32))), 0);
    EXPECT_GT(cv::countNonZero(c(cv::Rect(32, 32, 32, 32))), 0);

    // Outside the picture: nothing.
    for (auto [x, y] : {std::pair{-1, 5}, {256, 5}, {5, 128}, {5, -1}}) {
        EXPECT_EQ(LocalProcessor2DExecute(local, x, y, &width, &height), nullptr) << x << "," << y;
    }
    LocalProcessor2DDestroy(local);
}

TEST_F(LocalTest, MagnifierEnlargesAroundThePointOfTheProcessedPicture) {
    const int local = LocalProcessor2DCreate(processor, 1, 128, 64);
    ASSERT_NE(local, 0);
    // 400 is fourfold: the 128 x 64 output is drawn from 32 x 16 source pixels.
    ASSERT_NE(LocalProcessor2DSetParameter(local, 2, 400), 0);
    // Around the edge between the halves: 32 x 16 source pixels become 128 x 64.
    int width = 0, height = 0;
    // Around (128, 64) the source spans x 112..143; output column 120 maps to x = 112 + 120 / 4 =
    // 142, which is 200; column 8 maps to x = 114, which is level 104.
    Bitmap bitmap(LocalProcessor2DExecute(local, 128, 64, &width, &height));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    const cv::Mat m = PictureOf(bitmap.get());
    EXPECT_EQ(m.at<uchar>(32, 120), 200);  // right of the edge
    EXPECT_LT(m.at<uchar>(32, 8), 110);    // left of it

    // It follows the processor's settings: a negative inverts what it shows,
    // and a quarter turn changes which picture coordinates are valid.
    ASSERT_NE(ImageProcessor2DEnableAlgo(processor, WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, 1), 0);
    Bitmap negative(LocalProcessor2DExecute(local, 128, 64, nullptr, nullptr));
    ASSERT_TRUE(negative);
    // With the negative switched on, level 200 shows as 255 - 200 = 55, so the magnifier reads the
    // processed picture, not the original.
    EXPECT_EQ(PictureOf(negative.get()).at<uchar>(32, 120), 55);
    ASSERT_NE(ImageProcessor2DEnableAlgo(processor, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
    // After the quarter turn the picture is 128 wide and 256 tall, so x = 200 is outside while
    // (10, 200) is inside.
    EXPECT_EQ(LocalProcessor2DExecute(local, 200, 10, nullptr, nullptr), nullptr);  // x beyond 128 columns
    Bitmap turned(LocalProcessor2DExecute(local, 10, 200, nullptr, nullptr));
    EXPECT_TRUE(turned);
    LocalProcessor2DDestroy(local);
}

TEST_F(LocalTest, ColourPicturesGiveColourSquaresAndAGoneProcessorGivesNothing) {
    const int colour = ImageProcessor2DCreate();
    ASSERT_NE(ImageProcessor2DLoadImage(colour, WritePng(dir, "c.png", DistinctColour(100, 80)).c_str()), 0);
    const int local = LocalProcessor2DCreate(colour, 1, 64, 64);
    ASSERT_NE(local, 0);
    Bitmap bitmap(LocalProcessor2DExecute(local, 50, 40, nullptr, nullptr));
    ASSERT_TRUE(bitmap);
    // The magnifier on a colour picture answers a 24-bit bitmap.
    EXPECT_EQ(bitmap->info.bmBitsPixel, 24);
    ImageProcessor2DDestroy(colour);
    // Once its processor is destroyed, the local processor still exists but Execute answers null.
    EXPECT_EQ(LocalProcessor2DExecute(local, 50, 40, nullptr, nullptr), nullptr);
    LocalProcessor2DDestroy(local);
}

}  // namespace
}  // namespace wessomar_test
