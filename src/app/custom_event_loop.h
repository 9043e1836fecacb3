#pragma once
// The main loop: the toolkit's own, with one rule made explicit: while the
// pointer is over the main window, a mouse-wheel event goes to the window
// under the pointer rather than to the one with the keyboard focus, so the
// image view zooms without being clicked first. (The GTK port already
// addresses wheel events that way; the rule still holds here for every
// event the toolkit hands over, and the application applies it through
// RouteWheelEvent.)

#include <wx/evtloop.h>

class wxMouseEvent;

namespace orvane {

class CustomEventLoop : public wxGUIEventLoop {
public:
    CustomEventLoop() = default;
    ~CustomEventLoop() override;

    // The window that a wheel event at the screen point belongs to: the
    // deepest window under the point when that window lies in the top window
    // (is it or one of its descendants, floating windows it owns included);
    // null when the point is outside the top window or there is none.
    static wxWindow* FindWheelTarget(wxWindow* topWindow, const wxPoint& screenPoint);

    // When the wheel event's window is not the wheel target of the pointer's
    // position, the event is handed to the target instead (with its position
    // in the target's client coordinates) and the answer is true; false
    // leaves the event to its own window.
    static bool RouteWheelEvent(wxMouseEvent& event, wxWindow* topWindow, const wxPoint& screenPoint);
};

}  // namespace orvane
