#pragma once
// Working with other programs: starting one (shown or not, waiting or not,
// with the administrator's rights), running a command while the interface
// waits in a modal loop, a mutex named across processes, asking another
// process's windows to close, finding a process by its program's name, and
// this process's memory.

#include <cstdint>
#include <memory>

#include <wx/process.h>
#include <wx/string.h>

#include "offpath_platform/named_mutex.h"
#include "offpath_platform/process.h"
#include "offpath_platform/window_system.h"

class wxEventLoopBase;

namespace utility {

// A waiting time without limit.
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

// A started program: its handle and ids. The thread id is that of the
// program's main thread.
struct ProcessInformation {
    platform::ChildProcess process;
    platform::ProcessId processId = 0;
    platform::ProcessId threadId = 0;
};

// Starts the command line (the program looked up on the search path) with
// the caller's environment and current folder; the handle in info is the
// caller's to close. Whether its window is shown is the program's own choice
// on this system. False when it cannot be started.
[[nodiscard]] bool RunProgram(ProcessInformation& info, const wxString& commandLine, bool showWindow);
// RunProgram, then the handles closed; whether the program was started.
[[nodiscard]] bool StartProgram(const wxString& commandLine, bool showWindow);
// Starts the program and waits at most timeoutMs (kWaitForever: no limit);
// true when it ended within that time. It is not stopped when it did not.
[[nodiscard]] bool RunProgramAndWait(const wxString& commandLine, std::uint32_t timeoutMs, bool showWindow);
[[nodiscard]] bool RunProgramAndWaitForever(const wxString& commandLine, bool showWindow);
// Waits in slices of a second, letting the interface handle its pending
// events (its windows disabled) between slices. Interface thread only.
[[nodiscard]] bool RunProgramAndWaitResponsive(const wxString& commandLine, bool showWindow);
// Closes the handles in info and clears them.
void CloseProcessHandles(ProcessInformation& info);
// Runs the file with the parameters with the administrator's rights, through
// the system's elevation program; false when that cannot be started. With
// wait, returns once the program has ended.
[[nodiscard]] bool RunElevated(const wxString& file, const wxString& parameters, bool wait, bool showWindow);
// Runs the command while the interface waits in a modal loop (its windows
// disabled); interface thread only. False when the command cannot be
// started, or when it ended without an exit code of its own (killed by a
// signal): such an end is never passed off as success. Otherwise true, with
// the exit code stored when exitCode is not null.
[[nodiscard]] bool RunBlocking(const wxString& command, std::uint32_t* exitCode);

// The process object of RunBlocking: ends the modal loop it is given when
// its process ends, and keeps the process's exit code.
class ProcessBlocker : public wxProcess {
public:
    ProcessBlocker();
    ~ProcessBlocker() override;

    void SetLoop(std::shared_ptr<wxEventLoopBase> loop) { loop_ = std::move(loop); }
    // Ends the loop (when one is set and running) and keeps the status: the
    // exit code when it is 0 or more, an unknown code otherwise.
    void OnTerminate(int pid, int status) override;

    bool HasExitCode() const { return exitCodeKnown_; }
    std::uint32_t GetExitCode() const { return exitCode_; }

private:
    std::shared_ptr<wxEventLoopBase> loop_;
    std::uint32_t exitCode_ = 0;
    bool exitCodeKnown_ = false;
};

// A mutex named across processes, held from construction until Close (or
// destruction). A global name is shared by every user of the computer.
class NamedMutex {
public:
    NamedMutex(const wxString& name, bool global);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another holder had the name first (also one this user may
    // not share with).
    bool AlreadyExisted() const;
    bool IsOpen() const { return handle_ && handle_->IsOpen(); }
    void Close();

private:
    platform::NamedMutexResult lastError_;
    std::unique_ptr<platform::NamedMutexLock> handle_;
};

// Lets any process bring its window to the front; true when allowed.
[[nodiscard]] bool AllowAnyForegroundWindow();
// Asks the first top-level window of the process to close and waits at most
// timeoutMs for the process to end; false when the process does not exist,
// has no window, the request fails or the time runs out.
[[nodiscard]] bool CloseProcessWindows(platform::ProcessId processId, std::uint32_t timeoutMs);
// The first top-level window of the class and title (empty: any); 0 when none.
platform::WindowId FindTopWindow(const wxString& className, const wxString& windowName);
// The id of the first process (by ascending id) whose program's file name
// equals the name without regard to case; 0 when none.
platform::ProcessId FindProcessIdByName(const wxString& executableName);
// This process's resident memory in KiB, rounded down; 0 when unknown.
double GetWorkingSetKB();
// Moves the pointer over every other pixel of the notification area's icon
// bar, so that icons of programs that have ended go away.
void RefreshTrayIcons();

}  // namespace utility
