// Starting programs and waiting for them, the modal wait of RunBlocking,
// process lookup, and the desktop's windows through a stand-in.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "harness/test_support.h"
#include "offpath_platform/process.h"
#include "offpath_platform/window_system.h"
#include "offpath/folder_test_support.h"
#include "offpath/processes.h"

namespace fs = boost::filesystem;
using foldertest::Text;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// How long a test waits for another program, in milliseconds.
constexpr std::uint32_t kPatienceMs =
    static_cast<std::uint32_t>(std::chrono::milliseconds(testsupport::kPatience).count());
// The same patience as an int, for the waits below, while the run functions take the unsigned
// count.
constexpr int kPatienceWaitMs = static_cast<int>(kPatienceMs);

// Whether the file appears before the test's patience runs out.
bool Appears(const fs::path& path) {
    // Polls every 10 ms until the deadline; the final check still counts a file that appeared
    // during the last sleep.
    const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
}

TEST(RunProgramAndWait, AnswersWhetherTheProgramEndedInTime) {
    testsupport::TempDir dir;
    const fs::path marker = dir.Path() / "marker";
    // A time-out of 0 answers at once, and the program runs on: it ends only
    // once the test lets it (the gate file appears), so it has not ended when
    // the answer comes, however slow the machine.
    const fs::path gate = dir.Path() / "gate";
    // The command waits in a shell loop for the gate file, then touches the marker; with a
    // time-out of 0 the call answers false while the loop still runs.
    EXPECT_FALSE(utility::RunProgramAndWait(
        "sh -c 'while [ ! -e \"" + Text(gate) + "\" ]; do sleep 0.01; done; touch \"" + Text(marker) + "\"'", 0,
        false));
    // No marker yet, since the gate does not exist, which shows the call returned without waiting
    // for the program.
    EXPECT_FALSE(fs::exists(marker));
    dir.Write("gate", "");
    EXPECT_TRUE(Appears(marker));

    EXPECT_TRUE(utility::RunProgramAndWait("true", kPatienceMs, false));
    // True although the exit code is 4: the answer says the program ended, not that it succeeded.
    EXPECT_TRUE(utility::RunProgramAndWaitForever("sh -c 'exit 4'", true));
    EXPECT_FALSE(utility::RunProgramAndWait("/nonexistent/program", 5000, false));
    // An empty command starts nothing and answers false.
    EXPECT_FALSE(utility::RunProgramAndWait("", 5000, false));
    EXPECT_FALSE(utility::StartProgram("no-such-program-anywhere", false));
}

TEST(StartProgram, LeavesNoEndedChildBehind) {
    utility::ProcessInformation info;
    // RunProgram fills info with the started process's id, thread id and handle.
    ASSERT_TRUE(utility::RunProgram(info, "true", false));
    const platform::ProcessId id = info.processId;
    EXPECT_GT(id, 0);
    // The thread id reported is the process id itself.
    EXPECT_EQ(info.threadId, id);
    utility::CloseProcessHandles(info);
    // Closing the handles leaves info.process invalid.
    EXPECT_FALSE(info.process.IsValid());
    // Nobody holds a handle any more; the child is reaped all the same.
    EXPECT_TRUE(platform::WaitForProcessEnd(id, kPatienceWaitMs));
    // No /proc entry is left, so the ended child was reaped rather than left as a zombie, which
    // would keep its entry.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(id)));
}

TEST(RunBlocking, AnswersTheExitCodeFromHowTheCommandEnded) {
    struct Case {
        const char* command;
        bool answered;
        std::uint32_t code;
    };
    // answered is whether RunBlocking returns true and writes code; commands killed by a signal or
    // never started do neither.
    const Case cases[] = {
        {"true", true, 0},
        {"sh -c 'exit 3'", true, 3},
        {"sh -c 'exit 255'", true, 255},
        // Killed by a signal: no exit code of its own, and never success.
        {"sh -c 'kill -9 $$'", false, 0},
        {"sh -c 'kill -TERM $$'", false, 0},
        {"/nonexistent/program", false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a marker: when the answer is false, code must come back untouched.
        std::uint32_t code = 12345;
        EXPECT_EQ(utility::RunBlocking(c.command, &code), c.answered) << c.command;
        EXPECT_EQ(code, c.answered ? c.code : 12345u) << c.command;
    }
    // A null code pointer is accepted; the answer is still true because the command ended with an
    // exit code of its own.
    EXPECT_TRUE(utility::RunBlocking("sh -c 'exit 9'", nullptr));
}

TEST(RunBlocking, TheInterfaceHandlesEventsWithItsWindowsDisabledWhileItWaits) {
    // A shown top-level window, so the test can see whether RunBlocking disables it during the
    // wait.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "waiting");
    frame->Show();
    bool handled = false;
    bool enabledMeanwhile = true;
    // The command ends only once the event was handled (it makes the gate).
    testsupport::TempDir dir;
    const fs::path gate = dir.Path() / "gate";
    // Queued for the event loop: it runs only if RunBlocking dispatches events while it waits, and
    // since it makes the gate, the command would otherwise never end.
    wxTheApp->CallAfter([&] {
        handled = true;
        enabledMeanwhile = frame->IsEnabled();
        dir.Write("gate", "");
    });
    std::uint32_t code = 1;
    EXPECT_TRUE(utility::RunBlocking("sh -c 'while [ ! -e \"" + Text(gate) + "\" ]; do sleep 0.01; done'", &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(handled);
    // The frame was disabled while the event was handled and is enabled again once RunBlocking has
    // returned.
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(frame->IsEnabled());
    // Destroy, not delete, is how a wx top-level window is freed.
    frame->Destroy();
}

TEST(RunProgramAndWaitResponsive, HandlesEventsBetweenSlices) {
    bool handled = false;
    // The program ends only once the event was handled (it makes the gate).
    testsupport::TempDir dir;
    const fs::path gate = dir.Path() / "gate";
    // As above, the program ends only after this queued call runs, so the wait must handle events
    // between its slices.
    wxTheApp->CallAfter([&] {
        handled = true;
        dir.Write("gate", "");
    });
    EXPECT_TRUE(utility::RunProgramAndWaitResponsive(
        "sh -c 'while [ ! -e \"" + Text(gate) + "\" ]; do sleep 0.01; done'", false));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(utility::RunProgramAndWaitResponsive("/nonexistent/program", false));
}

TEST(ProcessBlocker, KeepsOnlyAKnownExitCode) {
    utility::ProcessBlocker blocker;
    EXPECT_FALSE(blocker.HasExitCode());
    // OnTerminate takes a process id and a status; a status of 7 is kept as the exit code.
    blocker.OnTerminate(1, 7);
    EXPECT_TRUE(blocker.HasExitCode());
    EXPECT_EQ(blocker.GetExitCode(), 7u);
    // A status of -1 counts as unknown and clears the code kept before.
    blocker.OnTerminate(1, -1);
    EXPECT_FALSE(blocker.HasExitCode());
}

TEST(RunElevated, RunsTheFileThroughTheElevationProgram) {
    testsupport::TempDir dir;
    // "env" runs its arguments as a command, as the elevation program does once consent is given.
    const wxString previous = platform::SetElevationProgram("env");
    const fs::path made = dir.Path() / "made by elevated";
    // The file exists right after the call returns, so this call waited for the command; the
    // quotes keep the space in the path as one argument.
    EXPECT_TRUE(utility::RunElevated("touch", "\"" + Text(made) + "\"", true, false));
    EXPECT_TRUE(fs::exists(made));
    const fs::path later = dir.Path() / "later";
    // With these flags the test does not count on the call having waited, and polls for the file
    // instead.
    EXPECT_TRUE(utility::RunElevated("sh", "-c 'sleep 0.2; touch \"" + Text(later) + "\"'", false, true));
    EXPECT_TRUE(Appears(later));
    // An elevation program that cannot be run makes the call answer false, and nothing is created.
    platform::SetElevationProgram("/nonexistent/elevation");
    EXPECT_FALSE(utility::RunElevated("touch", Text(dir.Path() / "never"), true, false));
    EXPECT_FALSE(fs::exists(dir.Path() / "never"));
    // Reached even after a failed EXPECT, since EXPECT does not leave the test.
    platform::SetElevationProgram(previous);
}

TEST(FindProcessIdByName, FindsARunningProgramWrittenInAnyCase) {
    testsupport::TempDir dir;
    // A copy of sleep under a name of its own, so the lookup by name can match only this process.
    const fs::path program = dir.Path() / "brinvale-sleeper";
    fs::copy_file("/bin/sleep", program);
    // Makes the copy executable so it can be started.
    chmod(program.c_str(), 0755);
    utility::ProcessInformation info;
    // Running until the test kills it.
    ASSERT_TRUE(utility::RunProgram(info, Text(program) + " 600", false));
    EXPECT_EQ(utility::FindProcessIdByName("BRINVALE-SLEEPER"), info.processId);
    EXPECT_EQ(utility::FindProcessIdByName("brinvale-sleeper"), info.processId);
    // A name that only begins the program's name matches nothing; the whole name must match, in
    // any case.
    EXPECT_EQ(utility::FindProcessIdByName("brinvale-sleep"), 0);
    EXPECT_EQ(utility::FindProcessIdByName(""), 0);
    kill(static_cast<pid_t>(info.processId), SIGKILL);
    // Waiting reaps the killed child, after which no process of that name is found.
    EXPECT_TRUE(info.process.Wait(kPatienceWaitMs));
    EXPECT_EQ(utility::FindProcessIdByName("brinvale-sleeper"), 0);
}

TEST(GetWorkingSetKB, GrowsWithTouchedMemory) {
    const double before = utility::GetWorkingSetKB();
    EXPECT_GT(before, 0.0);
    // 64 MiB with every byte set to 1, so every page is touched.
    std::vector<char> block(64 * 1024 * 1024, 1);
    const double after = utility::GetWorkingSetKB();
    // At least 32 MiB (32 * 1024 KB) more, half the block, to leave room; reading the block in the
    // message keeps it in use until after the measure.
    EXPECT_GT(after, before + 32 * 1024) << static_cast<int>(block[block.size() / 2]);
}

// A desktop of known windows that records what it was asked to do.
class FakeDesktop : public platform::WindowSystem {
public:
    // One window: its owning process, class, title, parent (0 for a top-level window) and
    // rectangle.
    struct Window {
        platform::ProcessId owner = 0;
        wxString className;
        wxString title;
        platform::WindowId parent = 0;
        platform::WindowRect rect;
    };

    // Installs itself as the window system for its lifetime and puts back the one it replaced on
    // destruction, so desktops must end in the reverse order of their creation.
    FakeDesktop() : previous_(platform::SetWindowSystem(this)) {}
    ~FakeDesktop() override { platform::SetWindowSystem(previous_); }

    bool AllowAnyForeground() override { return allowForeground; }
    // The top-level windows in ascending id order, since windows is a std::map.
    std::vector<platform::WindowId> TopWindows() override {
        std::vector<platform::WindowId> top;
        for (const auto& [id, window] : windows) {
            if (window.parent == 0) top.push_back(id);
        }
        return top;
    }
    platform::ProcessId OwnerProcess(platform::WindowId id) override {
        // count first, so an unknown id answers 0 without operator[] inserting a default window.
        return windows.count(id) ? windows[id].owner : 0;
    }
    bool PostClose(platform::WindowId id) override {
        // Every request is recorded, whether delivered or not.
        closed.push_back(id);
        if (!deliverClose) return false;
        // The owner closes its window and ends, as a well-behaved program does.
        if (windows.count(id)) kill(static_cast<pid_t>(windows[id].owner), SIGTERM);
        return true;
    }
    platform::WindowId FindTopWindow(const wxString& className, const wxString& title) override {
        for (const auto& [id, window] : windows) {
            // An empty class name or title matches any; the lowest matching id wins.
            if (window.parent == 0 && (className.empty() || window.className == className) &&
                (title.empty() || window.title == title)) {
                return id;
            }
        }
        return 0;
    }
    platform::WindowId FindChild(platform::WindowId parent, const wxString& className) override {
        for (const auto& [id, window] : windows) {
            // Only direct children with exactly this class; the lowest id wins.
            if (window.parent == parent && window.className == className) return id;
        }
        return 0;
    }
    bool GetWindowRect(platform::WindowId id, platform::WindowRect& rect) override {
        if (!windows.count(id)) return false;
        rect = windows[id].rect;
        return true;
    }
    bool SendMouseMove(platform::WindowId id, int x, int y) override {
        // Packs the position as y * 65536 + x, the form the tray test's expected positions use.
        moves.push_back({id, y * 65536 + x});
        return true;
    }

    std::map<platform::WindowId, Window> windows;
    std::vector<platform::WindowId> closed;
    std::vector<std::pair<platform::WindowId, int>> moves;
    // Whether PostClose delivers the request; when false it answers false and signals nothing.
    bool deliverClose = true;
    bool allowForeground = true;

private:
    platform::WindowSystem* previous_;
};

TEST(CloseProcessWindows, AsksTheProcesssFirstWindowToCloseAndWaitsForItsEnd) {
    FakeDesktop desktop;
    // Both run until the test ends them.
    utility::ProcessInformation owner;
    ASSERT_TRUE(utility::RunProgram(owner, "sleep 600", false));
    utility::ProcessInformation windowless;
    ASSERT_TRUE(utility::RunProgram(windowless, "sleep 600", false));
    // Fields in order owner, class, title; parent 0 makes all three top-level windows. Window 7
    // belongs to another process id.
    desktop.windows[7] = {4242424, "Other", "someone else's"};
    desktop.windows[8] = {owner.processId, "Main", "the owner's"};
    desktop.windows[9] = {owner.processId, "Second", "the owner's too"};

    // A process without windows: nothing is posted.
    EXPECT_FALSE(utility::CloseProcessWindows(windowless.processId, 1000));
    EXPECT_THAT(desktop.closed, IsEmpty());
    // A request that cannot be delivered.
    desktop.deliverClose = false;
    EXPECT_FALSE(utility::CloseProcessWindows(owner.processId, 1000));
    // Only window 8, the owner's first by id, is asked to close; window 9 is not.
    EXPECT_THAT(desktop.closed, ElementsAre(8));
    // Delivered: the process ends within the time.
    desktop.deliverClose = true;
    // Delivered this time: the SIGTERM ends sleep within the time, so the answer is true.
    EXPECT_TRUE(utility::CloseProcessWindows(owner.processId, kPatienceMs));
    EXPECT_THAT(desktop.closed, ElementsAre(8, 8));
    // A process that is gone.
    EXPECT_TRUE(owner.process.Wait(kPatienceWaitMs));
    // The process is gone, so the answer is false.
    EXPECT_FALSE(utility::CloseProcessWindows(owner.processId, 1000));

    kill(static_cast<pid_t>(windowless.processId), SIGKILL);
    EXPECT_TRUE(windowless.process.Wait(kPatienceWaitMs));
}

TEST(CloseProcessWindows, ATimeOutAnswersFalseAndTheProcessRunsOn) {
    FakeDesktop desktop;
    testsupport::TempDir dir;
    const fs::path ignoring = dir.Path() / "ignoring";
    // trap "" TERM makes the shell ignore SIGTERM, and the sleep it execs keeps that, since
    // ignored signals stay ignored across exec.
    utility::ProcessInformation stubborn;
    // The program ignores the request to end (it says so once it does) and
    // runs until the test kills it.
    ASSERT_TRUE(utility::RunProgram(stubborn,
                                    "sh -c 'trap \"\" TERM; touch \"" + Text(ignoring) + "\"; exec sleep 600'", false));
    // The touch comes after the trap, so once the file exists SIGTERM is already ignored and
    // cannot end the shell early.
    ASSERT_TRUE(Appears(ignoring));
    desktop.windows[3] = {stubborn.processId, "Main", "stubborn"};
    // The request is delivered but the process does not end within 200 ms, so the answer is false.
    EXPECT_FALSE(utility::CloseProcessWindows(stubborn.processId, 200));
    // Wait(0) answers false: the process still runs.
    EXPECT_FALSE(stubborn.process.Wait(0));
    kill(static_cast<pid_t>(stubborn.processId), SIGKILL);
    EXPECT_TRUE(stubborn.process.Wait(kPatienceWaitMs));
}

TEST(RefreshTrayIcons, SweepsEveryOtherPixelOfTheIconBar) {
    struct Case {
        bool withPager;
        platform::WindowRect rect;
        std::vector<int> positions;
    };
    // With {100, 10, 105, 14} the bar is 105 - 100 = 5 wide and 14 - 10 = 4 high; odd offsets
    // below those give x 1 and 3 and y 1 and 3, x varying first. {0, 0, 3, 2} gives only (1, 1),
    // and a bar 1 high gives none.
    const Case cases[] = {
        {true, {100, 10, 105, 14}, {1 * 65536 + 1, 3 * 65536 + 1, 1 * 65536 + 3, 3 * 65536 + 3}},
        {false, {0, 0, 3, 2}, {1 * 65536 + 1}},
        {true, {0, 0, 40, 1}, {}},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.windows[1] = {0, "Shell_TrayWnd", ""};
        desktop.windows[2] = {0, "TrayNotifyWnd", "", 1};
        // With a pager the bar hangs under SysPager (3), else directly under TrayNotifyWnd (2);
        // both chains lead to it.
        const platform::WindowId barParent = c.withPager ? 3 : 2;
        if (c.withPager) desktop.windows[3] = {0, "SysPager", "", 2};
        desktop.windows[4] = {0, "ToolbarWindow32", "", barParent, c.rect};
        utility::RefreshTrayIcons();
        std::vector<int> positions;
        for (const auto& [window, position] : desktop.moves) {
            // Every move goes to the bar, window 4.
            EXPECT_EQ(window, 4u);
            positions.push_back(position);
        }
        EXPECT_EQ(positions, c.positions);
    }
    // Without the bar nothing is sent.
    FakeDesktop empty;
    // The tray window alone, with none of the children the bar is reached through.
    empty.windows[1] = {0, "Shell_TrayWnd", ""};
    utility::RefreshTrayIcons();
    EXPECT_THAT(empty.moves, IsEmpty());
}

TEST(Desktop, QuestionsGoToTheCurrentWindowSystem) {
    FakeDesktop desktop;
    desktop.windows[5] = {1, "Viewer", "Arvenna Brin Vale"};
    // An empty class or title matches any; when both are given, both must match.
    EXPECT_EQ(utility::FindTopWindow("Viewer", ""), 5u);
    EXPECT_EQ(utility::FindTopWindow("", "Arvenna Brin Vale"), 5u);
    EXPECT_EQ(utility::FindTopWindow("Viewer", "Other"), 0u);
    desktop.allowForeground = false;
    // AllowAnyForegroundWindow passes on the window system's answer.
    EXPECT_FALSE(utility::AllowAnyForegroundWindow());
}

}  // namespace
