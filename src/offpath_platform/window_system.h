#pragma once
// The desktop's top-level windows as other processes' windows are asked and
// told things: which process owns a window, asking it to close, finding a
// window by class and title, and the child windows of the notification area.
// Behind an interface, so that tests can put a desktop of their own in place
// of the system's.

#include <vector>

#include <wx/string.h>

#include "offpath_platform/process.h"

namespace platform {

// A window of the desktop; 0 is none.
using WindowId = unsigned long;

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Lets any process bring its window to the front; true when allowed.
    [[nodiscard]] virtual bool AllowAnyForeground() = 0;
    // The top-level windows, topmost first.
    virtual std::vector<WindowId> TopWindows() = 0;
    // The process that owns the window; 0 when it cannot be told.
    virtual ProcessId OwnerProcess(WindowId window) = 0;
    // Asks the window to close, without waiting; true when the request was delivered.
    [[nodiscard]] virtual bool PostClose(WindowId window) = 0;
    // The first top-level window of the class and title; an empty text
    // matches any. 0 when there is none.
    virtual WindowId FindTopWindow(const wxString& className, const wxString& title) = 0;
    // The first child of the window with the class; 0 when there is none.
    virtual WindowId FindChild(WindowId parent, const wxString& className) = 0;
    // The window's rectangle on the screen.
    [[nodiscard]] virtual bool GetWindowRect(WindowId window, WindowRect& rect) = 0;
    // Tells the window that the pointer moved to the position inside it.
    [[nodiscard]] virtual bool SendMouseMove(WindowId window, int x, int y) = 0;
};

// The current window system: the system's own unless replaced.
WindowSystem& GetWindowSystem();
// Puts another in place of the current one and answers the previous one;
// null puts the system's own back. The caller keeps ownership.
WindowSystem* SetWindowSystem(WindowSystem* system);

}  // namespace platform
