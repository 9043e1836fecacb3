/*
 * Finds which display a window or screen point is on, returns that display's work area or full
 * geometry, and centres windows there. When wxDisplay places a point or window on no display, the
 * display whose geometry is nearest by squared distance is used. A null window with no top window
 * falls back to display 0. GetDisplayClientArea and the index lookups skip the nearest-display
 * search: the first uses display 0, the others answer -1.
 */
#include "widgets/monitor.h"

#include <climits>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/window.h>

namespace kelto {

namespace {

// Squared distance from the point to the rectangle (0 inside).
long long DistanceSquared(const wxRect& rect, const wxPoint& point) {
    // GetRight is the last pixel column, x + width - 1: for a rectangle at x 0 of width 100, a
    // point at x 105 gives dx 6. long long keeps the squares from overflowing int.
    long long dx = 0;
    if (point.x < rect.GetLeft())
        dx = rect.GetLeft() - point.x;
    else if (point.x > rect.GetRight())
        dx = point.x - rect.GetRight();
    long long dy = 0;
    if (point.y < rect.GetTop())
        dy = rect.GetTop() - point.y;
    else if (point.y > rect.GetBottom())
        dy = point.y - rect.GetBottom();
    return dx * dx + dy * dy;
}

// The display that holds the point, or the nearest one.
unsigned NearestDisplay(const wxPoint& point) {
    const int found = wxDisplay::GetFromPoint(point);
    if (found != wxNOT_FOUND) return static_cast<unsigned>(found);
    unsigned best = 0;
    long long bestDistance = LLONG_MAX;
    // Strict < keeps the lowest index on ties; with no displays the loop is skipped and 0 is
    // returned.
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const long long distance = DistanceSquared(wxDisplay(i).GetGeometry(), point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

unsigned NearestDisplay(const wxWindow* window) {
    if (!window) return 0;
    const int found = wxDisplay::GetFromWindow(window);
    if (found != wxNOT_FOUND) return static_cast<unsigned>(found);
    const wxRect rect = window->GetScreenRect();
    return NearestDisplay(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

wxRect AreaOf(unsigned index, bool workArea) {
    const wxDisplay display(index);
    return workArea ? display.GetClientArea() : display.GetGeometry();
}

}  // namespace

wxRect GetMonitorRect(const wxWindow* window, bool workArea) {
    if (!window && wxTheApp) window = wxTheApp->GetTopWindow();
    return AreaOf(NearestDisplay(window), workArea);
}

void CentreOnMonitor(wxWindow* window, const wxWindow* reference) {
    if (!window) return;
    const wxRect area = GetMonitorRect(reference, true);
    const wxSize size = window->GetSize();
    // wxSIZE_ALLOW_MINUS_ONE makes -1 a real position: a window 1002 wide centred on a work area
    // 1000 wide at x 0 lands at x -1 instead of keeping its old x.
    window->SetSize(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x, size.y,
                    wxSIZE_ALLOW_MINUS_ONE);
}

wxRect GetMonitorRectAtPoint(const wxPoint& point, bool workArea) { return AreaOf(NearestDisplay(point), workArea); }

wxRect GetDisplayClientArea(const wxWindow* window) {
    const int found = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found)).GetClientArea();
}

int GetDisplayIndexAt(const wxPoint& point) {
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        // Work areas are tested, not geometry, so a point outside every work area answers -1.
        if (wxDisplay(i).GetClientArea().Contains(point)) return static_cast<int>(i);
    }
    return -1;
}

int GetDisplayIndexOfRect(const wxRect& rect) { return GetDisplayIndexAt(wxPoint(rect.x + rect.width / 2, rect.y)); }

}  // namespace kelto
