/*
 * Keeps every algorithm in one constant array of (step, id, range, image kind) entries.
 * AllAlgorithms hands out a read-only view of that array and AlgorithmIndex finds a position in
 * the same array, so an index from one matches the other. Within a step, the entries appear in the
 * order callers list them.
 */
#include "processing/algorithm_table.h"

#include <array>

namespace wessomar {

namespace {

constexpr AppliesTo kAll = AppliesTo::All;
constexpr AppliesTo kMono = AppliesTo::MonochromeOnly;
constexpr AppliesTo kColour = AppliesTo::ColourOnly;

// An entry with minimum and maximum both 0 is an on/off switch (HasRange is false). The colour
// maps apply only to grey pictures; hue and saturation apply only to colour ones.
constexpr std::array kAlgorithms{
    AlgorithmInfo{0, algo::kMirror, 0, 0, kAll},
    AlgorithmInfo{0, algo::kFlip, 0, 0, kAll},
    AlgorithmInfo{0, algo::kRotate90, 0, 0, kAll},
    AlgorithmInfo{1, algo::kAutoLevels, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSmoothWeak, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSmoothMedium, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSmoothStrong, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSharpenWeak, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSharpenMedium, 0, 0, kAll},
    AlgorithmInfo{2, algo::kSharpenStrong, 0, 0, kAll},
    AlgorithmInfo{2, algo::kLocalContrast1, 0, 0, kAll},
    AlgorithmInfo{2, algo::kLocalContrast2, 0, 0, kAll},
    AlgorithmInfo{2, algo::kLocalContrast3, 0, 0, kAll},
    AlgorithmInfo{2, algo::kLocalContrast4, 0, 0, kAll},
    AlgorithmInfo{3, algo::kBrightness, -128, 127, kAll},
    AlgorithmInfo{3, algo::kContrast, -128, 127, kAll},
    AlgorithmInfo{3, algo::kGamma, -128, 127, kAll},
    AlgorithmInfo{3, algo::kNegative, 0, 0, kAll},
    AlgorithmInfo{3, algo::kColourMap3, 0, 0, kMono},
    AlgorithmInfo{3, algo::kColourMap4, 0, 0, kMono},
    AlgorithmInfo{3, algo::kColourMap1, 0, 0, kMono},
    AlgorithmInfo{3, algo::kColourMap2, 0, 0, kMono},
    AlgorithmInfo{3, algo::kSoftenSharpen, -128, 127, kAll},
    AlgorithmInfo{3, algo::kEmboss, 0, 10, kAll},
    AlgorithmInfo{3, algo::kHue, -180, 180, kColour},
    AlgorithmInfo{3, algo::kSaturation, -100, 100, kColour},
    AlgorithmInfo{4, algo::kMedian, 0, 0, kAll},
};

}  // namespace

// The array has static storage, so the span stays valid for the process's life.
std::span<const AlgorithmInfo> AllAlgorithms() { return kAlgorithms; }

// A linear search in which both step and id must match, so an id asked for under another step
// gives -1; for example, (3, algo::kBrightness) returns 14.
int AlgorithmIndex(int step, int id) {
    for (std::size_t i = 0; i < kAlgorithms.size(); ++i) {
        if (kAlgorithms[i].step == step && kAlgorithms[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace wessomar
