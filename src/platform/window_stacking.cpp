#include "platform/window_stacking.h"

#ifdef __WXGTK__
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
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

#ifdef __WXGTK__

class KeepAbove::Impl {
public:
    Impl(GtkWidget* upper, GtkWidget* lower) : upper_(upper), lower_(lower) {
        GdkDisplay* display = gdk_display_get_default();
        if (upper_ == nullptr || lower_ == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
        display_ = display;
        // Every window's events: the windows may get their X windows later
        // (the toolkit makes them when they are first shown).
        gdk_window_add_filter(nullptr, &Impl::Filter, this);
        filtering_ = true;
    }
    ~Impl() {
        if (filtering_) gdk_window_remove_filter(nullptr, &Impl::Filter, this);
    }

private:
    // The widget's X window while it is on the screen; 0 otherwise.
    static Window ShownXWindow(GtkWidget* widget) {
        if (!gtk_widget_get_mapped(widget)) return 0;
        GdkWindow* window = gtk_widget_get_window(widget);
        return window != nullptr && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
    }

    // Puts the upper window directly over the lower one when it is below it,
    // unless a window manager runs: the one program that redirects the root
    // window's structure requests to itself. Its stacking is its own (and a
    // window it has not framed yet would be stacked against its plans).
    void Restack(Window upper, Window lower) {
        Display* x = gdk_x11_display_get_xdisplay(display_);
        XWindowAttributes rootAttributes;
        if (!XGetWindowAttributes(x, DefaultRootWindow(x), &rootAttributes) ||
            (rootAttributes.all_event_masks & SubstructureRedirectMask) != 0) {
            return;
        }
        gdk_x11_display_error_trap_push(display_);  // either may go at any moment
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            // Bottom to top.
            int upperAt = -1;
            int lowerAt = -1;
            for (unsigned i = 0; i < count; ++i) {
                if (children[i] == upper) upperAt = static_cast<int>(i);
                if (children[i] == lower) lowerAt = static_cast<int>(i);
            }
            if (upperAt >= 0 && lowerAt >= 0 && upperAt < lowerAt) {
                XWindowChanges changes{};
                changes.sibling = lower;
                changes.stack_mode = Above;
                XConfigureWindow(x, upper, CWSibling | CWStackMode, &changes);
            }
            if (children != nullptr) XFree(children);
        }
        gdk_x11_display_error_trap_pop_ignored(display_);
    }

    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const XEvent* event = static_cast<const XEvent*>(native);
        Window changed = 0;
        if (event->type == ConfigureNotify) changed = event->xconfigure.window;  // restacked, moved or resized
        if (event->type == MapNotify) changed = event->xmap.window;
        if (changed == 0) return GDK_FILTER_CONTINUE;
        const Window upper = ShownXWindow(self->upper_);
        const Window lower = ShownXWindow(self->lower_);
        if (upper != 0 && lower != 0 && (changed == upper || changed == lower)) self->Restack(upper, lower);
        return GDK_FILTER_CONTINUE;
    }

    GtkWidget* upper_ = nullptr;
    GtkWidget* lower_ = nullptr;
    GdkDisplay* display_ = nullptr;
    bool filtering_ = false;
};

KeepAbove::KeepAbove(void* upperNative, void* lowerNative)
    : impl_(std::make_unique<Impl>(static_cast<GtkWidget*>(upperNative), static_cast<GtkWidget*>(lowerNative))) {}

#else

class KeepAbove::Impl {};

KeepAbove::KeepAbove(void*, void*) : impl_(std::make_unique<Impl>()) {}

#endif

KeepAbove::~KeepAbove() = default;

}  // namespace platform
