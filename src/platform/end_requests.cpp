#include "platform/end_requests.h"

#include <signal.h>

#include <atomic>

#include <wx/app.h>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT};

std::atomic<EndRequestHandler> endHandler{nullptr};

// Called by the application object from its main loop, not in signal context.
void OnEndSignal(int) {
    // Changing the toolkit's own table here would upset the loop that called
    // us: the action is reset below the toolkit.
    for (int signal : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    if (EndRequestHandler handler = endHandler.load()) handler();
}

}  // namespace

bool HandleEndRequests(EndRequestHandler handler) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app == nullptr || handler == nullptr) return false;
    endHandler.store(handler);
    bool installed = true;
    for (int signal : kEndSignals) installed = app->SetSignalHandler(signal, OnEndSignal) && installed;
    return installed;
}

}  // namespace platform
