/*
 * Stateless helpers for fitting sizes, decoding images held in memory, building rounded regions
 * and placing bitmaps in rectangles. Most check their input and answer an empty or zero result, or
 * draw nothing, instead of failing.
 */
#include "widgets/drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/mstream.h>
#include <wx/window.h>

namespace kelto {

wxSize FitSizeKeepingAspect(const wxSize& size, const wxSize& bounds, double* scale) {
    if (size.x <= 0 || size.y <= 0 || bounds.x <= 0 || bounds.y <= 0) {
        if (scale) *scale = 0.0;
        return wxSize(0, 0);
    }
    const double byWidth = static_cast<double>(bounds.x) / size.x;
    const double byHeight = static_cast<double>(bounds.y) / size.y;
    // For example, size 200x100 in bounds 100x100 gives byWidth 0.5 and byHeight 1.0, so factor is
    // 0.5 and the result is 100x50. Taking the smaller factor keeps both dimensions inside the
    // bounds.
    const double factor = byHeight <= byWidth ? byHeight : byWidth;
    if (scale) *scale = factor;
    return wxSize(static_cast<int>(size.x * factor), static_cast<int>(size.y * factor));
}

wxImage LoadImageFromMemory(const void* data, std::size_t length, wxBitmapType type) {
    wxImage image;
    if (!data || length == 0) return image;
    wxMemoryInputStream stream(data, length);
    // On failure a fresh empty image is returned, so callers need only test IsOk.
    if (!image.LoadFile(stream, type)) return wxImage();
    return image;
}

wxImage ScaleImageToFit(const wxImage& image, const wxRect& rect) {
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return wxImage();
    const double scale = std::min(static_cast<double>(rect.width) / image.GetWidth(),
                                  static_cast<double>(rect.height) / image.GetHeight());
    const int width = static_cast<int>(image.GetWidth() * scale);
    const int height = static_cast<int>(image.GetHeight() * scale);
    // Truncation can reach 0 for a thin image or an empty rect. For example, 1000x2 into 100x100
    // scales by 0.1 and gives a height of 0, so Scale is never called with such a size.
    if (width <= 0 || height <= 0) return wxImage();
    return image.Scale(width, height, wxIMAGE_QUALITY_HIGH);
}

wxRect RectFromPoints(const wxPoint& a, const wxPoint& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    // The +1 counts both end points: (2,5) and (4,5) give width 3 and height 1, never 0.
    return wxRect(left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1);
}

wxRegion CreateRoundedRegion(const wxSize& size, int radius) {
    const int width = size.x;
    const int height = size.y;
    if (width <= 0 || height <= 0) return wxRegion();
    // The corner ellipses cannot be larger than the rectangle.
    const double rx = std::clamp(static_cast<double>(radius), 0.0, width / 2.0);
    const double ry = std::clamp(static_cast<double>(radius), 0.0, height / 2.0);
    // A radius under 1 in either direction leaves square corners, so the plain rectangle is
    // returned.
    if (rx < 1.0 || ry < 1.0) return wxRegion(0, 0, width, height);
    constexpr int kSteps = 8;
    constexpr double kQuarter = M_PI / 2.0;
    std::vector<wxPoint> points;
    // Corner centres, and the angle each quarter arc starts at, clockwise from the top right.
    const double cx[4] = {width - rx, width - rx, rx, rx};
    const double cy[4] = {ry, height - ry, height - ry, ry};
    const double start[4] = {-kQuarter, 0.0, kQuarter, 2 * kQuarter};
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kSteps; ++step) {
            // Each corner adds kSteps + 1 points, from one edge of the rectangle to the next, so
            // the 36 points join the arcs with straight sides. With y growing downward, rising
            // angles run clockwise on screen.
            const double angle = start[corner] + kQuarter * step / kSteps;
            points.emplace_back(static_cast<int>(std::lround(cx[corner] + rx * std::cos(angle))),
                                static_cast<int>(std::lround(cy[corner] + ry * std::sin(angle))));
        }
    }
    return wxRegion(points.size(), points.data(), wxWINDING_RULE);
}

void DrawBitmapTiled(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) {
    // The zero-width check keeps the loop below from never advancing.
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0) return;
    const int y = rect.y + (rect.height - bitmap.GetHeight()) / 2;
    for (int x = rect.x; x < rect.x + rect.width; x += bitmap.GetWidth()) dc.DrawBitmap(bitmap, x, y, true);
}

void DrawBitmapCentred(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) {
    if (!bitmap.IsOk()) return;
    dc.DrawBitmap(bitmap, rect.x + (rect.width - bitmap.GetWidth()) / 2,
                  rect.y + (rect.height - bitmap.GetHeight()) / 2, false);
}

void DrawBitmapLeftMiddle(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) {
    if (!bitmap.IsOk()) return;
    dc.DrawBitmap(bitmap, rect.x, rect.y + (rect.height - bitmap.GetHeight()) / 2, false);
}

void DrawThreePartBar(wxDC& dc, const wxRect& rect, const wxBitmap& left, const wxBitmap& middle,
                      const wxBitmap& right) {
    int middleX = rect.x;
    int middleWidth = rect.width;
    if (left.IsOk()) {
        dc.DrawBitmap(left, rect.x, (rect.height - left.GetHeight()) / 2, true);
        middleX += left.GetWidth();
        middleWidth -= left.GetWidth();
    }
    if (right.IsOk()) {
        dc.DrawBitmap(right, rect.x + rect.width - right.GetWidth(), (rect.height - right.GetHeight()) / 2, true);
        // middleWidth goes negative when the caps are wider than the rectangle; DrawBitmapTiled
        // then draws no tile.
        middleWidth -= right.GetWidth();
    }
    if (middle.IsOk()) {
        DrawBitmapTiled(dc, middle,
                        wxRect(middleX, (rect.height - middle.GetHeight()) / 2, middleWidth, middle.GetHeight()));
    }
}

void BlitWindowContent(wxDC& target, wxWindow* window) {
    if (!window) return;
    wxClientDC source(window);
    const wxSize size = source.GetSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The copy takes the client DC's size. The bitmap is deselected from the memory DC before it
    // is drawn, because a bitmap selected into a memory DC must not be drawn elsewhere.
    wxBitmap copy(size.x, size.y);
    wxMemoryDC memory;
    memory.SelectObject(copy);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0, wxCOPY);
    memory.SelectObject(wxNullBitmap);
    // The copy is placed at the window's screen position, so the target is expected to use screen
    // coordinates.
    target.DrawBitmap(copy, window->GetScreenPosition());
}

}  // namespace kelto
