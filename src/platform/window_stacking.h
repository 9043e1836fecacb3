#pragma once
// Stacking a top-level window over the others without giving it the keyboard
// focus. The toolkit's own raise also activates the window (it "presents" it),
// which would take the focus from the window the user works in; and without a
// window manager nothing keeps a floating tool window over the window it
// belongs to, so the viewer keeps it there itself (KeepAbove).
//
// Thread rules: interface thread only (the toolkit's X connection and event
// filters are the interface thread's).

#include <memory>

namespace platform {

// `nativeWindow`: the toolkit's native handle of a shown top-level window (the
// GTK widget). Does nothing for a window that is not on the screen.
void RaiseWithoutFocus(void* nativeWindow);

// While it exists, keeps the upper window stacked over the lower one whenever
// both are on the screen and no window manager frames them: each time the
// X server tells of a change of either window's place in the stacking (the
// lower one raised by another program, or brought up while a dialog of the
// program runs its own loop), the upper one goes back directly over the lower
// one. While a window manager runs nothing is done: the manager stacks its
// windows by the hints the toolkit gives them. Where the toolkit does not
// draw on an X display it does nothing.
class KeepAbove {
public:
    // The toolkit's native handles of two top-level windows (the GTK
    // widgets); both must outlive this object.
    KeepAbove(void* upperNative, void* lowerNative);
    ~KeepAbove();
    KeepAbove(const KeepAbove&) = delete;
    KeepAbove& operator=(const KeepAbove&) = delete;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
