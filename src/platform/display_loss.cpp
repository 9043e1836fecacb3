#include "platform/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/end_removals.h"

namespace platform {

namespace {

// The exit status of a program whose display was lost, as the X library's
// own handler gives it.
constexpr int kDisplayLostStatus = 1;

// The handler that was in place before (the toolkit's).
std::atomic<XIOErrorHandler> previousHandler{nullptr};
std::atomic<bool> watching{false};

// May run on any thread that uses the display, while others go on.
int OnDisplayLost(Display* display) {
    // The toolkit's handler tells a closed connection from other errors by errno.
    const int lostErrno = errno;
    RemoveEndRemovals();
    errno = lostErrno;
    if (XIOErrorHandler previous = previousHandler.load()) return previous(display);
    _exit(kDisplayLostStatus);
}

}  // namespace

void RemoveEndRemovalsOnDisplayLoss() {
    if (watching.exchange(true)) return;
    previousHandler.store(XSetIOErrorHandler(OnDisplayLost));
}

}  // namespace platform
