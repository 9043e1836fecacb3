#pragma once
// Mirroring and turning scaled bitmaps: a mirror or a half turn of a whole
// picture that is shown already scaled needs no new scaling, only its pixels
// in the other order; a quarter turn only a picture scaled before it turns.

#include <wx/bitmap.h>

namespace orvane {

// Reverses the order of the bitmap's rows (top to bottom) and/or of the
// pixels in every row (left to right), in place: in the toolkit's memory
// surface where the bitmap has one, else through its pixel rows. Both
// together are a half turn. False (the bitmap unchanged) for an invalid
// bitmap or one whose pixels cannot be reached. Interface thread only.
[[nodiscard]] bool ReverseBitmapInPlace(wxBitmap& bitmap, bool reverseRows, bool reverseColumns);

// Whether every pixel of the bitmap can be written where it lies for a
// picture of this size and depth: it is one, without a mask, and no other
// bitmap shares its pixels.
[[nodiscard]] bool IsWritableInPlace(const wxBitmap& bitmap, const wxSize& size, int depth);

// Writes the pixels of `from` into `to` mirrored (left and right swapped)
// when asked, then turned clockwise by the quarter turns: `to` is reused when
// it already has the turned size and nothing else holds it, and made anew
// otherwise. False for an invalid `from` or pixels that cannot be reached.
// `from` is not changed (it is only reached the way it is written).
// Interface thread only.
[[nodiscard]] bool PlaceBitmapTurned(wxBitmap& from, wxBitmap& to, bool mirror, int quarterTurns);

}  // namespace orvane
