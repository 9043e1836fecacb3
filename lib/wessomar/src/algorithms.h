// The library's processing steps and algorithms: ids, ranges and which images
// they apply to. Every algorithm is the identity at its default value 0 and
// starts switched off.
#pragma once

#include <cstddef>
#include <span>

namespace wessomar {

// Algorithm ids, grouped by the step that runs them.
namespace algo {
// step 0: geometry (applied last, to the finished picture)
inline constexpr int kMirror = 10008;
inline constexpr int kFlip = 10009;      // a 180-degree turn
inline constexpr int kRotate90 = 10010;  // a quarter turn clockwise
// step 1
inline constexpr int kAutoLevels = 10001;
// step 2: filters at a few strengths
inline constexpr int kSmoothWeak = 20016;
inline constexpr int kSmoothMedium = 20017;
inline constexpr int kSmoothStrong = 20018;
inline constexpr int kSharpenWeak = 20001;
inline constexpr int kSharpenMedium = 20002;
inline constexpr int kSharpenStrong = 20003;
inline constexpr int kLocalContrast1 = 20028;
inline constexpr int kLocalContrast2 = 20029;
inline constexpr int kLocalContrast3 = 20030;
inline constexpr int kLocalContrast4 = 20031;
// step 3: adjustments
inline constexpr int kBrightness = 20045;
inline constexpr int kContrast = 20046;
inline constexpr int kGamma = 20047;
inline constexpr int kNegative = 20048;
inline constexpr int kColourMap3 = 20049;  // colour table 3
inline constexpr int kColourMap4 = 20050;  // colour table 4
inline constexpr int kColourMap1 = 20051;  // colour table 1
inline constexpr int kColourMap2 = 20052;  // colour table 2
inline constexpr int kSoftenSharpen = 10017;
inline constexpr int kEmboss = 10018;
inline constexpr int kHue = 10019;
inline constexpr int kSaturation = 10021;
// step 4
inline constexpr int kMedian = 10012;
}  // namespace algo

inline constexpr int kStepCount = 5;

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
