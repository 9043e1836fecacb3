// Holds a named mutex in a process of its own for the mutex tests:
//   named_mutex_holder <name> <global 0|1> <global folder> <user folder> <ready file>
// Writes the ready file once the name is held (its text says whether the
// name already existed) and then holds it until it is killed, or until the
// test that started it is gone.

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "offpath_platform/named_mutex.h"
#include "offpath/processes.h"

namespace {
// How often the holder looks whether the test that started it is still there.
constexpr std::chrono::milliseconds kParentCheck{200};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const pid_t test = getppid();
    platform::NamedMutexLock::SetFolders(wxString::FromUTF8(argv[3]), wxString::FromUTF8(argv[4]));
    utility::NamedMutex mutex(wxString::FromUTF8(argv[1]), argv[2][0] == '1');
    {
        std::ofstream ready(std::string(argv[5]) + ".new");
        ready << (mutex.AlreadyExisted() ? "existed" : "created");
    }
    std::rename((std::string(argv[5]) + ".new").c_str(), argv[5]);
    while (getppid() == test) std::this_thread::sleep_for(kParentCheck);
    return 0;
}
