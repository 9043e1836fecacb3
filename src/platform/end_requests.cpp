#include "platform/end_requests.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/end_removals.h"

namespace platform {

namespace {

std::atomic<EndRequestHandler> endHandler{nullptr};
// Requests so far; the first goes to the handler, any later one ends the program.
std::atomic<int> requests{0};
// The first request's way from the signal handler to the main loop: the
// signal's number, written as one byte.
int requestPipe[2] = {-1, -1};
guint requestWatch = 0;
bool installed = false;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<EndRequestHandler>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// Ends the program at once, as the signal's default action does, but first
// removes what must not outlive it. Async-signal-safe.
void EndAtOnce(int signal) {
    RemoveEndRemovals();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int end : kEndSignals) sigaction(end, &fallback, nullptr);
    // Blocked while this handler runs: it ends the process once the handler returns.
    raise(signal);
}

// The signal handler: only async-signal-safe calls.
void OnEndSignal(int signal) {
    // The interrupted code may be between a call and its look at errno.
    const int interruptedErrno = errno;
    if (requests.fetch_add(1, std::memory_order_acq_rel) > 0) {
        EndAtOnce(signal);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The pipe cannot be full: it carries this one byte.
    if (write(requestPipe[1], &byte, 1) != 1) EndAtOnce(signal);
    errno = interruptedErrno;
}

// Runs from the main loop on the interface thread, not in signal context.
gboolean OnEndRequest(gint fd, GIOCondition, gpointer) {
    unsigned char byte = 0;
    while (read(fd, &byte, 1) == 1) {
    }
    if (EndRequestHandler handler = endHandler.load()) handler();
    return G_SOURCE_CONTINUE;  // the pipe stays open; later requests never come through it
}

}  // namespace

bool HandleEndRequests(EndRequestHandler handler) {
    if (handler == nullptr) return false;
    endHandler.store(handler);
    if (installed) return true;
    if (pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    // GLib's watch wakes the main loop itself (a bare signal would wait for the next event).
    requestWatch = g_unix_fd_add(requestPipe[0], G_IO_IN, OnEndRequest, nullptr);
    if (requestWatch == 0) {
        close(requestPipe[0]);
        close(requestPipe[1]);
        requestPipe[0] = requestPipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // One request at a time on a thread; the other one waits for it.
    for (int end : kEndSignals) sigaddset(&action.sa_mask, end);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int end : kEndSignals) {
        struct sigaction inherited {};
        if (end == SIGHUP && sigaction(end, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        ok = sigaction(end, &action, nullptr) == 0 && ok;
    }
    installed = true;
    return ok;
}

}  // namespace platform
