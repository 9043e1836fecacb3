#pragma once
// Drawing and sizing helpers shared by the controls and the windows: fitting a
// size into bounds, decoding images held in memory, and drawing bitmaps into
// rectangles (the three-part slider track above all). Integer divisions round
// toward zero.

#include <cstddef>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/region.h>

class wxWindow;

namespace kelto {

// The size scaled by the smaller of bounds.width / size.width and
// bounds.height / size.height (not capped at 1), each dimension truncated.
// The scale is stored through scale when given. A size or bounds with a
// dimension of 0 or less gives (0, 0) and scale 0.
wxSize FitSizeKeepingAspect(const wxSize& size, const wxSize& bounds, double* scale = nullptr);

// The first image of the bytes decoded with the type; empty when they do not decode.
wxImage LoadImageFromMemory(const void* data, std::size_t length, wxBitmapType type);

// The image scaled (high quality) to fit the rectangle, keeping its aspect;
// empty when the image is invalid or a scaled dimension would be 0 or less.
wxImage ScaleImageToFit(const wxImage& image, const wxRect& rect);

// The rectangle spanned by two points, both corners included.
wxRect RectFromPoints(const wxPoint& a, const wxPoint& b);

// A region of (0, 0, width, height) with corners rounded by a quarter ellipse
// of 2 * radius by 2 * radius.
wxRegion CreateRoundedRegion(const wxSize& size, int radius);

// Copies of the bitmap with its mask from rect.x, stepping by its width while
// x < rect.x + rect.width, vertically centred in the rectangle. The last copy
// is whole and may reach past the right edge.
void DrawBitmapTiled(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect);
// One copy, without its mask, centred in the rectangle.
void DrawBitmapCentred(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect);
// One copy, without its mask, at the left edge and vertically centred.
void DrawBitmapLeftMiddle(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect);

// A bar of a left cap, a tiled middle and a right cap across the rectangle.
// The caps are drawn first and the middle last over the space between them, so
// a last tile that reaches past that space covers the right cap's first
// columns. Vertical positions are centred on the rectangle's height measured
// from the top of the surface, not from rect.y.
void DrawThreePartBar(wxDC& dc, const wxRect& rect, const wxBitmap& left, const wxBitmap& middle,
                      const wxBitmap& right);

// Copies what the window's client area shows into the target at the window's
// screen position.
void BlitWindowContent(wxDC& target, wxWindow* window);

}  // namespace kelto
