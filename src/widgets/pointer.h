#pragma once
// What lies under the mouse pointer.

class wxWindow;

namespace kelto {

// True when the window under the pointer is the window or one of its children.
bool IsMouseInWindow(const wxWindow* window);

}  // namespace kelto
