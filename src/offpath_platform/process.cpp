/*
 * Starts child programs with posix_spawnp and gives each one a detached thread that blocks in
 * waitpid and records how the child ended in a shared ChildState. ChildProcess handles read that
 * state under its mutex and wait on its condition variable, so the reaper thread and the handles
 * never touch it out of turn. The rest answers questions about other processes through /proc and
 * kill with signal 0, and keeps the names of the elevation and desktop-opening programs behind one
 * mutex.
 */
#include "offpath_platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <wx/cmdline.h>

#include "platform/paths.h"

// The calling process's environment, handed unchanged to every spawned child.
extern char** environ;

namespace platform {

namespace detail {

// Shared by the reaper thread and every handle to one child; pid is set before the thread starts,
// and the other fields are written under the mutex, once, when the child ends.
struct ChildState {
    pid_t pid = 0;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int status = 0;      // the wait status, valid when done and known
    bool known = false;  // false when the status could not be collected
};

}  // namespace detail

namespace {

// Collects the child's status as soon as it ends. The thread keeps the state
// alive, so the handles may all be gone by then.
void Reap(std::shared_ptr<detail::ChildState> state) {
    int status = 0;
    pid_t result;
    do {
        // Retried on EINTR so that an interrupted wait is not taken for the end; any other failure
        // still marks the child done, with known left false so that no exit code is reported.
        result = waitpid(state->pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
    state->known = result == state->pid;
    state->status = status;
    // notify_all, since several handles may be waiting on the same child at once.
    state->ended.notify_all();
}

bool ReadLink(const std::string& path, std::string& target) {
    std::string buffer(4096, '\0');
    const ssize_t length = readlink(path.c_str(), &buffer[0], buffer.size());
    // A length that fills the buffer may be a cut-off target, so it is refused like an error; an
    // empty result counts as failure too.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return false;
    buffer.resize(static_cast<size_t>(length));
    target = buffer;
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // Without a slash the whole text is the name: "bash" stays "bash", "/usr/bin/bash" gives
    // "bash".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {
std::mutex g_elevationMutex;  // guards both program names
wxString g_elevationProgram = "pkexec";
wxString g_desktopOpener = "xdg-open";
}  // namespace

wxString GetElevationProgram() {
    std::lock_guard<std::mutex> lock(g_elevationMutex);
    return g_elevationProgram;
}

wxString SetElevationProgram(const wxString& program) {
    std::lock_guard<std::mutex> lock(g_elevationMutex);
    wxString previous = g_elevationProgram;
    g_elevationProgram = program;
    return previous;
}

wxString GetDesktopOpener() {
    std::lock_guard<std::mutex> lock(g_elevationMutex);
    return g_desktopOpener;
}

wxString SetDesktopOpener(const wxString& program) {
    std::lock_guard<std::mutex> lock(g_elevationMutex);
    wxString previous = g_desktopOpener;
    g_desktopOpener = program;
    return previous;
}

ProcessId ChildProcess::Id() const { return state_ ? static_cast<ProcessId>(state_->pid) : 0; }

bool ChildProcess::Wait(int timeoutMs) const {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (timeoutMs < 0) {
        // The predicate guards against spurious wakeups and returns at once when the child had
        // already ended before the call.
        state_->ended.wait(lock, [this] { return state_->done; });
        return true;
    }
    // Answers the predicate's value at the deadline, so a child that ends just as time runs out
    // still counts as ended.
    return state_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_->done; });
}

bool ChildProcess::GetExitCode(int& code) const {
    if (!state_) return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A status that waitpid could not collect, or an end by a signal, gives no code.
    if (!state_->done || !state_->known || !WIFEXITED(state_->status)) return false;
    code = WEXITSTATUS(state_->status);
    return true;
}

bool SpawnProcess(const std::vector<wxString>& args, ChildProcess& child) {
    if (args.empty() || args[0].empty()) return false;
    std::vector<std::string> native;
    native.reserve(args.size());
    for (const wxString& arg : args) native.push_back(ToNativePath(arg));
    std::vector<char*> argv;
    // The pointers point into native, which is complete and no longer grows, so they stay valid
    // until the spawn returns.
    for (std::string& arg : native) argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The child gets the standard three descriptors and nothing else of ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals this process ignores or blocks are the child's own business.
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawnp searches PATH when argv[0] holds no slash; its result is an error number, not
    // -1 with errno.
    const int result = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;

    // The state is made only after a successful start, so a failed call leaves child untouched;
    // the detached reaper owns a share of the state.
    auto state = std::make_shared<detail::ChildState>();
    state->pid = pid;
    std::thread(Reap, state).detach();
    child.state_ = state;
    return true;
}

std::vector<wxString> SplitCommandLine(const wxString& commandLine) {
    const wxArrayString words = wxCmdLineParser::ConvertStringToArgs(commandLine, wxCMD_LINE_SPLIT_UNIX);
    return std::vector<wxString>(words.begin(), words.end());
}

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Only entries whose whole name is a positive decimal number are processes; "self" and
        // other names are skipped.
        if (id <= 0 || *end != '\0') continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        std::string program;
        // The program's file when it may be looked at; its first argument otherwise.
        if (!ReadLink(folder + "/exe", program)) {
            std::ifstream cmdline(folder + "/cmdline", std::ios::binary);
            // The first NUL-ended word of cmdline; a kernel thread's is empty, so it falls out
            // below.
            std::getline(cmdline, program, '\0');
        }
        program = BaseName(program);
        if (program.empty()) continue;
        processes.push_back({id, FromNativePath(program)});
    }
    closedir(proc);
    // readdir gives no order, hence the sort by id.
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return processes;
}

bool ProcessExists(ProcessId id) {
    if (id <= 0) return false;
    // Signal 0 only checks; success or EPERM (the process is there but may not be signalled by us)
    // both mean it exists.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

bool WaitForProcessEnd(ProcessId id, int timeoutMs) {
    if (id <= 0) return true;
    // Another process's end cannot be waited for directly; its presence is looked at in short steps.
    constexpr int kStepMs = 10;
    // A negative limit leaves the deadline unused; with 0 presence is checked once and false comes
    // back at once if the process is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (ProcessExists(id)) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        // With a limit of 25 ms the checks fall at about 0, 10, 20 and 30 ms, and false is
        // answered if it still exists then.
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    return true;
}

bool GetResidentBytes(unsigned long long& bytes) {
    std::ifstream statm("/proc/self/statm");
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    // statm's first two numbers are the total and the resident size, both in pages.
    if (!(statm >> sizePages >> residentPages)) return false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return false;
    // 5000 resident pages of 4096 bytes give 20,480,000 bytes.
    bytes = residentPages * static_cast<unsigned long long>(pageSize);
    return true;
}

}  // namespace platform
