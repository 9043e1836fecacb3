#pragma once
// Stacking a top-level window over the others without giving it the keyboard
// focus. The toolkit's own raise also activates the window (it "presents" it),
// which would take the focus from the window the user works in; and without a
// window manager nothing keeps a floating tool window over the window it
// belongs to, so the viewer raises it itself whenever that window comes up.
//
// Thread rules: interface thread only.

namespace platform {

// `nativeWindow`: the toolkit's native handle of a shown top-level window (the
// GTK widget). Does nothing for a window that is not on the screen.
void RaiseWithoutFocus(void* nativeWindow);

}  // namespace platform
