// The ids of the values the decoders answer, and the image-kind code that a
// file's extension gives.
#pragma once

#include <string>

namespace wessomar::decode {

inline constexpr int kIntegerHasOrientation = 0;  // 1 when the orientation text (string 1) is non-empty
inline constexpr int kIntegerFrameCount = 7;
inline constexpr int kIntegerDefaultWindow = 38;  // 0: no default window of the maker's kind
inline constexpr int kFloatSpacingX = 9;           // mm between columns
inline constexpr int kFloatSpacingY = 10;          // mm between rows
inline constexpr int kStringOrientation = 1;       // laterality or patient orientation
inline constexpr int kStringImageType = 30;        // "INTRAORAL", "PANORAMIC"
inline constexpr int kStringKindCode = 31;         // PANO, CEPH, KESTRUM, CRIO, ..., DX, IO, SC, VL

// The kind code of the maker's DICOM-for-processing extensions, compared
// without regard to case ("x.pano" gives "PANO", "x.iofp" gives "IO"); empty
// for any other extension.
std::string KindCodeFromExtension(const std::string& path);

}  // namespace wessomar::decode
