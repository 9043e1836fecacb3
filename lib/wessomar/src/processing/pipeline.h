// The processing steps as plain functions over OpenCV pictures: the tone
// curve, automatic levels, the filters, hue and saturation, and the
// conversion of a finished picture into a bitmap block. The geometry is
// applied as the pixels are made (processing/pipeline_placement.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "processing/colour_tables.h"
#include "wessomar/wessomar.h"

namespace wessomar {

using Lut8 = std::array<std::uint8_t, 256>;

// Mirror first (x -> W-1-x), then quarterTurns clockwise quarter turns.
struct Geometry {
    bool mirror = false;
    int quarterTurns = 0;  // 0..3
    bool Identity() const { return !mirror && quarterTurns == 0; }
};

// Everything that decides the processed picture, read from the enabled
// algorithms (a switched-off algorithm contributes its identity).
struct RenderSettings {
    Geometry geometry;
    bool autoLevels = false;
    std::vector<int> filters;  // enabled step-2 algorithms, in the library's order
    int brightness = 0;
    int contrast = 0;
    int gamma = 0;
    bool negative = false;
    const ColourTable* colourMap = nullptr;  // monochrome images only
    int softenSharpen = 0;
    int emboss = 0;
    int hue = 0;         // colour images only
    int saturation = 0;  // colour images only
    bool median = false;

    bool HasSpatialAdjustments() const { return softenSharpen != 0 || emboss != 0 || median; }
    bool HasHueSaturation() const { return hue != 0 || saturation != 0; }
};

// The grey-level mapping of brightness, contrast and gamma (each -128..127,
// clamped) followed by the negative: the same curve the histogram picture
// draws its bars with, so that picture and image agree. Identity at 0, 0, 0.
Lut8 ToneCurve(int brightness, int contrast, int gamma, bool negative);

// Stretches the levels so that the darkest and brightest half per cent of the
// counted values reach 0 and 255; the identity for a flat histogram.
Lut8 AutoLevelsCurve(const std::array<std::uint64_t, 256>& histogram);

// Step 2: applies the filters of the given algorithm ids in order to an 8-bit
// grey or B, G, R picture.
void ApplyFilters(cv::Mat& picture, const std::vector<int>& filters);

// Step 3's neighbourhood adjustments and step 4's median, in this order:
// soften (< 0) or sharpen (> 0), emboss, median.
void ApplySpatialAdjustments(cv::Mat& picture, const RenderSettings& settings);

// Hue rotation by degrees and saturation (-100 grey .. 100 doubled) as one
// colour matrix in 4096ths, rows giving red, green, blue from (red, green, blue).
std::array<int, 9> HueSaturationMatrix(int hueDegrees, int saturation);

// An 8-bit grey picture through a colour table into B, G, R.
cv::Mat MapThroughTable(const cv::Mat& grey, const ColourTable& table);

// A bitmap block of an 8-bit grey (8 bits per pixel) or B, G, R (24) picture.
WsmBitmapBlock* BitmapFromPicture(const cv::Mat& picture);

// Runs body(first, last) over row ranges of [0, rows), in parallel for big pictures.
template <class Body>
void ForRows(int rows, int columns, const Body& body);

}  // namespace wessomar

#include <opencv2/core/utility.hpp>

namespace wessomar {

template <class Body>
void ForRows(int rows, int columns, const Body& body) {
    const long long pixels = static_cast<long long>(rows) * columns;
    if (pixels < 256 * 1024) {
        body(0, rows);
        return;
    }
    cv::parallel_for_(
        cv::Range(0, rows), [&](const cv::Range& r) { body(r.start, r.end); },
        static_cast<double>(std::max(1, rows / 32)));
}

}  // namespace wessomar
