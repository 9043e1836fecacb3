// The desktop's windows on the real display: finding another program's
// window, its owner and rectangle, and asking it to close.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/process.h"
#include "offpath_platform/window_system.h"
#include "offpath/processes.h"

namespace {

// How long the test waits for the window owner, in milliseconds.
constexpr std::uint32_t kPatienceMs =
    static_cast<std::uint32_t>(std::chrono::milliseconds(testsupport::kPatience).count());

// Starts the window owner with a title of its own; waits for its window
// (while the owner runs).
class OwnedWindow {
public:
    explicit OwnedWindow(const wxString& title) : title_(title) {
        const char* program = std::getenv("WINDOW_OWNER");
        if (!program || !platform::SpawnProcess({program, title}, owner_)) return;
        const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
        while (window_ == 0 && !owner_.Wait(0) && std::chrono::steady_clock::now() < end) {
            window_ = utility::FindTopWindow("", title_);
            if (window_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~OwnedWindow() {
        if (owner_.IsValid() && !owner_.Wait(0)) kill(static_cast<pid_t>(owner_.Id()), SIGKILL);
    }

    platform::ChildProcess& Owner() { return owner_; }
    platform::WindowId Window() const { return window_; }

private:
    wxString title_;
    platform::ChildProcess owner_;
    platform::WindowId window_ = 0;
};

TEST(DesktopWindows, AnotherProgramsWindowIsFoundAndAskedToClose) {
    const wxString title = wxString::Format("Brinvale window test %d", static_cast<int>(getpid()));
    OwnedWindow owned(title);
    ASSERT_TRUE(owned.Owner().IsValid()) << "the window owner did not start";
    ASSERT_NE(owned.Window(), 0u) << "its window did not appear";

    platform::WindowSystem& desktop = platform::GetWindowSystem();
    EXPECT_EQ(desktop.OwnerProcess(owned.Window()), owned.Owner().Id());
    EXPECT_EQ(utility::FindTopWindow("", title + " (not this one)"), 0u);
    platform::WindowRect rect;
    ASSERT_TRUE(desktop.GetWindowRect(owned.Window(), rect));
    EXPECT_GT(rect.right - rect.left, 100);
    EXPECT_GT(rect.bottom - rect.top, 100);
    EXPECT_TRUE(utility::AllowAnyForegroundWindow());

    // A process without windows answers false.
    utility::ProcessInformation windowless;
    ASSERT_TRUE(utility::RunProgram(windowless, "sleep 10", false));
    EXPECT_FALSE(utility::CloseProcessWindows(windowless.processId, 500));
    kill(static_cast<pid_t>(windowless.processId), SIGKILL);

    // Asked to close, the program closes its window and ends (exit code 0:
    // by its window's close, not by its guard). The answer comes once the
    // process is gone; its handle learns of the end a moment later.
    ASSERT_TRUE(utility::CloseProcessWindows(owned.Owner().Id(), kPatienceMs));
    EXPECT_TRUE(owned.Owner().Wait(kPatienceMs));
    int code = -1;
    EXPECT_TRUE(owned.Owner().GetExitCode(code));
    EXPECT_EQ(code, 0);
}

TEST(DesktopWindows, WithoutATrayThereIsNothingToRefresh) {
    // No notification area on this display: nothing is found and nothing is sent.
    EXPECT_EQ(utility::FindTopWindow("Shell_TrayWnd", ""), 0u);
    utility::RefreshTrayIcons();
}

}  // namespace
