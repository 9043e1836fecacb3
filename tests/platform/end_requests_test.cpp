// End requests from outside: the first reaches the handler through the main
// loop and ends nothing by itself; a second ends the process at once, as the
// signal would, after removing the paths kept for that, without following a
// link at any depth. The end's removal is final: nothing is kept or made
// after it, and it waits for what is being made when it begins. Each case
// runs in a child process, since the end cannot be undone.

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "platform/end_removals.h"
#include "platform/end_requests.h"
#include "platform/folder_handle.h"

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

// In a child: routes the requests, keeps paths (`keep`, false when one was
// not kept), sends the first request, checks that it only reached the
// handler and removed none of `kept`, then sends the second (from this
// thread or another). Answers how the child ended, as InChild does: its
// exit code, or 100 + the signal that ended it.
int EndTwiceInChild(const std::function<bool()>& keep, const std::vector<std::string>& kept, int first, int second,
                    bool secondFromAnotherThread) {
    return testsupport::InChild([&] {
        // As from a terminal: a run of the tests that ignores hang-ups does not pass that on.
        signal(SIGHUP, SIG_DFL);
        if (!platform::HandleEndRequests(CountRequest)) return kNoRouting;
        if (!keep()) return kNotKept;
        raise(first);
        if (!HandledThroughTheLoop()) return kHandlerNotRun;
        for (const std::string& path : kept) {
            if (!fs::exists(fs::symlink_status(path))) return kFirstRemoved;
        }
        if (secondFromAnotherThread) {
            std::thread([second] { kill(getpid(), second); }).join();
        } else {
            raise(second);
        }
        // Given far more time than the request's removals take on a busy machine.
        std::this_thread::sleep_for(testsupport::kPatience);
        return kSurvived;
    });
}

constexpr const char* kEndedHow =
    "10: no routing, 11: the first request was not handled, 12: it removed something, 13: a path was not kept, "
    "14: the second did not end it";

TEST(EndRequests, ASecondRequestRemovesTheKeptPathsAndEndsAtOnce) {
    testsupport::TempDir dir;
    // Outside what is kept: reached only through links, it must stay.
    const std::string outsideFile = dir.Write("outside/patient.dcm", "image");
    const fs::path outsideFolder = dir.Path() / "outside";
    // An unpack folder: nested members, more names than one listing reads at
    // a time, links to a file and to a folder outside, an empty folder.
    const std::string name = "3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
    const fs::path package = dir.Path() / "package";
    const fs::path unpacked = package / name;
    std::string deep = "a";
    for (int i = 0; i < 30; ++i) deep += "/d" + std::to_string(i);
    dir.Write("package/" + name + "/" + deep + "/image.dcm", "image");
    for (int i = 0; i < 300; ++i)
        dir.Write("package/" + name + "/many/member-with-a-long-name-" + std::to_string(i), "x");
    fs::create_directory(unpacked / "empty");
    fs::create_symlink(outsideFile, unpacked / "file-link");
    fs::create_symlink(outsideFolder, unpacked / "folder-link");
    fs::create_symlink(outsideFolder, unpacked / "a" / "d0" / "deep-link");
    const fs::path lockFile = package / (name + ".lock");
    // Kept itself, a link goes, not what it names.
    const fs::path keptLink = package / "kept-link";
    // Kept and dropped again: it stays.
    const std::string dropped = dir.Write("package/dropped/image.dcm", "image");

    const auto keep = [&] {
        platform::FolderHandle folder;
        if (!folder.Open(package.string())) return false;
        for (const std::string& path : {name, name + ".lock", std::string("kept-link")}) {
            if (!platform::AddEndRemoval(folder.Descriptor(), path)) return false;
        }
        if (!platform::AddEndRemoval(folder.Descriptor(), "dropped")) return false;
        platform::DropEndRemoval(folder.Descriptor(), "dropped");
        return true;  // the folder's descriptor closes: the kept paths hold their own
    };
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
        {"two hang-ups", SIGHUP, SIGHUP, false},
        {"a hang-up, then a termination on another thread", SIGHUP, SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(unpacked);
        dir.Write("package/" + name + "/image.dcm", "image");
        dir.Write("package/" + name + ".lock", "");
        if (!fs::exists(fs::symlink_status(keptLink))) fs::create_symlink(outsideFolder, keptLink);
        const int ended = EndTwiceInChild(keep, {unpacked.string(), lockFile.string(), keptLink.string()}, c.first,
                                          c.second, c.secondFromAnotherThread);
        EXPECT_EQ(ended, 100 + c.second) << kEndedHow;
        EXPECT_FALSE(fs::exists(fs::symlink_status(unpacked)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(keptLink)));
        EXPECT_TRUE(fs::exists(outsideFile));
        EXPECT_TRUE(fs::exists(dropped));
    }
}

// Links put above the kept paths once they are kept (a same-user program
// moves the package folder away and leaves a link to another folder in its
// place, one that holds an entry of the same name): the second request
// removes the kept folder where it is, never the other folder's entry; a
// kept path whose folder on the way became a link is left, not followed.
TEST(EndRequests, ASecondRequestFollowsNoLinkAboveWhatItRemoves) {
    const std::string name = "3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
    struct Case {
        const char* what;
        bool keptBelowTheTemporaryFolder;  // else below the package folder itself
    };
    const Case cases[] = {
        {"the package folder moved and a link left in its place", false},
        {"a folder on the way of a kept path replaced by a link", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.Write("package/" + name + "/image.dcm", "a patient");
        dir.Write("package/" + name + ".lock", "");
        const std::string victim = dir.Write("victim/" + name + "/precious.txt", "not the viewer's");
        const std::string victimLock = dir.Write("victim/" + name + ".lock", "not the viewer's");
        const auto keep = [&] {
            // Held open at the package folder, or above it with the package folder on the kept paths' way.
            const fs::path held = c.keptBelowTheTemporaryFolder ? dir.Path() : dir.Path() / "package";
            const std::string way = c.keptBelowTheTemporaryFolder ? "package/" : "";
            platform::FolderHandle folder;
            if (!folder.Open(held.string()) || !platform::AddEndRemoval(folder.Descriptor(), way + name) ||
                !platform::AddEndRemoval(folder.Descriptor(), way + name + ".lock")) {
                return false;
            }
            fs::rename(dir.Path() / "package", dir.Path() / "moved");
            fs::create_directory_symlink(dir.Path() / "victim", dir.Path() / "package");
            return true;
        };
        EXPECT_EQ(EndTwiceInChild(keep, {}, SIGTERM, SIGTERM, false), 100 + SIGTERM) << kEndedHow;
        EXPECT_TRUE(fs::exists(victim)) << "a link above was followed";
        EXPECT_TRUE(fs::exists(victimLock)) << "a link above was followed";
        // Removed where it lies now, or left where a link stood in the way.
        EXPECT_EQ(fs::exists(dir.Path() / "moved" / name), c.keptBelowTheTemporaryFolder);
    }
}

// A second request that lands on the thread doing the orderly end's removal,
// in the middle of it (a kept path taken and not yet removed; other paths
// not yet taken): the removal it interrupted never runs again, so the
// request's own removes every kept path, the interrupted one's too, and
// then ends the program.
TEST(EndRequests, ASecondRequestInsideTheOrderlyRemovalRemovesEverything) {
    constexpr int kKept = 5;
    testsupport::TempDir dir;
    std::vector<std::string> kept;
    for (int i = 0; i < kKept; ++i) kept.push_back(dir.Write("kept-" + std::to_string(i) + "/image.dcm", "a patient"));
    const int ended = testsupport::InChild([&] {
        signal(SIGHUP, SIG_DFL);
        if (!platform::HandleEndRequests(CountRequest)) return kNoRouting;
        platform::FolderHandle folder;
        if (!folder.Open(dir.Str())) return kNotKept;
        for (int i = 0; i < kKept; ++i) {
            if (!platform::AddEndRemoval(folder.Descriptor(), "kept-" + std::to_string(i))) return kNotKept;
        }
        raise(SIGTERM);
        if (!HandledThroughTheLoop()) return kHandlerNotRun;
        // The orderly end, as the handler of the first request runs it; the
        // second request comes on this thread once it has taken a path.
        platform::SetEndRemovalSlotTakenHook([] { raise(SIGTERM); });
        platform::RemoveEndRemovals();
        return kSurvived;
    });
    EXPECT_EQ(ended, 100 + SIGTERM) << kEndedHow;
    for (const std::string& path : kept) EXPECT_FALSE(fs::exists(path)) << path;
}

// A program started to ignore hang-ups (nohup) is not ended by one.
TEST(EndRequests, AnIgnoredHangUpStaysIgnored) {
    const int ended = testsupport::InChild([] {
        signal(SIGHUP, SIG_IGN);
        if (!platform::HandleEndRequests(CountRequest)) return 1;
        raise(SIGHUP);
        raise(SIGHUP);
        // Anything pending has been handled after one pass of the loop.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return handled == 0 ? 0 : 2;
    });
    EXPECT_EQ(ended, 0) << "1: no routing, 2: the hang-up reached the handler, 101: it ended the program";
}

// Once the end's removal has run, nothing more is kept, and nothing more may
// be made inside a kept path: a load that still unpacks leaves nothing.
TEST(EndRemovals, AfterTheEndNothingIsKeptOrMade) {
    testsupport::TempDir dir;
    dir.Write("kept/image.dcm", "a patient");
    const int ended = testsupport::InChild([&] {
        platform::FolderHandle folder;
        if (!folder.Open(dir.Str())) return 1;
        {
            const platform::KeptPathCreation creating;
            if (!creating.Allowed() || !platform::AddEndRemoval(folder.Descriptor(), "kept")) return 2;
        }
        platform::RemoveEndRemovals();
        if (fs::exists(dir.Path() / "kept")) return 3;
        const platform::KeptPathCreation creating;
        if (creating.Allowed()) return 4;
        if (platform::AddEndRemoval(folder.Descriptor(), "later")) return 5;
        return 0;
    });
    EXPECT_EQ(ended, 0) << "1, 2: no keeping; 3: not removed; 4: a creation was allowed after the end; "
                           "5: a path was kept after it";
}

// What a creation under way when the end begins makes (a folder kept and
// made, as an unpack folder is) goes with the rest: the removal waits for
// it. Each round ends a child of its own; the creation is made the moment
// the end has begun.
TEST(EndRemovals, TheEndWaitsForACreationUnderWay) {
    constexpr int kRounds = 50;
    testsupport::TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int ended = testsupport::InChild([&] {
            // Should creations still be allowed after the end, the maker's wait would never end: this ends the child.
            alarm(static_cast<unsigned>(testsupport::kPatience.count()));
            platform::FolderHandle folder;
            if (!folder.Open(dir.Str())) return 1;
            std::atomic<bool> underWay{false};
            std::thread maker([&] {
                const platform::KeptPathCreation creating;
                if (!creating.Allowed() || !platform::AddEndRemoval(folder.Descriptor(), "late")) return;
                underWay = true;
                // Until the end has begun: then no creation is allowed any more.
                for (;;) {
                    const platform::KeptPathCreation probe;
                    if (!probe.Allowed()) break;
                }
                static_cast<void>(folder.MakeFolder("late"));
                std::fclose(std::fopen((dir.Path() / "late" / "image.dcm").c_str(), "w"));
            });
            while (!underWay) std::this_thread::yield();
            platform::RemoveEndRemovals();
            maker.join();
            return fs::exists(dir.Path() / "late") ? 2 : 0;
        });
        ASSERT_EQ(ended, 0) << "1: no folder; 2: what was made as the end began stayed; " << 100 + SIGALRM
                            << ": a creation was still allowed after the end";
    }
}

// Paths that cannot be kept are refused, not cut short.
TEST(EndRemovals, OnlyPathsThatFitAreKept) {
    testsupport::TempDir dir;
    platform::FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Str()));
    const int at = folder.Descriptor();
    for (const std::string& refused :
         {std::string(), std::string(platform::kMaxEndRemovalPath, 'a'), std::string("a\0b", 3),
          std::string("/absolute"), std::string("a/../b"), std::string(".."), std::string("a//b"), std::string("a/")}) {
        EXPECT_FALSE(platform::AddEndRemoval(at, refused)) << refused;
    }
    EXPECT_FALSE(platform::AddEndRemoval(-1, "no-folder"));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < platform::kMaxEndRemovals; ++i) {
        paths.push_back("kept-" + std::to_string(i));
        EXPECT_TRUE(platform::AddEndRemoval(at, paths.back()));
    }
    EXPECT_FALSE(platform::AddEndRemoval(at, "one-too-many"));
    for (const std::string& path : paths) platform::DropEndRemoval(at, path);
    EXPECT_TRUE(platform::AddEndRemoval(at, "room-again"));
    platform::DropEndRemoval(at, "room-again");
}

}  // namespace
