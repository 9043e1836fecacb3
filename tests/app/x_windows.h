#pragma once
// The viewer's top-level windows as the X server has them: their pixels on
// the screen now, their stacking, and the requests a window manager sends
// them. Asked on the toolkit's own X connection, so every drawing the toolkit
// has made before is in the answer.

#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxTopLevelWindow;

namespace apptest {

// The screen's pixels in the rectangle (screen coordinates) as the X server
// holds them at this moment; an invalid image when they cannot be read.
wxImage GrabScreenRect(const wxRect& rect);

// Has the toolkit paint the whole window anew and waits until that frame is
// on the X server: the screen then shows the window's present state, also
// what was changed but not yet painted. False when the toolkit did not put
// the window on the screen or paint it within the limit.
bool RepaintWhole(wxTopLevelWindow* window);

// The X window of a shown top-level window; 0 when it has none.
unsigned long XWindowOf(wxTopLevelWindow* window);

// Whether the window is on the screen as the X server has it now: mapped,
// and every window around it as well.
bool IsOnScreen(wxTopLevelWindow* window);

// Whether `upper` is stacked above `lower`: their outermost windows (the
// window manager's frames, when one manages them) among the root window's
// children. False when either is not on the screen.
bool IsStackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower);

// Stacks the window's outermost window on top of its siblings, as the X
// server does for a window that is raised.
void RaiseXWindow(wxTopLevelWindow* window);

// Stacks the window's outermost window on top of its siblings from an X
// connection of its own, as another program raises it: nothing of the
// toolkit's own tells the viewer, only the X server's notices do.
void RaiseFromAnotherProgram(wxTopLevelWindow* window);
// The same for an X window of any program (an id that StackedWindowsOnScreen gives).
void RaiseFromAnotherProgram(unsigned long xWindow);

// The root window's children that are on the screen, bottom first, as any
// program sees them: their names (WM_NAME, empty without one) and places.
struct ScreenWindow {
    unsigned long id = 0;
    std::string name;
    wxRect rect;
};
std::vector<ScreenWindow> StackedWindowsOnScreen();

// The process whose window holds the X input focus, where the keys typed now
// go: the process id that the focus window, or the first window around it,
// gives as its _NET_WM_PID (the toolkit sets it on every top-level window).
// 0 when no window holds the focus or none around it gives a process.
unsigned long InputFocusProcess();

// Brings the window forward as the toolkit does after a dialog it was the
// parent of (it "presents" the window): without a window manager that stacks
// it on top and gives it the focus.
void PresentWindow(wxTopLevelWindow* window);

// The window's client area on the screen as the X server has it now; empty
// when the window is not on the screen.
wxRect ClientRectOnScreen(wxTopLevelWindow* window);

// The outermost window around the window's client area (a window manager's
// frame, or the window itself without one) as the X server has it now.
wxRect OuterRectOnScreen(wxTopLevelWindow* window);

// Whether a window manager has put the window into a frame of its own.
bool HasWindowManagerFrame(wxTopLevelWindow* window);

// Sends the window the close request a window manager sends for its close key
// or its title-bar button (WM_DELETE_WINDOW of the WM_PROTOCOLS message).
void SendCloseRequest(wxTopLevelWindow* window);

}  // namespace apptest
