/*
 * Starts other programs through platform::SpawnProcess and waits for them in three ways: a
 * blocking wait with an optional limit, a wait in one-second slices that handles interface events
 * in between, and a modal event loop. In that modal case (RunBlocking), an ExitWatch timer polls
 * the child and calls ProcessBlocker::OnTerminate, which stores the status and schedules the
 * loop's exit. The loop must be handed to the blocker before the child is spawned and the timer
 * started. The remaining functions are thin wrappers over the platform's named mutex, window
 * system and process list.
 */
#include "offpath/processes.h"

#include <limits>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace utility {

namespace {

// How often the modal loop of RunBlocking looks whether its process ended.
constexpr int kExitPollMs = 20;
// The slice that RunProgramAndWaitResponsive waits between event passes.
constexpr int kResponsiveSliceMs = 1000;
// The status handed to ProcessBlocker::OnTerminate when the process left no exit code.
constexpr int kUnknownExitStatus = -1;

// Watches a child from the interface thread and tells the blocker once it ended.
class ExitWatch : public wxTimer {
public:
    // Keeps the child and a reference to the blocker; the blocker must outlive the watch, as it
    // does in RunBlocking.
    ExitWatch(const platform::ChildProcess& child, ProcessBlocker& blocker) : child_(child), blocker_(blocker) {}

    void Notify() override {
        // A zero wait only tests whether the child has ended; until then, each timer tick returns
        // here.
        if (!child_.Wait(0)) return;
        // Stopped before reporting so that a later tick cannot report the same end a second time.
        Stop();
        int code = 0;
        // When no exit code can be had, -1 is passed on, which OnTerminate treats as an unknown
        // code.
        const int status = child_.GetExitCode(code) ? code : kUnknownExitStatus;
        blocker_.OnTerminate(static_cast<int>(child_.Id()), status);
    }

private:
    platform::ChildProcess child_;
    ProcessBlocker& blocker_;
};

// A waiting time in milliseconds as the platform takes it: negative for no limit.
int ToWaitMs(std::uint32_t timeoutMs) {
    // kWaitForever and any value above the largest int map to -1 (no limit); for example,
    // 3000000000 gives -1, and 5000 stays 5000.
    if (timeoutMs == kWaitForever || timeoutMs > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return -1;
    return static_cast<int>(timeoutMs);
}

bool Spawn(const wxString& commandLine, platform::ChildProcess& child) {
    // The command line is split into a program and its arguments before spawning.
    return platform::SpawnProcess(platform::SplitCommandLine(commandLine), child);
}

}  // namespace

bool RunProgram(ProcessInformation& info, const wxString& commandLine, bool /*showWindow*/) {
    platform::ChildProcess child;
    if (!Spawn(commandLine, child)) return false;
    info.process = child;
    info.processId = child.Id();
    info.threadId = child.Id();
    return true;
}

bool StartProgram(const wxString& commandLine, bool showWindow) {
    ProcessInformation info;
    const bool started = RunProgram(info, commandLine, showWindow);
    // The handles are closed on both outcomes.
    CloseProcessHandles(info);
    return started;
}

bool RunProgramAndWait(const wxString& commandLine, std::uint32_t timeoutMs, bool showWindow) {
    ProcessInformation info;
    if (!RunProgram(info, commandLine, showWindow)) return false;
    // On a timeout the program keeps running; only the handle is closed.
    const bool ended = info.process.Wait(ToWaitMs(timeoutMs));
    CloseProcessHandles(info);
    return ended;
}

bool RunProgramAndWaitForever(const wxString& commandLine, bool showWindow) {
    return RunProgramAndWait(commandLine, kWaitForever, showWindow);
}

bool RunProgramAndWaitResponsive(const wxString& commandLine, bool showWindow) {
    ProcessInformation info;
    if (!RunProgram(info, commandLine, showWindow)) return false;
    while (!info.process.Wait(kResponsiveSliceMs)) wxSafeYield(nullptr, false);
    CloseProcessHandles(info);
    return true;
}

void CloseProcessHandles(ProcessInformation& info) { info.process.Close(); }

bool RunElevated(const wxString& file, const wxString& parameters, bool wait, bool /*showWindow*/) {
    if (file.empty()) return false;
    // The elevation program comes first, then the file, then each split parameter as its own
    // argument.
    std::vector<wxString> args{platform::GetElevationProgram(), file};
    for (const wxString& parameter : platform::SplitCommandLine(parameters)) args.push_back(parameter);
    platform::ChildProcess child;
    if (!platform::SpawnProcess(args, child)) return false;
    // Without a limit the wait ends only with the program.
    if (wait) static_cast<void>(child.Wait(-1));
    return true;
}

bool RunBlocking(const wxString& command, std::uint32_t* exitCode) {
    // The loop is given to the blocker before spawning so that OnTerminate can always end it.
    auto blocker = std::make_shared<ProcessBlocker>();
    std::shared_ptr<wxEventLoopBase> loop(new wxEventLoop);
    blocker->SetLoop(loop);

    platform::ChildProcess child;
    if (!Spawn(command, child)) return false;

    ExitWatch watch(child, *blocker);
    // Polls every 20 ms while the modal loop runs.
    watch.Start(kExitPollMs);
    {
        // Every window stays disabled while the loop runs and is enabled again when this scope
        // closes, before any return.
        wxWindowDisabler modal;
        // Returns once OnTerminate has scheduled the exit.
        loop->Run();
    }
    watch.Stop();
    // A status of -1 from ExitWatch leaves no known code, so such an end reports false and never
    // success.
    if (!blocker->HasExitCode()) return false;
    if (exitCode) *exitCode = blocker->GetExitCode();
    return true;
}

ProcessBlocker::ProcessBlocker() : wxProcess(nullptr, wxID_ANY) {}

ProcessBlocker::~ProcessBlocker() { loop_.reset(); }

void ProcessBlocker::OnTerminate(int /*pid*/, int status) {
    // Only a set and running loop is asked to exit.
    if (loop_ && loop_->IsRunning()) loop_->ScheduleExit(0);
    exitCodeKnown_ = status >= 0;
    // Example: status 3 stores 3 as a known code; status -1 stores 0 and marks the code as
    // unknown.
    exitCode_ = exitCodeKnown_ ? static_cast<std::uint32_t>(status) : 0;
}

NamedMutex::NamedMutex(const wxString& name, bool global)
    : handle_(std::make_unique<platform::NamedMutexLock>(name, global)) {
    // The result of creating the mutex is taken once, at construction.
    lastError_ = handle_->Result();
}

bool NamedMutex::AlreadyExisted() const {
    // Being denied access is counted as the name being held by another holder, one this user may
    // not share.
    return lastError_ == platform::NamedMutexResult::AlreadyExists ||
           lastError_ == platform::NamedMutexResult::AccessDenied;
}

void NamedMutex::Close() {
    if (handle_) handle_->Close();
}

bool AllowAnyForegroundWindow() { return platform::GetWindowSystem().AllowAnyForeground(); }

bool CloseProcessWindows(platform::ProcessId processId, std::uint32_t timeoutMs) {
    // A missing process gives false before any window is looked at.
    if (!platform::ProcessExists(processId)) return false;
    platform::WindowSystem& windows = platform::GetWindowSystem();
    platform::WindowId found = 0;
    // Only the first window, in the order TopWindows gives, that the process owns is asked to
    // close.
    for (platform::WindowId window : windows.TopWindows()) {
        if (windows.OwnerProcess(window) == processId) {
            found = window;
            break;
        }
    }
    if (found == 0 || !windows.PostClose(found)) return false;
    // PostClose does not wait, so the process's end is awaited separately, under the same timeout
    // conversion.
    return platform::WaitForProcessEnd(processId, ToWaitMs(timeoutMs));
}

platform::WindowId FindTopWindow(const wxString& className, const wxString& windowName) {
    return platform::GetWindowSystem().FindTopWindow(className, windowName);
}

platform::ProcessId FindProcessIdByName(const wxString& executableName) {
    // An empty name matches nothing.
    if (executableName.empty()) return 0;
    for (const platform::ProcessEntry& process : platform::ListProcesses()) {
        // The comparison ignores case; the first match in list order wins.
        if (process.executableName.IsSameAs(executableName, false)) return process.id;
    }
    return 0;
}

double GetWorkingSetKB() {
    unsigned long long bytes = 0;
    if (!platform::GetResidentBytes(bytes)) return 0.0;
    // The division is done on integers before the conversion, so the result is rounded down to
    // whole KiB: 1536 bytes gives 1.
    return static_cast<double>(bytes / 1024);
}

void RefreshTrayIcons() {
    platform::WindowSystem& windows = platform::GetWindowSystem();
    const platform::WindowId tray = windows.FindTopWindow("Shell_TrayWnd", wxString());
    if (tray == 0) return;
    const platform::WindowId notify = windows.FindChild(tray, "TrayNotifyWnd");
    if (notify == 0) return;
    const platform::WindowId pager = windows.FindChild(notify, "SysPager");
    // When the pager window is absent, the toolbar is sought directly under the notification
    // window.
    const platform::WindowId toolbar = windows.FindChild(pager != 0 ? pager : notify, "ToolbarWindow32");
    if (toolbar == 0) return;
    platform::WindowRect rect;
    if (!windows.GetWindowRect(toolbar, rect)) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Starting at 1 in steps of 2: a width of 5 visits x = 1 and 3, and likewise for y.
    for (int x = 1; x < width; x += 2) {
        // A move that is not delivered leaves that spot unswept, nothing more.
        for (int y = 1; y < height; y += 2) static_cast<void>(windows.SendMouseMove(toolbar, x, y));
    }
}

}  // namespace utility
