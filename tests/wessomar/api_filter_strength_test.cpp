// The filters' strengths: within each family (smoothing, sharpening, local
// contrast) every stronger algorithm does more than the one before it, by the
// measure that fits the family, on a small and a large picture, grey and colour.
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api_fixtures.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

// A textured picture: uniform noise around mean, softened by blur (0: none).
cv::Mat Texture(cv::Size size, int channels, int mean, int spread, double blur) {
    cv::Mat m(size, CV_8UC(channels));
    cv::RNG rng(4711);
    rng.fill(m, cv::RNG::UNIFORM, mean - spread, mean + spread + 1);
    if (blur > 0) cv::GaussianBlur(m, m, cv::Size(), blur);
    return m;
}

cv::Mat Grey(const cv::Mat& m) {
    if (m.channels() == 1) return m;
    cv::Mat grey;
    cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Smoothing: the spread of the levels (standard deviation); it falls.
double Spread(const cv::Mat& m) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(m.reshape(1), mean, deviation);
    return deviation[0];
}

// Sharpening: the edge energy, the mean squared gradient of the grey picture; it rises.
double EdgeEnergy(const cv::Mat& m) {
    cv::Mat dx, dy;
    cv::Sobel(Grey(m), dx, CV_32F, 1, 0);
    cv::Sobel(Grey(m), dy, CV_32F, 0, 1);
    return cv::mean(dx.mul(dx) + dy.mul(dy))[0];
}

// Local contrast: the mean standard deviation of the grey picture in 9 x 9 windows; it rises.
double LocalContrast(const cv::Mat& m) {
    cv::Mat grey, mean, meanOfSquares;
    Grey(m).convertTo(grey, CV_32F);
    cv::boxFilter(grey, mean, CV_32F, cv::Size(9, 9));
    cv::boxFilter(grey.mul(grey), meanOfSquares, CV_32F, cv::Size(9, 9));
    cv::Mat variance = cv::max(meanOfSquares - mean.mul(mean), 0.0);
    cv::sqrt(variance, variance);
    return cv::mean(variance)[0];
}

struct Family {
    const char* name;
    std::vector<int> ids;  // weakest first
    double (*measure)(const cv::Mat&);
    bool rises;  // the measure grows with the strength (else it falls)
    int mean, spread;
    double blur;
};

class FilterStrengthTest : public ::testing::TestWithParam<Family> {
protected:
    cv::Mat Filtered(const cv::Mat& picture, int id) {
        const std::string path = WritePng(dir_, "picture.png", picture);
        ProcessorHandle h;
        EXPECT_NE(ImageProcessor2DLoadImage(h, path.c_str()), 0);
        EXPECT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, id, 1), 0) << id;
        Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(h));
        EXPECT_TRUE(bitmap) << id;
        return bitmap ? PictureOf(bitmap.get()) : cv::Mat();
    }
    testsupport::TempDir dir_;
};

TEST_P(FilterStrengthTest, EachStrongerAlgorithmDoesMore) {
    const Family& family = GetParam();
    for (cv::Size size : {cv::Size(64, 48), cv::Size(1024, 768)}) {
        for (int channels : {1, 3}) {
            SCOPED_TRACE(testing::Message()
                         << family.name << " " << size.width << "x" << size.height << " channels " << channels);
            const cv::Mat picture = Texture(size, channels, family.mean, family.spread, family.blur);
            double previous = family.measure(picture);
            for (int id : family.ids) {
                const cv::Mat out = Filtered(picture, id);
                ASSERT_EQ(out.size(), picture.size()) << id;
                const double value = family.measure(out);
                if (family.rises) {
                    EXPECT_GT(value, previous * 1.05) << id;
                } else {
                    EXPECT_LT(value, previous * 0.95) << id;
                }
                previous = value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FilterStrengthTest,
                         ::testing::Values(
                             // Noise is smoothed away: its spread falls.
                             Family{"smooth",
                                    {WSM_ALGO_SMOOTH_WEAK, WSM_ALGO_SMOOTH_MEDIUM, WSM_ALGO_SMOOTH_STRONG},
                                    Spread,
                                    false,
                                    128,
                                    60,
                                    0.0},
                             // Softly blurred texture gets its edges back: the edge energy rises.
                             Family{"sharpen",
                                    {WSM_ALGO_SHARPEN_WEAK, WSM_ALGO_SHARPEN_MEDIUM, WSM_ALGO_SHARPEN_STRONG},
                                    EdgeEnergy,
                                    true,
                                    128,
                                    40,
                                    1.5},
                             // A dull, low-contrast texture is opened up locally.
                             Family{"local contrast",
                                    {WSM_ALGO_LOCAL_CONTRAST_1, WSM_ALGO_LOCAL_CONTRAST_2, WSM_ALGO_LOCAL_CONTRAST_3,
                                     WSM_ALGO_LOCAL_CONTRAST_4},
                                    LocalContrast,
                                    true,
                                    120,
                                    10,
                                    3.0}),
                         [](const testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace wessomar_test
