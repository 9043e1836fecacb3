// Mirror, 180-degree turn and quarter turn: all eight combinations on a small
// picture whose pixels all differ, for grey and colour images, checked against
// the mapping the annotations rely on.
#include <memory>
#include <tuple>

#include "api_fixtures.h"
#include "processing/processor.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

// Where (x, y) of a W x H picture lands: mirror first, then q clockwise quarter turns.
cv::Mat Expected(const cv::Mat& picture, bool mirror, int q) {
    const int w = picture.cols, h = picture.rows;
    const bool swapped = q % 2 == 1;
    cv::Mat out(swapped ? w : h, swapped ? h : w, picture.type());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int mx = mirror ? w - 1 - x : x;
            int nx = mx, ny = y;
            if (q == 1) {
                nx = h - 1 - y;
                ny = mx;
            }
            if (q == 2) {
                nx = w - 1 - mx;
                ny = h - 1 - y;
            }
            if (q == 3) {
                nx = y;
                ny = w - 1 - mx;
            }
            if (picture.channels() == 1)
                out.at<uchar>(ny, nx) = picture.at<uchar>(y, x);
            else
                out.at<cv::Vec3b>(ny, nx) = picture.at<cv::Vec3b>(y, x);
        }
    }
    return out;
}

class GeometryTest : public ::testing::TestWithParam<std::tuple<bool, bool, bool, bool>> {};

TEST_P(GeometryTest, EveryCombinationMovesEachPixelWhereExpected) {
    const auto [colour, mirror, flip, rotate] = GetParam();
    testsupport::TempDir dir;
    const cv::Mat picture = colour ? DistinctColour(3, 2) : DistinctGrey(3, 2);
    const std::string path = WritePng(dir, "distinct.png", picture);

    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, path.c_str()), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, mirror), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_FLIP, flip), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, rotate), 0);
    // A neighbourhood adjustment at its identity takes the slower rendering
    // path; both paths must place the pixels alike.
    for (bool slowPath : {false, true}) {
        ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 0), 0);
        ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_EMBOSS, slowPath ? 1 : 0), 0);
        Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(p));
        ASSERT_TRUE(bitmap);
        const int q = 2 * flip + rotate;
        EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), Expected(picture, mirror, q)))
            << "mirror " << mirror << " flip " << flip << " rotate " << rotate << " slow path " << slowPath;
    }
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, GeometryTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool()));

TEST(GeometryTest, QuarterTurnOfThreeByTwoIsTwoByThreeWithTheFirstColumnAsTopRow) {
    // Spelled out once, independent of the helper above: a quarter turn
    // clockwise puts the left column, read bottom to top, on the top row.
    testsupport::TempDir dir;
    const cv::Mat picture = (cv::Mat_<uchar>(2, 3) << 1, 2, 3, 4, 5, 6);
    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "six.png", picture).c_str()), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(p));
    ASSERT_TRUE(bitmap);
    const cv::Mat expected = (cv::Mat_<uchar>(3, 2) << 4, 1, 5, 2, 6, 3);
    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), expected));
}

// Pictures big enough to be placed in parallel, in bands of rows and tiles of
// columns that do not divide them evenly, and a smaller one placed on the
// calling thread: every combination equals the untransformed picture moved by
// the mapping above, straight from the per-pixel pass and after a
// neighbourhood step (median), as a bitmap and as the picture the local
// processors read.
TEST(GeometryTest, LargePicturesArePlacedAlikeOnEveryPath) {
    testsupport::TempDir dir;
    for (cv::Size size : {cv::Size(700, 413), cv::Size(1030, 300), cv::Size(4200, 70), cv::Size(257, 65)}) {
        for (bool colour : {false, true}) {
            cv::Mat picture(size, colour ? CV_8UC3 : CV_8UC1);
            cv::RNG(size.area()).fill(picture, cv::RNG::UNIFORM, 0, 256);
            ProcessorHandle p;
            ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "noise.png", picture).c_str()), 0);
            auto internal = std::make_shared<wessomar::Processor>();
            auto image = std::make_unique<wessomar::DecodedImage>();
            image->monochrome = !colour;
            image->frames.push_back(picture);
            if (!colour) image->displayLut = IdentityLut8();
            ASSERT_TRUE(internal->Adopt(std::move(image)));
            auto enable = [&](int step, int id, bool on) {
                ASSERT_NE(ImageProcessor2DEnableAlgo(p, step, id, on ? 1 : 0), 0);
                internal->Enable(*internal->FindPresent(step, id), on);
            };
            for (bool median : {false, true}) {
                for (int id : {WSM_ALGO_MIRROR, WSM_ALGO_FLIP, WSM_ALGO_ROTATE_90})
                    enable(WSM_STEP_GEOMETRY, id, false);
                enable(WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, median);
                Bitmap plainBitmap(ImageProcessor2DGetProcessedHBITMAP(p));
                ASSERT_TRUE(plainBitmap);
                const cv::Mat plain = PictureOf(plainBitmap.get());
                ASSERT_TRUE(SamePixels(internal->ProcessedPicture(), plain));
                for (int combination = 1; combination < 8; ++combination) {
                    const bool mirror = combination & 1, flip = combination & 2, rotate = combination & 4;
                    SCOPED_TRACE(testing::Message()
                                 << size.width << "x" << size.height << " colour " << colour << " median " << median
                                 << " mirror " << mirror << " flip " << flip << " rotate " << rotate);
                    enable(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, mirror);
                    enable(WSM_STEP_GEOMETRY, WSM_ALGO_FLIP, flip);
                    enable(WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, rotate);
                    const cv::Mat expected = Expected(plain, mirror, 2 * flip + rotate);
                    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(p));
                    ASSERT_TRUE(bitmap);
                    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), expected));
                    EXPECT_TRUE(SamePixels(internal->ProcessedPicture(), expected));
                }
            }
        }
    }
}

TEST(GeometryTest, OriginalBitmapIgnoresGeometry) {
    testsupport::TempDir dir;
    const cv::Mat picture = DistinctGrey(3, 2);
    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "g.png", picture).c_str()), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(p, WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, 1), 0);
    Bitmap bitmap(ImageProcessor2DGetOriginalHBITMAP(p));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), picture));
}

}  // namespace
}  // namespace wessomar_test
