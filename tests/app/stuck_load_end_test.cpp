// The viewer ended while a load is still inside the processing library and
// stays there past the end's wait (a decoding that a busy machine slows, or
// one that never ends): the end must not run the exit-time clean-up under the
// load, which would take the library and its tables from under it.
//
// The viewer runs as installed in a folder of the test's own, with a
// stand-in library whose loads never return and which notes when its
// clean-up runs while a load is inside it.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "harness/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = boost::filesystem;

// The viewer's folders as an installation lays them out: the executable and
// its theme in bin/, the processing library in lib/Quorvel/Processing/.
class Installation {
public:
    Installation() {
        const fs::path bin = dir_.Path() / "bin";
        const fs::path processing = dir_.Path() / "lib" / "Quorvel" / "Processing";
        fs::create_directories(bin);
        fs::create_directories(processing);
        fs::create_directories(Markers());
        // A copy, not a link: the viewer finds its folders from its own file's path.
        fs::copy_file(BRINVALE_VIEWER, Viewer());
        fs::create_directory_symlink(BRINVALE_THEME_DIR, bin / "theme");
        fs::copy_file(BRINVALE_STUCK_LIBRARY, processing / "libwessomar.so");
    }

    std::string Viewer() const { return (dir_.Path() / "bin" / "brinvale").string(); }
    fs::path Markers() const { return dir_.Path() / "markers"; }
    std::string Image() const { return dir_.Write("image.dcm", "the stand-in library never reads it"); }

private:
    testsupport::TempDir dir_;
};

// Waits until the file exists; false when it does not within the limit.
bool WaitForFile(const fs::path& file, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    boost::system::error_code ec;
    while (!fs::exists(file, ec)) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// How the process ended (its exit code, or 128 + the signal); -1 when it
// still runs after the limit, and then it is killed.
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(StuckLoadEnd, AnEndRequestWhileALoadNeverLeavesTheLibraryEndsWithoutCleaningUpUnderIt) {
    const Installation installed;
    const std::string viewer = installed.Viewer();
    const std::string image = installed.Image();
    const std::string markers = "FAKE_MARKERS=" + installed.Markers().string();

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        putenv(const_cast<char*>(markers.c_str()));
        execl(viewer.c_str(), viewer.c_str(), image.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Generous limits: they bound a broken run, a busy machine stays far below them.
    if (!WaitForFile(installed.Markers() / "in-load", std::chrono::seconds(120))) {
        WaitForExit(pid, std::chrono::seconds(0));
        FAIL() << "the load never reached the library";
    }
    kill(pid, SIGTERM);
    // The end waits a while for the load before it gives up on it.
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(120)), 0) << "the end did not end the viewer in order";
    EXPECT_FALSE(fs::exists(installed.Markers() / "cleaned-up"))
        << "the exit-time clean-up ran while the load was still inside the library";
}

}  // namespace
