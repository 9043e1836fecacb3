#pragma once
// The viewer's orderly end on a request from outside (SIGTERM, SIGINT or SIGHUP):
// the loads that still run give up (their unpack folders go), the modal
// dialogs shown are cancelled (each runs a loop of its own), and the main
// window closes as when the user closes it, so that the main loop ends and
// the application object's orderly end (OnExit) runs. A second request does
// not wait for that: the unpack folders go and the viewer ends at once
// (platform/end_requests.h); so do they when the display is lost, before the
// toolkit ends the viewer (platform/display_loss.h). Interface thread only.

namespace orvane {

// Routes the requests to the orderly end and starts watching the modal
// dialogs; for the start-up, once the application object exists.
void HandleEndRequests();
// Stops watching the modal dialogs; for the end.
void StopWatchingDialogs();

}  // namespace orvane
