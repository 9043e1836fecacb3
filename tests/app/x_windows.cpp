/*
 * Answers tests' questions about top-level windows by asking the X server directly, through the
 * Xlib display that wxWidgets' GTK port already holds. Every helper starts from that display and
 * returns an empty rect or image, false, zero or nothing when the toolkit is not on X11. Most
 * first call XSync, so the server has handled this program's queued requests before it is asked.
 * Window-manager frames are found by walking up the X tree to the child of the root: the client
 * rect is the toolkit's own window, while the outer rect and the stacking order use that ancestor.
 */
#include "app/x_windows.h"

// Ahead of Xlib, whose None and Bool macros would meet the test framework's names.
#include "app/app_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include <wx/toplevel.h>
#include <wx/utils.h>

namespace apptest {

namespace {

// The display is known only on the X11 backend; under any other backend this returns null.
Display* ToolkitDisplay() {
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}

// The window's parent (0 when the server cannot tell), and its root.
Window ParentOf(Display* display, Window window, Window& root) {
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // On a failed query parent stays 0; the children list is Xlib-allocated and must be freed even
    // though it is unused.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    return parent;
}

// The window's ancestor that is a child of the root window.
Window Outermost(Display* display, Window window) {
    // A manager that reparents puts its frame between the client and the root, so the result is
    // that frame. Without a manager it is the window itself, and 0 when a query fails or the
    // window is 0.
    while (window != 0) {
        Window root = 0;
        const Window parent = ParentOf(display, window, root);
        if (parent == 0) return 0;
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

}  // namespace

wxImage GrabScreenRect(const wxRect& rect) {
    Display* display = ToolkitDisplay();
    // An empty rect returns an empty image without asking the server.
    if (display == nullptr || rect.IsEmpty()) return wxImage();
    XSync(display, False);
    XImage* pixels =
        XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
    if (pixels == nullptr) return wxImage();
    wxImage image(rect.width, rect.height);
    // Scales one colour field to 0..255: shift past the mask's low zero bits, then divide by the
    // field's maximum. With a 565 red mask 0xF800, shift is 11 and top 31, so a field of 16 gives
    // 16*255/31 = 131. A zero mask must return early, or the shift loop would never end.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return static_cast<unsigned char>(0);
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long top = mask >> shift;
        return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
    };
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, channel(pixel, pixels->red_mask), channel(pixel, pixels->green_mask),
                         channel(pixel, pixels->blue_mask));
        }
    }
    // The XImage is released only after every pixel has been copied into the wxImage.
    XDestroyImage(pixels);
    return image;
}

bool RepaintWhole(wxTopLevelWindow* window) {
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    if (widget == nullptr) return false;
    // The toolkit paints a window only once it has seen the X server map it.
    if (!WaitUntil([widget] {
            GdkWindow* native = gtk_widget_get_window(widget);
            return native != nullptr && gdk_window_is_viewable(native);
        })) {
        return false;
    }
    // Without a frame clock the after-paint signal cannot be watched, so false is returned rather
    // than waiting for nothing.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) return false;
    // A frame's painting ends before its "after-paint"; the next frame paints
    // the whole window (and lays out first what waits for that).
    int painted = 0;
    const gulong handler =
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
    gtk_widget_queue_draw(widget);
    const bool done = WaitUntil([&painted] { return painted > 0; });
    // The handler writes to the local counter, so it is disconnected before this function returns,
    // whether or not the wait succeeded.
    g_signal_handler_disconnect(clock, handler);
    if (Display* display = ToolkitDisplay()) XSync(display, False);
    return done;
}

unsigned long XWindowOf(wxTopLevelWindow* window) {
    if (window == nullptr || window->GetHandle() == nullptr) return 0;
    GdkWindow* native = gtk_widget_get_window(window->GetHandle());
    // A non-X11 GdkWindow has no XID, so 0 is returned, which every caller here treats as failure.
    return native != nullptr && GDK_IS_X11_WINDOW(native) ? gdk_x11_window_get_xid(native) : 0;
}

bool IsOnScreen(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    const Window xWindow = XWindowOf(window);
    if (display == nullptr || xWindow == 0) return false;
    XSync(display, False);
    XWindowAttributes attributes;
    // IsViewable requires the window and all its ancestors to be mapped, so a window whose manager
    // frame is unmapped counts as off screen.
    return XGetWindowAttributes(display, xWindow, &attributes) && attributes.map_state == IsViewable;
}

bool IsStackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return false;
    XSync(display, False);
    // Stacking is kept among the root's children, so the frames are compared, not the client
    // windows.
    const Window top = Outermost(display, XWindowOf(upper));
    const Window bottom = Outermost(display, XWindowOf(lower));
    if (top == 0 || bottom == 0) return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
    // The children come bottom first.
    Window* const end = children + count;
    const Window* topAt = std::find(children, end, top);
    const Window* bottomAt = std::find(children, end, bottom);
    // Both windows must be found among the root's children; a window found later in the
    // bottom-first list is higher.
    const bool above = topAt != end && bottomAt != end && topAt > bottomAt;
    if (children != nullptr) XFree(children);
    return above;
}

void RaiseXWindow(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return;
    const Window outermost = Outermost(display, XWindowOf(window));
    if (outermost == 0) return;
    // The outermost window is raised, so under a manager its frame moves and the client window
    // moves with it.
    XRaiseWindow(display, outermost);
    XSync(display, False);
}

void RaiseFromAnotherProgram(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return;
    RaiseFromAnotherProgram(Outermost(display, XWindowOf(window)));
}

void RaiseFromAnotherProgram(unsigned long xWindow) {
    Display* display = ToolkitDisplay();
    if (display == nullptr || xWindow == 0) return;
    // A second connection to the same display string makes the raise come from a different client
    // than the toolkit.
    Display* other = XOpenDisplay(DisplayString(display));
    if (other == nullptr) return;
    XRaiseWindow(other, xWindow);
    // The request is synced before the connection closes, so the raise is done when this returns.
    XSync(other, False);
    XCloseDisplay(other);
}

std::vector<ScreenWindow> StackedWindowsOnScreen() {
    std::vector<ScreenWindow> windows;
    Display* display = ToolkitDisplay();
    if (display == nullptr) return windows;
    XSync(display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return windows;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Unmapped and unreadable windows are skipped. For a child of the root, the attribute
        // position is already in screen coordinates.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        ScreenWindow window;
        window.id = children[i];
        window.rect = wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
        char* name = nullptr;
        // The name stays empty when the window has no WM_NAME.
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            window.name = name;
            XFree(name);
        }
        windows.push_back(window);
    }
    if (children != nullptr) XFree(children);
    return windows;
}

unsigned long InputFocusProcess() {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return 0;
    XSync(display, False);
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    // None and PointerRoot name no window.
    if (window == None || window == PointerRoot) return 0;
    const Atom processAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window rootWindow = DefaultRootWindow(display);
    // The focus may sit on an inner window without _NET_WM_PID, so the walk climbs towards the
    // root until a window carries it. It returns 0 if none does or if a parent query fails.
    while (window != 0 && window != rootWindow) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        unsigned long process = 0;
        if (XGetWindowProperty(display, window, processAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                               &data) == Success &&
            data != nullptr) {
            // Format-32 items come as longs.
            if (type == XA_CARDINAL && format == 32 && count == 1) process = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        if (process != 0) return process;
        Window root = 0;
        window = ParentOf(display, window, root);
    }
    return 0;
}

void PresentWindow(wxTopLevelWindow* window) {
    if (window == nullptr || window->GetHandle() == nullptr) return;
    // Asks GTK to show and activate the window; the sync then pushes the resulting requests to the
    // server.
    gtk_window_present(GTK_WINDOW(window->GetHandle()));
    if (Display* display = ToolkitDisplay()) XSync(display, False);
}

namespace {

wxRect RectOnScreen(Display* display, Window window) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // XGetGeometry is used only for the size, because its position is relative to the parent,
    // which may be a manager frame.
    if (window == 0 || !XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        return wxRect();
    }
    Window child = 0;
    int screenX = 0;
    int screenY = 0;
    // Translating the origin to the root gives the screen position. For example, a client at 4, 20
    // inside a frame at 100, 50 yields 104, 70.
    if (!XTranslateCoordinates(display, window, root, 0, 0, &screenX, &screenY, &child)) return wxRect();
    return wxRect(screenX, screenY, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

wxRect ClientRectOnScreen(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return wxRect();
    XSync(display, False);
    // This is the toolkit's own X window, which excludes any title bar the manager draws.
    return RectOnScreen(display, XWindowOf(window));
}

wxRect OuterRectOnScreen(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return wxRect();
    XSync(display, False);
    // The outer rect includes the manager's frame and title bar; the gap between its top and the
    // client rect's top is the title bar's height.
    return RectOnScreen(display, Outermost(display, XWindowOf(window)));
}

bool HasWindowManagerFrame(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) return false;
    XSync(display, False);
    const Window client = XWindowOf(window);
    const Window outermost = Outermost(display, client);
    // The window has a manager frame only when the walk ends at a different window than the
    // client; 0 from either lookup means no.
    return client != 0 && outermost != 0 && outermost != client;
}

void SendCloseRequest(wxTopLevelWindow* window) {
    Display* display = ToolkitDisplay();
    const Window target = XWindowOf(window);
    if (display == nullptr || target == 0) return;
    // The event is built the way a window manager sends a close request: a WM_PROTOCOLS client
    // message whose first datum is WM_DELETE_WINDOW and whose second is the timestamp.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the target window, which here is this program.
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace apptest
