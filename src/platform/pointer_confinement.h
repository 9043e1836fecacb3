#pragma once
// Confining the mouse pointer to a screen rectangle while a control is held
// with the button (the bitmap slider, from each left press until the release).
//
// The system's confiner keeps the pointer inside for real where the toolkit
// draws on an X display (the viewer always does: it asks for the X11 backend
// on Wayland sessions): an active pointer grab confined to an invisible
// input-only window that covers the rectangle. Everywhere else (no GUI, or a
// display that is not X11) it only records the request. Either way it keeps
// the rectangle in force for the asking. Tests put a confiner of their own in
// place to read the requests.
//
// How the grab meets the toolkit's own mouse capture: the toolkit (GTK, over
// XInput 2) grabs the pointer itself when a control captures the mouse, and
// the X server refuses a core grab while a grab of another kind is active, so
// the confiner ends the toolkit's device grab and takes a core grab with the
// confine window in its place. That grab reports events to their windows as
// usual (owner events), so the toolkit keeps receiving the motion and the
// release as before; the toolkit's own release of its capture leaves the core
// grab alone, and Release lifts it. The X server drops the grab by itself when
// the viewer's connection closes.
//
// Thread rules: interface thread only (the grab is made on the toolkit's own
// X connection).

#include <memory>
#include <optional>

namespace platform {

// A rectangle in screen pixels (the display's own, physical pixels), both
// edges included (right and bottom are the last column and row inside).
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where confinement requests go.
class PointerConfiner {
public:
    virtual ~PointerConfiner() = default;
    // Keeps the pointer inside the rectangle until Release or the next Confine.
    virtual void Confine(const ScreenRect& rect) = 0;
    // Lets the pointer move freely again; harmless when nothing is confined.
    virtual void Release() = 0;
};

// The system's confiner: keeps the pointer inside on an X display, and
// remembers the rectangle in force.
class SystemPointerConfiner : public PointerConfiner {
public:
    SystemPointerConfiner();
    ~SystemPointerConfiner() override;
    void Confine(const ScreenRect& rect) override;
    void Release() override;
    // The rectangle asked for and not yet released, or nothing.
    std::optional<ScreenRect> Current() const;
    // Whether the display holds the pointer inside it now (false where
    // requests are only recorded, or when the display refused the grab).
    bool IsEnforced() const;

private:
    class Grab;
    std::optional<ScreenRect> current_;
    std::unique_ptr<Grab> grab_;
};

// Asks the current confiner (the system's unless replaced).
void ConfinePointer(const ScreenRect& rect);
void ReleasePointer();

// The rectangle the system's confiner holds, or nothing.
std::optional<ScreenRect> SystemPointerConfinement();
// Whether the system's confiner holds the pointer for real now.
bool IsSystemPointerConfinementEnforced();

// Puts a confiner in place of the current one and answers the previous one;
// null puts the system's confiner back. The caller keeps ownership.
PointerConfiner* SetPointerConfiner(PointerConfiner* confiner);

// Replaces the confiner for the object's life (tests).
class ScopedPointerConfiner {
public:
    explicit ScopedPointerConfiner(PointerConfiner* confiner) : previous_(SetPointerConfiner(confiner)) {}
    ~ScopedPointerConfiner() { SetPointerConfiner(previous_); }
    ScopedPointerConfiner(const ScopedPointerConfiner&) = delete;
    ScopedPointerConfiner& operator=(const ScopedPointerConfiner&) = delete;

private:
    PointerConfiner* previous_;
};

}  // namespace platform
