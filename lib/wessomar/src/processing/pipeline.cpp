/*
 * Implements the picture-processing steps as free functions that the renderer chains together. The
 * grey-level curves (tone and automatic levels) are built as 256-entry tables. The step-2 filters
 * are dispatched by algorithm id, and the step-3 neighbourhood adjustments follow them. A
 * fixed-point hue and saturation matrix and two conversions (grey through a colour table, picture
 * into a bitmap block) complete the set. The functions share no state: filters and adjustments
 * work in place on an 8-bit grey or B, G, R cv::Mat, and both conversions split their rows through
 * ForRows so large pictures run in parallel.
 */
#include "processing/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "processing/algorithm_table.h"
#include "processing/bitmap.h"

namespace wessomar {

namespace {

int RoundDown(double value) { return static_cast<int>(value); }  // the integer part, as the curve's definition says

}  // namespace

Lut8 ToneCurve(int brightness, int contrast, int gamma, bool negative) {
    const double c = std::clamp(brightness, -128, 127);
    const double d = std::clamp(contrast, -128, 127);
    const double g = std::clamp(gamma, -128, 127);
    // Contrast sets the slope: 128/(128-d) when positive (127 gives 128, nearly a step) and
    // (d+128)/128 when negative (-128 gives 0, a flat curve). The offset holds input 127-c at
    // output 127, so brightness slides the curve along the input axis. At 0, 0 the slope is 1 and
    // the offset 0.
    const double slope = d >= 0 ? 128.0 / (128.0 - d) : (d + 128.0) / 128.0;
    const double offset = 127.0 - (127.0 - c) * slope;

    // The gamma curve is a hyperbola through (0, 0) and (255, 255).
    double f = 0.0, a = 0.0, b = 0.0;
    // Positive gamma puts the asymptote below 0 and darkens: g = 64 gives f = -32, a = -32, b =
    // 287, k = 9184, so level 127 becomes 9184/160 - 32 = 25.4, then 25. Negative gamma mirrors
    // this: g = -64 takes 127 to 229.
    if (g > 0) {
        f = (128.0 - g) * (128.0 - g) / (2.0 * (128.0 - g) - 256.0);
        a = f;
        b = 255.0 - f;
    } else if (g < 0) {
        f = (g + 128.0) * (g + 128.0) / (2.0 * (g + 128.0) - 256.0);
        b = f;
        a = 255.0 - f;
    }
    const double k = (f - 255.0) * f;

    Lut8 lut{};
    for (int i = 0; i < 256; ++i) {
        // Example: contrast 64 gives slope 2 and offset -127, so input 100 becomes 73.5, truncated
        // to 73.
        int m = std::clamp(RoundDown(i * slope + offset + 0.5), 0, 255);
        if (g != 0) {
            // At g = -128 the values f, k and b are all 0, so input 0 would divide 0 by 0; the
            // curve is taken as all white instead.
            m = g == -128 ? 255 : std::clamp(RoundDown(k / (b - m) + a + 0.5), 0, 255);
        }
        if (negative) m = 255 - m;
        lut[i] = static_cast<std::uint8_t>(m);
    }
    return lut;
}

Lut8 AutoLevelsCurve(const std::array<std::uint64_t, 256>& histogram) {
    Lut8 lut{};
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(i);
    std::uint64_t total = 0;
    for (auto count : histogram) total += count;
    if (total == 0) return lut;
    // For 10000 counts the clip is 50. Below 200 counts it is 0, and the ends become the first and
    // last occupied levels.
    const std::uint64_t clip = total / 200;  // half a per cent at each end

    int low = 0;
    // low is the first level at which the running count from the dark end passes the clip, 255 at
    // most; high is found the same way from the bright end, 0 at least.
    for (std::uint64_t below = 0; low < 255; ++low) {
        below += histogram[low];
        if (below > clip) break;
    }
    int high = 255;
    for (std::uint64_t above = 0; high > 0; --high) {
        above += histogram[high];
        if (above > clip) break;
    }
    // When the ends meet or cross, as with a single occupied level, the stretch would divide by
    // zero or invert, so the identity is kept.
    if (high <= low) return lut;
    for (int i = 0; i < 256; ++i) {
        // low maps to 0 and high to 255, and levels outside are clamped. Example: low 20 and high
        // 220 send 120 to 127.5, rounded to 128.
        const double v = (i - low) * 255.0 / (high - low);
        lut[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
    }
    return lut;
}

namespace {

// Adds amount times the difference from a Gaussian blur (picture·(1+amount) − blurred·amount),
// saturated to the 8-bit range; the kernel size comes from sigma.
void UnsharpMask(cv::Mat& picture, double sigma, double amount) {
    cv::Mat blurred;
    cv::GaussianBlur(picture, blurred, cv::Size(), sigma);
    cv::addWeighted(picture, 1.0 + amount, blurred, -amount, 0.0, picture);
}

// Tiles of at least this edge, and at most this many along a side. The clip
// limit counts in multiples of a tile's mean bin (pixels / 256) and is cut
// down to whole pixels, so tiles of a few dozen pixels would bring every
// strength down to the same limit of one: small pictures get fewer, larger
// tiles instead.
constexpr int kMinimumTileEdge = 32;
constexpr int kMaximumTilesPerSide = 8;

// Example: 200 x 100 gives a 6 x 3 grid. A side under 64 pixels gets one tile, and a side of 256
// or more gets the cap of 8.
cv::Size LocalContrastGrid(const cv::Mat& picture) {
    auto tiles = [](int length) {
        return std::clamp(length / kMinimumTileEdge, 1, kMaximumTilesPerSide);
    };
    return cv::Size(tiles(picture.cols), tiles(picture.rows));
}

void LocalContrast(cv::Mat& picture, double clipLimit) {
    auto clahe = cv::createCLAHE(clipLimit, LocalContrastGrid(picture));
    // A grey picture is equalised in place; any other picture is taken as B, G, R.
    if (picture.channels() == 1) {
        clahe->apply(picture, picture);
        return;
    }
    // Colour: equalise the lightness only, so hues stay.
    cv::Mat lab;
    cv::cvtColor(picture, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    clahe->apply(planes[0], planes[0]);
    cv::merge(planes, lab);
    cv::cvtColor(lab, picture, cv::COLOR_Lab2BGR);
}

}  // namespace

// Each id acts, in list order, on the previous step's result, so a repeated id applies twice; ids
// without a case here are skipped.
void ApplyFilters(cv::Mat& picture, const std::vector<int>& filters) {
    for (int id : filters) {
        switch (id) {
            case algo::kSmoothWeak:
                cv::GaussianBlur(picture, picture, cv::Size(), 0.7);
                break;
            case algo::kSmoothMedium:
                cv::GaussianBlur(picture, picture, cv::Size(), 1.2);
                break;
            case algo::kSmoothStrong:
                cv::GaussianBlur(picture, picture, cv::Size(), 2.0);
                break;
            case algo::kSharpenWeak:
                UnsharpMask(picture, 1.0, 0.5);
                break;
            case algo::kSharpenMedium:
                UnsharpMask(picture, 1.0, 1.0);
                break;
            case algo::kSharpenStrong:
                UnsharpMask(picture, 1.0, 2.0);
                break;
            case algo::kLocalContrast1:
                LocalContrast(picture, 1.5);
                break;
            case algo::kLocalContrast2:
                LocalContrast(picture, 2.0);
                break;
            case algo::kLocalContrast3:
                LocalContrast(picture, 3.0);
                break;
            case algo::kLocalContrast4:
                LocalContrast(picture, 4.5);
                break;
            default:
                break;
        }
    }
}

void ApplySpatialAdjustments(cv::Mat& picture, const RenderSettings& settings) {
    if (settings.softenSharpen < 0) {
        // -128 is a full blur; values in between blend towards it.
        cv::Mat blurred;
        cv::GaussianBlur(picture, blurred, cv::Size(), 1.2);
        // softenSharpen -64 gives w = 0.5, an equal mix of picture and blur; values below -128 act
        // as -128.
        const double w = std::max(settings.softenSharpen, -128) / -128.0;
        cv::addWeighted(picture, 1.0 - w, blurred, w, 0.0, picture);
    } else if (settings.softenSharpen > 0) {
        // The unsharp amount grows linearly to 2.0 at 127, the same as the strong sharpen filter.
        UnsharpMask(picture, 1.0, 2.0 * std::min(settings.softenSharpen, 127) / 127.0);
    }
    if (settings.emboss > 0) {
        // A relief lit from the upper left, mixed in by strength (10 = relief only).
        const float kernel[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
        cv::Mat relief;
        // The relief is kept in 16 bits so its negative values survive. Each value is the
        // neighbours below and to the right minus those above and to the left, which is 0 in flat
        // areas.
        cv::filter2D(picture, relief, CV_16S, cv::Mat(3, 3, CV_32F, const_cast<float*>(kernel)));
        const double w = std::min(settings.emboss, 10) / 10.0;
        cv::Mat original;
        picture.convertTo(original, CV_16S);
        cv::Mat mixed;
        // The 128·w offset lifts flat areas to mid-grey at full strength. Example: emboss 5 gives
        // half the original plus half the relief plus 64, and convertTo saturates the result to
        // 0..255.
        cv::addWeighted(original, 1.0 - w, relief, w, 128.0 * w, mixed, CV_16S);
        mixed.convertTo(picture, CV_8U);
    }
    if (settings.median) cv::medianBlur(picture, picture, 3);
}

std::array<int, 9> HueSaturationMatrix(int hueDegrees, int saturation) {
    // Rotation about the grey axis keeping luminance (weights 0.213, 0.715, 0.072).
    const double angle = std::clamp(hueDegrees, -180, 180) * CV_PI / 180.0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double hue[9] = {
        0.213 + cs * 0.787 - sn * 0.213, 0.715 - cs * 0.715 - sn * 0.715, 0.072 - cs * 0.072 + sn * 0.928,
        0.213 - cs * 0.213 + sn * 0.143, 0.715 + cs * 0.285 + sn * 0.140, 0.072 - cs * 0.072 - sn * 0.283,
        0.213 - cs * 0.213 - sn * 0.787, 0.715 - cs * 0.715 + sn * 0.715, 0.072 + cs * 0.928 + sn * 0.072,
    };
    // s runs from 0 (every row becomes the luminance weights, so the picture turns grey) through 1
    // (no change) to 2.
    const double s = 1.0 + std::clamp(saturation, -100, 100) / 100.0;
    const double sat[9] = {
        0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0.213 - 0.213 * s, 0.715 + 0.285 * s,
        0.072 - 0.072 * s, 0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s,
    };
    // Both matrices have rows summing to 1, so greys stay grey. Their product, saturation after
    // hue, is scaled to 4096ths: hue 0 with saturation 0 gives 4096 on the diagonal and 0
    // elsewhere.
    std::array<int, 9> m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double v = 0.0;
            for (int k = 0; k < 3; ++k) v += sat[r * 3 + k] * hue[k * 3 + c];
            m[r * 3 + c] = static_cast<int>(std::lround(v * 4096.0));
        }
    }
    return m;
}

cv::Mat MapThroughTable(const cv::Mat& grey, const ColourTable& table) {
    cv::Mat out(grey.rows, grey.cols, CV_8UC3);
    ForRows(grey.rows, grey.cols, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* src = grey.ptr<std::uint8_t>(y);
            std::uint8_t* dst = out.ptr<std::uint8_t>(y);
            for (int x = 0; x < grey.cols; ++x, dst += 3) {
                // The table is indexed by grey level, and each entry is written blue, green, red
                // in OpenCV's byte order.
                const Rgb& c = table[src[x]];
                dst[0] = c.blue;
                dst[1] = c.green;
                dst[2] = c.red;
            }
        }
    });
    return out;
}

WsmBitmapBlock* BitmapFromPicture(const cv::Mat& picture) {
    // Only 8-bit grey or three-channel pictures map onto a bitmap depth here; anything else, or a
    // failed allocation, gives nullptr.
    if (picture.empty() || picture.depth() != CV_8U || (picture.channels() != 1 && picture.channels() != 3)) {
        return nullptr;
    }
    WsmBitmapBlock* block = AllocateBitmap(picture.cols, picture.rows, picture.channels() * 8);
    if (block == nullptr) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.cols) * picture.channels();
    ForRows(picture.rows, picture.cols, [&](int first, int last) {
        // Each row goes to PictureRow's address, so the Mat's row step and the block's need not
        // match; only the pixel bytes are copied.
        for (int y = first; y < last; ++y) std::memcpy(PictureRow(block, y), picture.ptr(y), rowBytes);
    });
    return block;
}

}  // namespace wessomar
