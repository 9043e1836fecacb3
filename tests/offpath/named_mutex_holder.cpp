// Holds a named mutex in a process of its own for the mutex tests:
//   named_mutex_holder <name> <global 0|1> <global folder> <user folder> <ready file>
// Writes the ready file once the name is held (its text says whether the
// name already existed) and then sleeps until it is killed, 30 s at most.

#include <chrono>
#include <fstream>
#include <thread>

#include "offpath_platform/named_mutex.h"
#include "offpath/processes.h"

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    platform::NamedMutexLock::SetFolders(wxString::FromUTF8(argv[3]), wxString::FromUTF8(argv[4]));
    utility::NamedMutex mutex(wxString::FromUTF8(argv[1]), argv[2][0] == '1');
    {
        std::ofstream ready(std::string(argv[5]) + ".new");
        ready << (mutex.AlreadyExisted() ? "existed" : "created");
    }
    std::rename((std::string(argv[5]) + ".new").c_str(), argv[5]);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}
