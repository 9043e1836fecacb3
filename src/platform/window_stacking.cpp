#include "platform/window_stacking.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace platform {

void RaiseWithoutFocus(void* nativeWindow) {
#ifdef __WXGTK__
    auto* widget = static_cast<GtkWidget*>(nativeWindow);
    if (widget == nullptr || !gtk_widget_get_mapped(widget)) return;
    // A window manager, where there is one, takes this as a request to
    // restack the window; the focus stays where it is.
    if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_raise(window);
#else
    (void)nativeWindow;
#endif
}

}  // namespace platform
