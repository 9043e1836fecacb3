#pragma once
// Mirroring and turning shown pictures: a mirror or a half turn of a whole
// picture that is shown already scaled needs no new scaling, only its pixels
// in the other order; a quarter turn only a picture scaled before it turns.

#include "image/shown_picture.h"

namespace orvane {

// Reverses the order of the picture's rows (top to bottom) and/or of the
// pixels in every row (left to right), in place. Both together are a half
// turn. False (the picture unchanged) without a picture. Interface thread
// only.
[[nodiscard]] bool ReversePictureInPlace(ShownPicture& picture, bool reverseRows, bool reverseColumns);

// Writes the pixels of `from` into `to` mirrored (left and right swapped)
// when asked, then turned clockwise by the quarter turns, in ordinary memory:
// `to` is reused when it already has the turned size, lies there and nothing
// else holds it, and made anew otherwise (ShownPicture::Prepare). False
// without a `from` or when no memory is had. `from` is not changed.
// Interface thread only.
[[nodiscard]] bool PlacePictureTurned(const ShownPicture& from, ShownPicture& to, bool mirror, int quarterTurns);

}  // namespace orvane
