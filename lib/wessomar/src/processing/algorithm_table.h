// The table of the library's processing steps and algorithms: ids, ranges and
// which images they apply to. Every algorithm is the identity at its default
// value 0 and starts switched off. The algorithms themselves are in
// pipeline.h (tone curves, filters, hue and saturation, colour maps,
// geometry), gathered per rendering by the processor (processor.cpp).
#pragma once

#include <cstddef>
#include <span>

#include "wessomar/ids.h"

namespace wessomar {

// Algorithm ids (the public ids.h), grouped by the step that runs them.
namespace algo {
// step 0: geometry (applied last, to the finished picture)
inline constexpr int kMirror = WSM_ALGO_MIRROR;
inline constexpr int kFlip = WSM_ALGO_FLIP;           // a 180-degree turn
inline constexpr int kRotate90 = WSM_ALGO_ROTATE_90;  // a quarter turn clockwise
// step 1
inline constexpr int kAutoLevels = WSM_ALGO_AUTO_LEVELS;
// step 2: filters at a few strengths
inline constexpr int kSmoothWeak = WSM_ALGO_SMOOTH_WEAK;
inline constexpr int kSmoothMedium = WSM_ALGO_SMOOTH_MEDIUM;
inline constexpr int kSmoothStrong = WSM_ALGO_SMOOTH_STRONG;
inline constexpr int kSharpenWeak = WSM_ALGO_SHARPEN_WEAK;
inline constexpr int kSharpenMedium = WSM_ALGO_SHARPEN_MEDIUM;
inline constexpr int kSharpenStrong = WSM_ALGO_SHARPEN_STRONG;
inline constexpr int kLocalContrast1 = WSM_ALGO_LOCAL_CONTRAST_1;
inline constexpr int kLocalContrast2 = WSM_ALGO_LOCAL_CONTRAST_2;
inline constexpr int kLocalContrast3 = WSM_ALGO_LOCAL_CONTRAST_3;
inline constexpr int kLocalContrast4 = WSM_ALGO_LOCAL_CONTRAST_4;
// step 3: adjustments
inline constexpr int kBrightness = WSM_ALGO_BRIGHTNESS;
inline constexpr int kContrast = WSM_ALGO_CONTRAST;
inline constexpr int kGamma = WSM_ALGO_GAMMA;
inline constexpr int kNegative = WSM_ALGO_NEGATIVE;
inline constexpr int kColourMap3 = WSM_ALGO_COLOUR_MAP_3;  // colour table 3
inline constexpr int kColourMap4 = WSM_ALGO_COLOUR_MAP_4;  // colour table 4
inline constexpr int kColourMap1 = WSM_ALGO_COLOUR_MAP_1;  // colour table 1
inline constexpr int kColourMap2 = WSM_ALGO_COLOUR_MAP_2;  // colour table 2
inline constexpr int kSoftenSharpen = WSM_ALGO_SOFTEN_SHARPEN;
inline constexpr int kEmboss = WSM_ALGO_EMBOSS;
inline constexpr int kHue = WSM_ALGO_HUE;
inline constexpr int kSaturation = WSM_ALGO_SATURATION;
// step 4
inline constexpr int kMedian = WSM_ALGO_MEDIAN;
}  // namespace algo

// Steps.
inline constexpr int kStepGeometry = WSM_STEP_GEOMETRY;
inline constexpr int kStepLevels = WSM_STEP_LEVELS;
inline constexpr int kStepFilters = WSM_STEP_FILTERS;
inline constexpr int kStepAdjustments = WSM_STEP_ADJUSTMENTS;
inline constexpr int kStepMedian = WSM_STEP_MEDIAN;
inline constexpr int kStepCount = WSM_STEP_COUNT;

enum class AppliesTo { All, MonochromeOnly, ColourOnly };

struct AlgorithmInfo {
    int step;
    int id;
    int minimum;  // (0, 0) for on/off algorithms
    int maximum;
    AppliesTo appliesTo;
};

// Every algorithm in the order the library lists them within their step.
std::span<const AlgorithmInfo> AllAlgorithms();

// The position of (step, id) in AllAlgorithms(), or -1.
int AlgorithmIndex(int step, int id);

inline bool AppliesToImage(const AlgorithmInfo& info, bool monochrome) {
    return info.appliesTo == AppliesTo::All || (info.appliesTo == AppliesTo::MonochromeOnly) == monochrome;
}

inline bool HasRange(const AlgorithmInfo& info) { return info.minimum != 0 || info.maximum != 0; }

}  // namespace wessomar
