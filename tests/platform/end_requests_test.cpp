// End requests from outside: the first reaches the handler through the main
// loop and ends nothing by itself; a second ends the process at once, as the
// signal would, after removing the paths kept for that, without following a
// link. Each case runs in a child process, since the second request ends it.

#include <glib.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "platform/end_removals.h"
#include "platform/end_requests.h"

namespace {

namespace fs = boost::filesystem;

// Exit codes of the child before its second request.
enum ChildFailure { kNoRouting = 10, kHandlerNotRun = 11, kFirstRemoved = 12, kNotKept = 13, kSurvived = 14 };

int handled = 0;
void CountRequest() { ++handled; }

// Runs the main loop until the first request has reached the handler (or the test's patience ran out).
bool HandledThroughTheLoop() {
    const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
    while (handled == 0 && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return handled == 1;
}

// In a child: keeps the paths, sends the first request (from `first`, this
// thread or another), checks that it only reached the handler, then sends
// the second. Answers how the child ended: the signal's number when a signal
// ended it, else 100 + its exit code.
int EndTwiceInChild(const std::vector<std::string>& kept, const std::string& dropped, int first, int second,
                    bool secondFromAnotherThread) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!platform::HandleEndRequests(CountRequest)) _exit(kNoRouting);
        for (const std::string& path : kept) {
            if (!platform::AddEndRemoval(path)) _exit(kNotKept);
        }
        if (!dropped.empty()) {
            if (!platform::AddEndRemoval(dropped)) _exit(kNotKept);
            platform::DropEndRemoval(dropped);
        }
        raise(first);
        if (!HandledThroughTheLoop()) _exit(kHandlerNotRun);
        for (const std::string& path : kept) {
            if (!fs::exists(fs::symlink_status(path))) _exit(kFirstRemoved);
        }
        if (secondFromAnotherThread) {
            std::thread([second] { kill(getpid(), second); }).join();
        } else {
            raise(second);
        }
        // Given far more time than the request's removals take on a busy machine.
        std::this_thread::sleep_for(testsupport::kPatience);
        _exit(kSurvived);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

TEST(EndRequests, ASecondRequestRemovesTheKeptPathsAndEndsAtOnce) {
    testsupport::TempDir dir;
    // Outside what is kept: reached only through links, it must stay.
    const std::string outsideFile = dir.Write("outside/patient.dcm", "image");
    const fs::path outsideFolder = dir.Path() / "outside";
    // An unpack folder: nested members, more names than one listing reads at
    // a time, links to a file and to a folder outside, an empty folder.
    const fs::path unpacked = dir.Path() / "package" / "3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
    std::string deep = "a";
    for (int i = 0; i < 30; ++i) deep += "/d" + std::to_string(i);
    dir.Write("package/3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b/" + deep + "/image.dcm", "image");
    for (int i = 0; i < 300; ++i) {
        dir.Write("package/3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b/many/member-with-a-long-name-" + std::to_string(i),
                  "x");
    }
    fs::create_directory(unpacked / "empty");
    fs::create_symlink(outsideFile, unpacked / "file-link");
    fs::create_symlink(outsideFolder, unpacked / "folder-link");
    fs::create_symlink(outsideFolder, unpacked / "a" / "d0" / "deep-link");
    const std::string lockFile = dir.Write("package/3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b.lock", "");
    // Kept itself, a link goes, not what it names.
    const fs::path keptLink = dir.Path() / "package" / "kept-link";
    fs::create_symlink(outsideFolder, keptLink);
    // Kept and dropped again: it stays.
    const std::string dropped = dir.Write("package/dropped/image.dcm", "image");
    const fs::path droppedFolder = dir.Path() / "package" / "dropped";

    struct Case {
        const char* what;
        int first;
        int second;
        bool secondFromAnotherThread;
    };
    const Case cases[] = {
        {"two interrupts", SIGINT, SIGINT, false},
        {"a termination, then an interrupt on another thread", SIGTERM, SIGINT, true},
        {"an interrupt, then a termination", SIGINT, SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(unpacked);
        dir.Write("package/3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b/image.dcm", "image");
        dir.Write("package/3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b.lock", "");
        if (!fs::exists(fs::symlink_status(keptLink))) fs::create_symlink(outsideFolder, keptLink);
        const int ended = EndTwiceInChild({unpacked.string(), lockFile, keptLink.string()}, droppedFolder.string(),
                                          c.first, c.second, c.secondFromAnotherThread);
        EXPECT_EQ(ended, c.second) << "10: no routing, 11: the first request was not handled, 12: it removed "
                                      "something, 13: a path was not kept, 14: the second did not end it";
        EXPECT_FALSE(fs::exists(fs::symlink_status(unpacked)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(keptLink)));
        EXPECT_TRUE(fs::exists(outsideFile));
        EXPECT_TRUE(fs::exists(dropped));
    }
}

// Paths that cannot be kept are refused, not cut short.
TEST(EndRequests, OnlyPathsThatFitAreKept) {
    EXPECT_FALSE(platform::AddEndRemoval(""));
    EXPECT_FALSE(platform::AddEndRemoval(std::string(platform::kMaxEndRemovalPath, 'a')));
    EXPECT_FALSE(platform::AddEndRemoval(std::string("a\0b", 3)));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < platform::kMaxEndRemovals; ++i) {
        paths.push_back("/nonexistent/kept-" + std::to_string(i));
        EXPECT_TRUE(platform::AddEndRemoval(paths.back()));
    }
    EXPECT_FALSE(platform::AddEndRemoval("/nonexistent/one-too-many"));
    for (const std::string& path : paths) platform::DropEndRemoval(path);
    EXPECT_TRUE(platform::AddEndRemoval("/nonexistent/room-again"));
    platform::DropEndRemoval("/nonexistent/room-again");
}

}  // namespace
