#pragma once
// Child processes of this program: starting one from an argument list, waiting
// for it with a time limit and reading how it ended, and the system's process
// list. Every child is reaped by a thread of its own the moment it ends, so a
// child whose handle is dropped early never lingers as a zombie, and its
// status stays readable to whoever still holds a handle.

#include <memory>
#include <vector>

#include <wx/string.h>

namespace platform {

using ProcessId = long;

namespace detail {
struct ChildState;
}

// A handle to a started child. Copies share the child; a default-made handle
// holds none.
class ChildProcess {
public:
    ChildProcess() = default;

    bool IsValid() const { return state_ != nullptr; }
    ProcessId Id() const;
    // Waits at most timeoutMs milliseconds (negative: without limit) and
    // answers whether the child has ended. False for an empty handle.
    [[nodiscard]] bool Wait(int timeoutMs) const;
    // The exit code of a child that ended by returning or calling exit;
    // false while it runs, when it was ended by a signal, or for an empty handle.
    [[nodiscard]] bool GetExitCode(int& code) const;
    // Drops this handle; the child runs on and is still reaped.
    void Close() { state_.reset(); }

private:
    friend bool SpawnProcess(const std::vector<wxString>&, ChildProcess&);
    std::shared_ptr<detail::ChildState> state_;
};

// Starts a program: args[0] is looked up on the search path (PATH) unless it
// holds a separator; the child gets the caller's environment and current
// folder and none of its descriptors but the standard three. False when the
// argument list is empty or the program cannot be started.
[[nodiscard]] bool SpawnProcess(const std::vector<wxString>& args, ChildProcess& child);

// Splits a command line into arguments as a shell would split words: blanks
// separate, double and single quotes group, a backslash escapes the next
// character (the toolkit's Unix splitting).
std::vector<wxString> SplitCommandLine(const wxString& commandLine);

// The program that runs another with the rights of the system's
// administrator, asking the user for consent ("pkexec" of the policy kit);
// the command to elevate follows it as its arguments.
wxString GetElevationProgram();
// Puts another program in that place and answers the previous one (tests).
wxString SetElevationProgram(const wxString& program);

// The program that opens a file or folder in the application the user
// prefers for it, the file manager for a folder ("xdg-open"); the path
// follows it as its one argument.
wxString GetDesktopOpener();
// Puts another program in that place and answers the previous one (tests).
wxString SetDesktopOpener(const wxString& program);

// One entry of the system's process list.
struct ProcessEntry {
    ProcessId id = 0;
    wxString executableName;  // the file name of its program, without folders
};

// The running processes, by ascending id. Processes whose program cannot be
// told (kernel threads) are left out.
std::vector<ProcessEntry> ListProcesses();

// True while a process with the id exists (also one that is not ours).
bool ProcessExists(ProcessId id);
// Waits at most timeoutMs milliseconds (negative: without limit) for any
// process, ours or not, to end; true when it has ended (or never existed).
[[nodiscard]] bool WaitForProcessEnd(ProcessId id, int timeoutMs);

// The resident memory of this process in bytes; false when it cannot be told.
[[nodiscard]] bool GetResidentBytes(unsigned long long& bytes);

}  // namespace platform
