#pragma once
// Requests from outside to end the program: on this system the signals
// SIGTERM (a session ending, a service manager, kill), SIGINT (Ctrl+C in the
// terminal that started it) and SIGHUP (that terminal closed). Their default
// action kills the process on the spot, which leaves behind whatever the
// program would have cleaned up. A program started to ignore SIGHUP (nohup)
// goes on ignoring it: it was meant to outlive its terminal.
//
// The first request's handler never runs inside a signal handler: the signal
// handler only wakes the desktop library's main loop (GLib's, which the
// toolkit runs), which then runs the handler on the interface thread, where
// it may do anything, even when no other event comes.
//
// Any later request ends the program at once, also when the orderly end
// hangs or keeps the main loop from running: right in the signal handler,
// the paths kept for that (end_removals.h) are removed, and the program then
// ends as the signal's default action ends it.

#include <signal.h>

namespace platform {

// The signals that request the end.
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

using EndRequestHandler = void (*)();

// Routes the first end request to the handler, and ends the program at once
// on any later one; once the main loop's library is up. A later call only
// replaces the handler. False when the routing could not be set up.
[[nodiscard]] bool HandleEndRequests(EndRequestHandler handler);

}  // namespace platform
