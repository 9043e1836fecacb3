#pragma once
// Mirroring a shown bitmap where it lies: a mirror or a half turn of a whole
// picture that is shown already scaled needs no new scaling, only its pixels
// in the other order.

#include <wx/bitmap.h>

namespace orvane {

// Reverses the order of the bitmap's rows (top to bottom) and/or of the
// pixels in every row (left to right), in place: in the toolkit's memory
// surface where the bitmap has one, else through its pixel rows. Both
// together are a half turn. False (the bitmap unchanged) for an invalid
// bitmap or one whose pixels cannot be reached. Interface thread only.
[[nodiscard]] bool ReverseBitmapInPlace(wxBitmap& bitmap, bool reverseRows, bool reverseColumns);

}  // namespace orvane
