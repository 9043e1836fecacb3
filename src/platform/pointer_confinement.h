#pragma once
// Confining the mouse pointer to a screen rectangle while a control is dragged.
// Windowing systems differ in what they allow: here the request is recorded
// and not enforced, since a control that holds the mouse capture keeps getting
// motion outside its window and clamps the position itself, which gives the
// same drag. Tests put a confiner of their own in place to read the requests.

#include <optional>

namespace platform {

// A rectangle in screen pixels, both edges included (right and bottom are the
// last column and row inside).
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

// The system's confiner: remembers the rectangle in force.
class SystemPointerConfiner : public PointerConfiner {
public:
    void Confine(const ScreenRect& rect) override;
    void Release() override;
    // The rectangle in force, or nothing.
    std::optional<ScreenRect> Current() const;

private:
    std::optional<ScreenRect> current_;
};

// Asks the current confiner (the system's unless replaced).
void ConfinePointer(const ScreenRect& rect);
void ReleasePointer();

// The rectangle the system's confiner holds, or nothing.
std::optional<ScreenRect> SystemPointerConfinement();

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
