#pragma once
// The arithmetic of the image view: where the picture goes in the view, the
// zoom levels, the visible part of the picture and how zoom and pan move it.
// Integer divisions round toward zero.

#include <vector>

#include <wx/gdicmn.h>

namespace orvane {

// Most zoom levels a picture gets; level 0 shows the whole picture.
inline constexpr unsigned kMaxZoomLevels = 8;

// A picture smaller than the client area in both directions keeps its size;
// any other is fitted into it keeping its aspect. Centred.
wxRect ComputeImageRect(const wxSize& client, const wxSize& picture);

// The sizes (in picture pixels) of the visible part at each zoom level: from
// the whole picture down in seven equal steps toward the image rectangle's
// size, stopping once a side reaches the rectangle or at eight levels.
std::vector<wxSize> ComputeZoomLevels(const wxSize& picture, const wxSize& imageRect);

// The rectangle of the size around the centre, moved inside the picture.
wxRect ClampViewRect(const wxPoint& centre, const wxSize& size, const wxSize& picture);

// The centre of the visible part after a zoom from the old to the new level
// size that keeps the picture point under the pointer (at client point
// pointer) where it is; widths give the scale for both axes.
wxPoint ZoomCentre(const wxPoint& centre, const wxSize& oldSize, const wxSize& newSize, const wxRect& imageRect,
                   const wxPoint& pointer);

// The centre after dragging by the client distance at the level size.
wxPoint PanCentre(const wxPoint& centre, const wxSize& levelSize, const wxRect& imageRect, const wxPoint& distance);

}  // namespace orvane
