#include "platform/window_system.h"

#include <atomic>

namespace platform {

namespace {

// This system's desktops give no program a say over other programs'
// windows, and their panels keep no notification-area icons of ended
// programs: there are no windows to look at, and bringing a window to the
// front needs no permission.
class DesktopWithoutWindowAccess : public WindowSystem {
public:
    bool AllowAnyForeground() override { return true; }
    std::vector<WindowId> TopWindows() override { return {}; }
    ProcessId OwnerProcess(WindowId) override { return 0; }
    bool PostClose(WindowId) override { return false; }
    WindowId FindTopWindow(const wxString&, const wxString&) override { return 0; }
    WindowId FindChild(WindowId, const wxString&) override { return 0; }
    bool GetWindowRect(WindowId, WindowRect&) override { return false; }
    bool SendMouseMove(WindowId, int, int) override { return false; }
};

DesktopWithoutWindowAccess g_systemWindows;
std::atomic<WindowSystem*> g_current{nullptr};

}  // namespace

WindowSystem& GetWindowSystem() {
    WindowSystem* current = g_current.load();
    return current ? *current : g_systemWindows;
}

WindowSystem* SetWindowSystem(WindowSystem* system) {
    WindowSystem* previous = g_current.exchange(system);
    return previous ? previous : &g_systemWindows;
}

}  // namespace platform
