#pragma once
// Requests from outside to end the program: on this system the signals
// SIGTERM (a session ending, a service manager, kill) and SIGINT (Ctrl+C in
// the terminal that started it). Their default action kills the process on
// the spot, which leaves behind whatever the program would have cleaned up.
//
// The handler never runs inside a signal handler: the desktop library's main
// loop (GLib's, which the toolkit runs) watches the signals, wakes up for one
// even when no other event comes, and runs the handler on the interface
// thread, where it may do anything.

namespace platform {

using EndRequestHandler = void (*)();

// Routes the end requests to the handler, once the main loop's library is up. The
// first request puts the signals' default action back, so that a second one
// ends the program at once even when the orderly end hangs. False when the
// routing could not be set up.
[[nodiscard]] bool HandleEndRequests(EndRequestHandler handler);

}  // namespace platform
