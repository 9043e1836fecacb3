#pragma once
// Scaling a part of a large picture to the size it is shown at, reading only
// the source pixels that the target needs (so the cost follows the target's
// size, not the picture's).

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace orvane {

// The source rectangle of the image (clipped to it) scaled to the target
// size. Shrinking averages the two-by-two block at each sample point;
// enlarging takes the nearest pixel. Alpha is dropped. An empty image when
// the image, the clipped source or the target is empty.
wxImage ScaleImagePart(const wxImage& image, const wxRect& source, const wxSize& target);

}  // namespace orvane
