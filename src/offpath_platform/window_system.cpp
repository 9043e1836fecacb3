#include "offpath_platform/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {

namespace {

// Windows may go away while they are looked at; the errors that brings are
// expected answers here, not faults. The handler is the process's only one
// while installed, so its users take turns.
std::mutex g_xErrorMutex;

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One connection to the X display for the length of one question, with X
// errors ignored meanwhile. Without a display (none set, or a desktop that
// speaks no X) every question answers nothing.
class XSession {
public:
    XSession() : lock_(g_xErrorMutex) {
        display_ = XOpenDisplay(nullptr);
        if (display_) previous_ = XSetErrorHandler(IgnoreXError);
    }
    ~XSession() {
        if (!display_) return;
        XSync(display_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(display_);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* display() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }

    Atom AtomOf(const char* name) const { return XInternAtom(display_, name, False); }

    // The 32-bit items of a window property, or nothing.
    std::vector<unsigned long> Cardinals(Window window, const char* property, Atom type) const {
        std::vector<unsigned long> items;
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, AtomOf(property), 0, 4096, False, type, &actualType, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data) XFree(data);
        return items;
    }

    wxString ClassOf(Window window) const {
        XClassHint hint = {};
        if (!XGetClassHint(display_, window, &hint)) return wxString();
        const wxString name = hint.res_class ? wxString::FromUTF8(hint.res_class) : wxString();
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return name;
    }

    wxString TitleOf(Window window) const {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        wxString title;
        if (XGetWindowProperty(display_, window, AtomOf("_NET_WM_NAME"), 0, 4096, False, AtomOf("UTF8_STRING"),
                               &actualType, &format, &count, &after, &data) == Success &&
            data && format == 8) {
            title = wxString::FromUTF8(reinterpret_cast<const char*>(data), count);
        } else {
            char* name = nullptr;
            if (XFetchName(display_, window, &name) && name) {
                title = wxString(name, wxConvISO8859_1);
                XFree(name);
            }
        }
        if (data) XFree(data);
        return title;
    }

    std::vector<Window> Children(Window parent) const {
        std::vector<Window> children;
        Window root = None;
        Window up = None;
        Window* list = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, parent, &root, &up, &list, &count) && list) children.assign(list, list + count);
        if (list) XFree(list);
        return children;
    }

private:
    std::lock_guard<std::mutex> lock_;
    Display* display_ = nullptr;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

class XDesktop : public WindowSystem {
public:
    // X lets any client raise its windows; there is nothing to allow.
    bool AllowAnyForeground() override { return true; }

    std::vector<WindowId> TopWindows() override {
        XSession x;
        return x.display() ? Tops(x) : std::vector<WindowId>();
    }

    ProcessId OwnerProcess(WindowId window) override {
        XSession x;
        if (!x.display()) return 0;
        const std::vector<unsigned long> pid = x.Cardinals(window, "_NET_WM_PID", XA_CARDINAL);
        return pid.empty() ? 0 : static_cast<ProcessId>(pid[0]);
    }

    bool PostClose(WindowId window) override {
        XSession x;
        if (!x.display()) return false;
        // The request a window manager makes: the window's own protocol for
        // being asked to close, which it must have announced.
        const Atom deleteWindow = x.AtomOf("WM_DELETE_WINDOW");
        bool speaksIt = false;
        for (unsigned long protocol : x.Cardinals(window, "WM_PROTOCOLS", XA_ATOM)) {
            speaksIt = speaksIt || protocol == deleteWindow;
        }
        if (!speaksIt) return false;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x.AtomOf("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(x.display(), window, False, NoEventMask, &event) != 0;
        XFlush(x.display());
        return sent;
    }

    WindowId FindTopWindow(const wxString& className, const wxString& title) override {
        XSession x;
        if (!x.display()) return 0;
        for (WindowId window : Tops(x)) {
            if ((className.empty() || x.ClassOf(window) == className) &&
                (title.empty() || x.TitleOf(window) == title)) {
                return window;
            }
        }
        return 0;
    }

    WindowId FindChild(WindowId parent, const wxString& className) override {
        XSession x;
        if (!x.display() || parent == 0) return 0;
        for (Window child : x.Children(parent)) {
            if (x.ClassOf(child) == className) return child;
        }
        return 0;
    }

    bool GetWindowRect(WindowId window, WindowRect& rect) override {
        XSession x;
        XWindowAttributes attributes;
        if (!x.display() || !XGetWindowAttributes(x.display(), window, &attributes)) return false;
        int left = 0;
        int top = 0;
        Window child = None;
        if (!XTranslateCoordinates(x.display(), window, x.Root(), 0, 0, &left, &top, &child)) return false;
        rect = {left, top, left + attributes.width, top + attributes.height};
        return true;
    }

    bool SendMouseMove(WindowId window, int posX, int posY) override {
        XSession x;
        if (!x.display()) return false;
        XEvent event = {};
        event.xmotion.type = MotionNotify;
        event.xmotion.window = window;
        event.xmotion.root = x.Root();
        event.xmotion.x = posX;
        event.xmotion.y = posY;
        event.xmotion.same_screen = True;
        const bool sent = XSendEvent(x.display(), window, True, PointerMotionMask, &event) != 0;
        XFlush(x.display());
        return sent;
    }

private:
    // The managed windows, topmost first, as the window manager lists them;
    // without one, the root's mapped children that carry a class.
    static std::vector<WindowId> Tops(const XSession& x) {
        std::vector<WindowId> tops;
        const std::vector<unsigned long> stacking = x.Cardinals(x.Root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        if (!stacking.empty()) {
            tops.assign(stacking.rbegin(), stacking.rend());
            return tops;
        }
        const std::vector<Window> children = x.Children(x.Root());
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x.display(), *it, &attributes) || attributes.map_state != IsViewable) continue;
            if (attributes.override_redirect || x.ClassOf(*it).empty()) continue;
            tops.push_back(*it);
        }
        return tops;
    }
};

XDesktop g_systemWindows;
std::atomic<WindowSystem*> g_current{nullptr};

}  // namespace

WindowSystem& GetWindowSystem() {
    WindowSystem* current = g_current.load();
    return current ? *current : g_systemWindows;
}

WindowSystem* SetWindowSystem(WindowSystem* system) {
    WindowSystem* previous = g_current.exchange(system);
    return previous ? previous : &g_systemWindows;
}

}  // namespace platform
