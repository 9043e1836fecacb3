#pragma once
// The processing library's step, algorithm and value ids that the layers
// above the binding name: the image document and the windows. The library
// defines them in its own header, which only this folder sees;
// library_ids.cpp checks every name here against that header at compile
// time, so a renumbering in the library stops the build instead of silently
// addressing another algorithm or value. Nothing outside the library and
// this header writes these ids as numbers.

namespace proc2d::ids {

// Processing steps.
inline constexpr int kStepGeometry = 0;
inline constexpr int kStepAdjustments = 3;
inline constexpr int kStepMedian = 4;

// Algorithms of the geometry step: applied to the finished picture.
inline constexpr int kMirror = 10008;
inline constexpr int kFlip = 10009;      // a half turn
inline constexpr int kRotate90 = 10010;  // a quarter turn clockwise

// Algorithms of the adjustment step.
inline constexpr int kBrightness = 20045;
inline constexpr int kContrast = 20046;
inline constexpr int kGamma = 20047;
inline constexpr int kNegative = 20048;
// The colour maps, present exactly for a monochrome image; 1 and 2, 3 and 4
// are mutually exclusive pairs.
inline constexpr int kColorMap1 = 20051;
inline constexpr int kColorMap2 = 20052;
inline constexpr int kColorMap3 = 20049;
inline constexpr int kColorMap4 = 20050;
inline constexpr int kSoftenSharpen = 10017;
inline constexpr int kEmboss = 10018;
inline constexpr int kHue = 10019;         // colour images only
inline constexpr int kSaturation = 10021;  // colour images only

// The algorithm of the median step.
inline constexpr int kMedian = 10012;

constexpr bool IsColorMap(int algorithm) {
    return algorithm == kColorMap1 || algorithm == kColorMap2 || algorithm == kColorMap3 || algorithm == kColorMap4;
}

// Integer values.
inline constexpr int kIntegerHasOrientation = 0;    // 1 when the orientation text is not empty
inline constexpr int kIntegerOrientationForm = 26;  // 195 or 196: the orientation text is shown whole
inline constexpr int kIntegerField = 27;            // the field of the image, for its field label
inline constexpr int kIntegerDefaultWindow = 38;    // 'X' or 'Y': the maker's default window

// Float values: millimetres between columns and between rows.
inline constexpr int kFloatSpacingX = 9;
inline constexpr int kFloatSpacingY = 10;

// String values.
inline constexpr int kStringOrientation = 1;  // laterality or patient orientation
inline constexpr int kStringDeviceVersion = 6;
inline constexpr int kStringPanoCephNote = 26;  // an information line of panoramic and cephalometric images
inline constexpr int kStringImageType = 30;     // "INTRAORAL", "PANORAMIC"
inline constexpr int kStringKindCode = 31;      // PANO, CEPH, CRIO, ..., DX, IO, SC, VL
inline constexpr int kStringNote = 32;          // a further information line

}  // namespace proc2d::ids
