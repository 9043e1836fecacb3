#include "platform/pointer_confinement.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>

#include <wx/app.h>
#include <wx/utils.h>

namespace platform {

namespace {

// The X display the toolkit draws on, or null: no GUI application, or a
// display that is not X11.
Display* ToolkitXDisplay() {
#ifdef __WXGTK__
    // Asked of the console base: in a program without a GUI the application
    // object is no GUI application.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (app == nullptr || !app->IsGUI()) return nullptr;
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
#else
    return nullptr;
#endif
}

// X errors during a grab are answers (a refused request), not faults: they
// are counted instead of reaching the toolkit's handler. Whatever the toolkit
// sent before is delivered to its own handler first.
std::atomic<int> g_xErrors{0};

int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        g_xErrors = 0;
        previous_ = XSetErrorHandler(CountXError);
    }
    ~XErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    bool Failed() {
        XSync(display_, False);
        return g_xErrors != 0;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

bool FitsTheProtocol(long value) { return value >= -32768 && value <= 32767; }

// The events the grab asks for where they would not reach a window of the
// viewer anyway; events for the viewer's own windows go to them as usual.
constexpr unsigned kGrabEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

int GrabConfinedTo(Display* display, Window fence) {
    return XGrabPointer(display, fence, True, kGrabEvents, GrabModeAsync, GrabModeAsync, fence, None, CurrentTime);
}

// Ends the pointer grab the toolkit made through XInput 2 for its mouse
// capture (its events keep coming through the core grab that replaces it).
void EndToolkitDeviceGrab(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return;
    int pointer = 0;
    if (!XIGetClientPointer(display, None, &pointer)) return;
    XIUngrabDevice(display, pointer, CurrentTime);
}

}  // namespace

// An active core pointer grab confined to an input-only window over the
// rectangle, kept at the bottom of the stacking order: it draws nothing and,
// being under every window, takes no events from them.
class SystemPointerConfiner::Grab {
public:
    static std::unique_ptr<Grab> Take(const ScreenRect& rect) {
        Display* display = ToolkitXDisplay();
        const long width = static_cast<long>(rect.right) - rect.left + 1;
        const long height = static_cast<long>(rect.bottom) - rect.top + 1;
        if (display == nullptr || width <= 0 || height <= 0) return nullptr;
        // The protocol's coordinates and sizes are 16-bit.
        if (!FitsTheProtocol(rect.left) || !FitsTheProtocol(rect.top) || !FitsTheProtocol(width) ||
            !FitsTheProtocol(height)) {
            return nullptr;
        }

        XErrorTrap trap(display);
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        const Window fence = XCreateWindow(display, DefaultRootWindow(display), rect.left, rect.top,
                                           static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, InputOnly,
                                           CopyFromParent, CWOverrideRedirect, &attributes);
        // Lowered before it is mapped, so it never lies over anything.
        XLowerWindow(display, fence);
        XMapWindow(display, fence);
        int status = GrabConfinedTo(display, fence);
        if (status == AlreadyGrabbed) {
            // The toolkit's own capture of the press; the core grab takes its place.
            EndToolkitDeviceGrab(display);
            status = GrabConfinedTo(display, fence);
        }
        if (status != GrabSuccess || trap.Failed()) {
            if (status == GrabSuccess) XUngrabPointer(display, CurrentTime);
            XDestroyWindow(display, fence);
            return nullptr;
        }
        return std::unique_ptr<Grab>(new Grab(display, fence));
    }

    ~Grab() {
        XErrorTrap trap(display_);
        XUngrabPointer(display_, CurrentTime);
        XDestroyWindow(display_, fence_);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

private:
    Grab(Display* display, Window fence) : display_(display), fence_(fence) {}

    Display* display_;
    Window fence_;
};

namespace {

SystemPointerConfiner systemConfiner;
std::atomic<PointerConfiner*> currentConfiner{&systemConfiner};

}  // namespace

SystemPointerConfiner::SystemPointerConfiner() = default;

SystemPointerConfiner::~SystemPointerConfiner() {
    // At exit the toolkit's display may be gone already; the X server drops
    // the grab and the window with the connection.
    (void)grab_.release();
}

void SystemPointerConfiner::Confine(const ScreenRect& rect) {
    grab_.reset();
    current_ = rect;
    grab_ = Grab::Take(rect);
}

void SystemPointerConfiner::Release() {
    grab_.reset();
    current_.reset();
}

std::optional<ScreenRect> SystemPointerConfiner::Current() const { return current_; }

bool SystemPointerConfiner::IsEnforced() const { return grab_ != nullptr; }

void ConfinePointer(const ScreenRect& rect) { currentConfiner.load()->Confine(rect); }

void ReleasePointer() { currentConfiner.load()->Release(); }

std::optional<ScreenRect> SystemPointerConfinement() { return systemConfiner.Current(); }

bool IsSystemPointerConfinementEnforced() { return systemConfiner.IsEnforced(); }

PointerConfiner* SetPointerConfiner(PointerConfiner* confiner) {
    PointerConfiner* previous = currentConfiner.exchange(confiner ? confiner : &systemConfiner);
    return previous == &systemConfiner ? nullptr : previous;
}

}  // namespace platform
