#pragma once
// Which display a window or point is on, and placing windows on it. A window
// or point that lies on no display belongs to the nearest one.

#include <wx/gdicmn.h>

class wxWindow;

namespace kelto {

// The area of the display nearest to the window (the application's top window
// when window is null; the first display when there is none either): its work
// area when workArea is set, else its whole area.
wxRect GetMonitorRect(const wxWindow* window, bool workArea);

// Moves the window, keeping its size, to the middle of the work area of the
// display nearest to reference (see GetMonitorRect); a negative position stays.
void CentreOnMonitor(wxWindow* window, const wxWindow* reference);

// As GetMonitorRect, for the display nearest to the point.
wxRect GetMonitorRectAtPoint(const wxPoint& point, bool workArea);

// The client area of the display that shows the window; display 0 when none does.
wxRect GetDisplayClientArea(const wxWindow* window);

// The index of the first display whose client area holds the point; -1 when none.
int GetDisplayIndexAt(const wxPoint& point);
// The same for the middle of the rectangle's top edge.
int GetDisplayIndexOfRect(const wxRect& rect);

}  // namespace kelto
