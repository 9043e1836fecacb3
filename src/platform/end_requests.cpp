#include "platform/end_requests.h"

#include <glib-unix.h>
#include <signal.h>

#include <atomic>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT};

std::atomic<EndRequestHandler> endHandler{nullptr};
guint sources[sizeof kEndSignals / sizeof kEndSignals[0]] = {};

// Runs from the main loop on the interface thread, not in signal context.
gboolean OnEndSignal(gpointer) {
    // With its last watch gone GLib puts the signal's default action back,
    // so that a second request ends the program at once. This source goes
    // by the answer below; the others are removed here.
    const guint current = g_source_get_id(g_main_current_source());
    for (guint& source : sources) {
        if (source != 0 && source != current) g_source_remove(source);
        source = 0;
    }
    if (EndRequestHandler handler = endHandler.load()) handler();
    return G_SOURCE_REMOVE;
}

}  // namespace

bool HandleEndRequests(EndRequestHandler handler) {
    if (handler == nullptr) return false;
    endHandler.store(handler);
    bool installed = true;
    for (std::size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i) {
        if (sources[i] != 0) continue;
        // GLib's watch wakes the main loop itself (a bare signal would wait for the next event).
        sources[i] = g_unix_signal_add(kEndSignals[i], OnEndSignal, nullptr);
        installed = installed && sources[i] != 0;
    }
    return installed;
}

}  // namespace platform
