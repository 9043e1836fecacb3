/*
 * Places the picture in the client area and sizes its zoom levels from that rectangle. It then
 * moves the visible part's centre in picture pixels, using the image rectangle's width to turn
 * client distances into picture distances.
 */
#include "app/view_geometry.h"

#include <cmath>
#include <cstdint>

#include "widgets/drawing.h"

namespace orvane {

namespace {

// The number of steps between the whole picture and the last level.
constexpr std::uint32_t kZoomSteps = 7;

}  // namespace

wxRect ComputeImageRect(const wxSize& client, const wxSize& picture) {
    wxSize shown = picture;
    if (!(picture.x < client.x && picture.y < client.y)) shown = kelto::FitSizeKeepingAspect(picture, client);
    return wxRect((client.x - shown.x) / 2, (client.y - shown.y) / 2, shown.x, shown.y);
}

std::vector<wxSize> ComputeZoomLevels(const wxSize& picture, const wxSize& imageRect) {
    // Unsigned as the steps have always been: a picture smaller than the
    // rectangle makes a huge step, which the first comparison never takes.
    const std::uint32_t sx = static_cast<std::uint32_t>(picture.x - imageRect.x) / kZoomSteps;
    const std::uint32_t sy = static_cast<std::uint32_t>(picture.y - imageRect.y) / kZoomSteps;
    std::vector<wxSize> levels;
    int w = picture.x;
    int h = picture.y;
    // Example: picture 1000x800 and rectangle 300x240 give steps of 100 and 80, so the widths run
    // 1000, 900 … 300 over eight levels.
    for (;;) {
        levels.emplace_back(w, h);
        // The current size is stored before this test, so there is always at least one level.
        if (w <= imageRect.x || h <= imageRect.y || levels.size() >= kMaxZoomLevels) break;
        w -= static_cast<int>(sx);
        h -= static_cast<int>(sy);
    }
    return levels;
}

wxRect ClampViewRect(const wxPoint& centre, const wxSize& size, const wxSize& picture) {
    int x = centre.x - size.x / 2;
    int y = centre.y - size.y / 2;
    // The right edge is pulled in first and the left edge then wins, so a view wider than the
    // picture starts at 0.
    if (x + size.x - 1 >= picture.x) x = picture.x - size.x;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (y + size.y - 1 >= picture.y) y = picture.y - size.y;
    return wxRect(x, y, size.x, size.y);
}

wxPoint ZoomCentre(const wxPoint& centre, const wxSize& oldSize, const wxSize& newSize, const wxRect& imageRect,
                   const wxPoint& pointer) {
    const double oldScale = static_cast<double>(imageRect.width) / oldSize.x;
    const double newScale = static_cast<double>(imageRect.width) / newSize.x;
    const double dx = pointer.x - imageRect.x;
    const double dy = pointer.y - imageRect.y;
    // dx/oldScale is the pointer's picture offset in the old view. Example: width 500, old 1000
    // and new 500 give offsets 200 and 100, so the centre shifts by 100.
    const int x = centre.x - oldSize.x / 2 + newSize.x / 2 + static_cast<int>(std::trunc(dx / oldScale)) -
                  static_cast<int>(std::trunc(dx / newScale));
    const int y = centre.y - oldSize.y / 2 + newSize.y / 2 + static_cast<int>(std::trunc(dy / oldScale)) -
                  static_cast<int>(std::trunc(dy / newScale));
    return wxPoint(x, y);
}

wxPoint PanCentre(const wxPoint& centre, const wxSize& levelSize, const wxRect& imageRect, const wxPoint& distance) {
    // A drag to the right moves the centre left, so the picture follows the pointer.
    const double scale = static_cast<double>(levelSize.x) / imageRect.width;
    return wxPoint(centre.x - static_cast<int>(std::trunc(distance.x * scale)),
                   centre.y - static_cast<int>(std::trunc(distance.y * scale)));
}

}  // namespace orvane
