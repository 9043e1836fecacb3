#pragma once
// Telling when a top-level window moves on the screen, also at each step of a
// move that a window manager makes while the user drags the window by its
// title bar.
//
// On an X display a window manager puts each window into a frame of its own
// (the title bar and the borders) and moves that frame. It may tell the window
// itself only when the drag ends (openbox sends the window its one
// configuration notice at the button's release), so the toolkit's own move
// events come once, at the end. The frame's moves are reported by the X
// server to every program that asks for them: the watch asks for the frame's
// structure events on the toolkit's own X connection, and follows the window
// into a new frame when the window manager reparents it (a window manager
// that starts later, or one that replaces another). Without a window manager
// the window is its own outermost window, and the toolkit reports its moves.
// Where the toolkit does not draw on an X display the watch reports nothing.
//
// Thread rules: interface thread only (the toolkit's X connection and event
// filters are the interface thread's).

#include <functional>
#include <memory>

namespace platform {

class WindowMoveWatch {
public:
    // `nativeWindow`: the toolkit's native handle of a top-level window (the
    // GTK widget). `moved` runs on the interface thread after each move of
    // the window's outermost frame while a window manager frames it.
    WindowMoveWatch(void* nativeWindow, std::function<void()> moved);
    ~WindowMoveWatch();
    WindowMoveWatch(const WindowMoveWatch&) = delete;
    WindowMoveWatch& operator=(const WindowMoveWatch&) = delete;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
