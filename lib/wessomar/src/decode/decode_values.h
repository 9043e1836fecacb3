// The ids of the values the decoders answer.
#pragma once

#include "wessomar/ids.h"

namespace wessomar::decode {

// 1 when the orientation text (string 1) is non-empty
inline constexpr int kIntegerHasOrientation = WSM_INTEGER_HAS_ORIENTATION;
inline constexpr int kIntegerFrameCount = WSM_INTEGER_FRAME_COUNT;
inline constexpr int kIntegerDefaultWindow = WSM_INTEGER_DEFAULT_WINDOW;  // 0: no default window of the maker's kind
inline constexpr int kFloatSpacingX = WSM_FLOAT_SPACING_X;                // mm between columns
inline constexpr int kFloatSpacingY = WSM_FLOAT_SPACING_Y;                // mm between rows
inline constexpr int kStringOrientation = WSM_STRING_ORIENTATION;         // laterality or patient orientation
inline constexpr int kStringImageType = WSM_STRING_IMAGE_TYPE;            // "INTRAORAL", "PANORAMIC"
inline constexpr int kStringKindCode = WSM_STRING_KIND_CODE;  // PANO, CEPH, KESTRUM, CRIO, ..., DX, IO, SC, VL

}  // namespace wessomar::decode
