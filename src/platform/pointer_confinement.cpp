#include "platform/pointer_confinement.h"

#include <atomic>

namespace platform {

namespace {

SystemPointerConfiner systemConfiner;
std::atomic<PointerConfiner*> currentConfiner{&systemConfiner};

}  // namespace

void SystemPointerConfiner::Confine(const ScreenRect& rect) { current_ = rect; }

void SystemPointerConfiner::Release() { current_.reset(); }

std::optional<ScreenRect> SystemPointerConfiner::Current() const { return current_; }

void ConfinePointer(const ScreenRect& rect) { currentConfiner.load()->Confine(rect); }

void ReleasePointer() { currentConfiner.load()->Release(); }

std::optional<ScreenRect> SystemPointerConfinement() { return systemConfiner.Current(); }

PointerConfiner* SetPointerConfiner(PointerConfiner* confiner) {
    PointerConfiner* previous = currentConfiner.exchange(confiner ? confiner : &systemConfiner);
    return previous == &systemConfiner ? nullptr : previous;
}

}  // namespace platform
