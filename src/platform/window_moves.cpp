/*
 * Watches the window manager's frame around a GTK top-level window and calls `moved` each time
 * that frame is configured. Impl installs one GDK filter that sees the X events of every window,
 * finds the outermost ancestor of the widget's X window below the root, and asks for that window's
 * structure events. It looks for the frame again whenever the client is reparented or mapped, or
 * while the client has no X window yet. Builds without GTK get an empty Impl, so the watch does
 * nothing there.
 */
#include "platform/window_moves.h"

#include <utility>

#ifdef __WXGTK__
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace platform {

#ifdef __WXGTK__

class WindowMoveWatch::Impl {
public:
    Impl(GtkWidget* widget, std::function<void()> moved) : widget_(widget), moved_(std::move(moved)) {
        GdkDisplay* display = gdk_display_get_default();
        if (widget_ == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
        display_ = display;
        // A null window means the filter sees every window's events. `this` is the filter's data,
        // so the Impl must stay at one address; the unique_ptr keeps it there.
        gdk_window_add_filter(nullptr, &Impl::Filter, this);
        filtering_ = true;
        FindFrame();
    }
    ~Impl() {
        // Removed before the members go, so the filter never runs on a destroyed Impl.
        if (filtering_) gdk_window_remove_filter(nullptr, &Impl::Filter, this);
    }

    // When the outermost window is the client itself, no window manager frames it.
    bool IsWatchingAFrame() const { return frame_ != 0 && frame_ != client_; }

private:
    // The widget's X window once it has one; 0 before.
    Window ClientWindow() const {
        GdkWindow* window = gtk_widget_get_window(widget_);
        return window != nullptr && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
    }

    // Looks for the client's ancestor below the root window and, when that
    // is a window manager's frame, asks for its structure events (on the
    // client itself the toolkit has asked for them, and its mask stays).
    void FindFrame() {
        client_ = ClientWindow();
        if (client_ == 0) return;
        Display* x = gdk_x11_display_get_xdisplay(display_);
        // The frame may go at any moment (its window manager ends): the
        // errors that brings are no faults of the viewer.
        gdk_x11_display_error_trap_push(display_);
        Window outermost = 0;
        // Walks parent by parent until the parent is the root. A failed query leaves `outermost`
        // at 0, so nothing is selected.
        for (Window window = client_; window != 0;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(x, window, &root, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            if (parent == root) {
                outermost = window;
                break;
            }
            window = parent;
        }
        // Skips selecting again on a frame already watched, and never selects on the client.
        if (outermost != 0 && outermost != client_ && outermost != frame_) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(x, outermost, &attributes)) {
                // XSelectInput replaces this connection's mask on the window, so the mask already
                // set is kept and structure events are added to it.
                XSelectInput(x, outermost, attributes.your_event_mask | StructureNotifyMask);
            }
        }
        frame_ = outermost;
        gdk_x11_display_error_trap_pop_ignored(display_);
    }

    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const XEvent* event = static_cast<const XEvent*>(native);
        switch (event->type) {
            case ReparentNotify:
                // While `client_` is 0, every reparent or map gives another chance to find the
                // widget's X window.
                if (event->xreparent.window == self->client_ || self->client_ == 0) self->FindFrame();
                break;
            case MapNotify:
                if (event->xmap.window == self->client_ || self->client_ == 0) self->FindFrame();
                break;
            case ConfigureNotify:
                // Requiring `event == window == frame_` takes only the notice sent for the frame's
                // own structure selection, not one reported for a child of it.
                if (self->IsWatchingAFrame() && event->xconfigure.event == self->frame_ &&
                    event->xconfigure.window == self->frame_ && self->moved_) {
                    self->moved_();
                }
                break;
            default:
                break;
        }
        // Always passed on, so GDK still handles every event itself.
        return GDK_FILTER_CONTINUE;
    }

    GtkWidget* widget_ = nullptr;
    std::function<void()> moved_;
    GdkDisplay* display_ = nullptr;
    bool filtering_ = false;
    Window client_ = 0;
    Window frame_ = 0;
};

WindowMoveWatch::WindowMoveWatch(void* nativeWindow, std::function<void()> moved)
    : impl_(std::make_unique<Impl>(static_cast<GtkWidget*>(nativeWindow), std::move(moved))) {}

#else

class WindowMoveWatch::Impl {};

WindowMoveWatch::WindowMoveWatch(void*, std::function<void()>) : impl_(std::make_unique<Impl>()) {}

#endif

WindowMoveWatch::~WindowMoveWatch() = default;

}  // namespace platform
