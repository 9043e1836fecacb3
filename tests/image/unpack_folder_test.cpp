// Unpack folders and the end: one that cannot be kept for the end is not
// made, and after the end nothing more is unpacked; and against other
// programs of the same user that put links in the way: the start-up's
// removal of stale folders never follows one, not even one swapped in while
// it runs.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "image/package_fixtures.h"
#include "image/package_unzip.h"
#include "image/unpack_folder.h"
#include "platform/end_removals.h"
#include "platform/folder_handle.h"

namespace {

namespace fs = boost::filesystem;
using imagetest::ListTree;

wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// An unpack folder that cannot be kept for the end (no room left for its
// lock file, or for the folder itself) is not made: a patient's image is
// never unpacked where a sudden end would leave it behind.
TEST(UnpackFolders, AreNotMadeWhenTheyCannotBeKeptForTheEnd) {
    testsupport::TempDir dir;
    const fs::path parent = dir.Path() / "packages";
    fs::create_directories(parent);
    platform::FolderHandle other;
    ASSERT_TRUE(other.Open(dir.Str()));
    std::vector<std::string> fillers;
    while (platform::AddEndRemoval(other.Descriptor(), "filler-" + std::to_string(fillers.size()))) {
        fillers.push_back("filler-" + std::to_string(fillers.size()));
    }
    ASSERT_EQ(fillers.size(), platform::kMaxEndRemovals);
    for (int room : {0, 1}) {
        SCOPED_TRACE(room == 0 ? "no room" : "room for the lock file only");
        if (room == 1) {
            platform::DropEndRemoval(other.Descriptor(), fillers.back());
            fillers.pop_back();
        }
        orvane::UnpackFolder folder(W(parent.string()));
        EXPECT_FALSE(folder.Ok());
        EXPECT_TRUE(fs::is_empty(parent)) << "made unguarded";
    }
    for (const std::string& filler : fillers) platform::DropEndRemoval(other.Descriptor(), filler);
    orvane::UnpackFolder folder(W(parent.string()));
    EXPECT_TRUE(folder.Ok());
}

// Once the end has removed the unpack folders, a load that still runs makes
// nothing more: no new unpack folder, no member written anywhere.
TEST(UnpackFolders, NothingIsUnpackedAfterTheEnd) {
    testsupport::TempDir dir;
    const fs::path parent = dir.Path() / "packages";
    const fs::path elsewhere = dir.Path() / "elsewhere";
    fs::create_directories(parent);
    fs::create_directories(elsewhere);
    const std::string archive = (dir.Path() / "study.sendra").string();
    imagetest::WriteZip(archive, {{"image.dcm", "a patient"}, {"inside/general.xml", "<state/>"}});
    const int ended = testsupport::InChild([&] {
        orvane::UnpackFolder running(W(parent.string()));
        if (!running.Ok()) return 1;
        orvane::RemoveUnpackFoldersInUse();
        orvane::UnpackFolder later(W(parent.string()));
        if (later.Ok()) return 2;
        if (orvane::UnzipPackage(W(archive), W(elsewhere.string() + "/"))) return 3;
        return 0;
    });
    EXPECT_EQ(ended, 0) << "1: no folder; 2: a folder was made after the end; 3: a package was unpacked after it";
    EXPECT_EQ(ListTree(parent.string()), std::vector<std::string>());
    EXPECT_TRUE(fs::is_empty(parent));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The load unpacks into the folder it made, opened relative to its held
// parent: once the package folder's path leads elsewhere (moved, and a link
// to another folder put in its place, with a folder of the same name there),
// the members still go into the folder made, and none where the path leads.
TEST(UnpackFolders, MembersGoIntoTheFolderMadeWhateverItsPathLeadsToSince) {
    testsupport::TempDir dir;
    const fs::path parent = dir.Path() / "packages";
    const fs::path moved = dir.Path() / "moved";
    const fs::path elsewhere = dir.Path() / "elsewhere";
    fs::create_directories(parent);
    fs::create_directories(elsewhere);
    const std::string archive = (dir.Path() / "study.sendra").string();
    imagetest::WriteZip(archive, {{"image.dcm", "a patient"}, {"inside/general.xml", "<state/>"}});
    orvane::UnpackFolder folder(W(parent.string()));
    ASSERT_TRUE(folder.Ok());
    const std::string name = fs::path(folder.GetPath().utf8_string()).parent_path().filename().string();
    fs::rename(parent, moved);
    fs::create_directory_symlink(elsewhere, parent);
    fs::create_directories(elsewhere / name);

    platform::FolderHandle held;
    ASSERT_TRUE(folder.Open(held));
    EXPECT_TRUE(orvane::UnzipPackage(W(archive), held));
    EXPECT_TRUE(fs::is_empty(elsewhere / name)) << "a member went where the path leads now";
    EXPECT_TRUE(fs::exists(moved / name / "image.dcm"));
    EXPECT_TRUE(fs::exists(moved / name / "inside" / "general.xml"));
}

// A process that swaps, over and over until it is killed, each pair of
// entries (a folder and a link) of every stale folder, each swap at once
// (both names always exist). It starts swapping before the constructor returns.
class Swapper {
public:
    explicit Swapper(const std::vector<std::pair<std::string, std::string>>& pairs) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Only system calls from here on: nothing is allocated.
            for (bool first = true;; first = false) {
                for (const auto& pair : pairs) {
                    renameat2(AT_FDCWD, pair.first.c_str(), AT_FDCWD, pair.second.c_str(), RENAME_EXCHANGE);
                }
                if (first) {
                    const char byte = 's';
                    if (write(ready[1], &byte, 1) != 1) _exit(1);
                    close(ready[1]);
                }
            }
        }
        close(ready[1]);
        char byte;
        swapping_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~Swapper() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    bool Swapping() const { return swapping_; }

private:
    pid_t pid_ = -1;
    bool swapping_ = false;
};

// The sweep removes a stale folder while another program keeps swapping
// folders inside it for links to a folder outside (the victim): whichever
// moment a swap falls on, the sweep never enters the link, and the victim
// keeps every file. Many rounds, many swaps each: the victim must survive
// every one. Once the swapping stops, a sweep clears what it left.
TEST(StaleUnpackFolders, AFolderSwappedForALinkWhileTheyGoLeadsNowhere) {
    constexpr int kRounds = 100;
    constexpr int kFolders = 16;
    constexpr int kPairs = 4;
    constexpr int kVictimFiles = 8;
    testsupport::TempDir dir;
    const fs::path parent = dir.Path() / "packages";
    const fs::path victim = dir.Path() / "victim";
    fs::create_directories(parent);
    for (int i = 0; i < kVictimFiles; ++i) dir.Write("victim/precious-" + std::to_string(i), "not the viewer's");
    dir.Write("victim/inside/precious", "not the viewer's");
    const std::vector<std::string> victimFiles = ListTree(victim.string());
    boost::uuids::random_generator uuids;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int f = 0; f < kFolders; ++f) {
            const std::string name = boost::uuids::to_string(uuids());
            for (int p = 0; p < kPairs; ++p) {
                const fs::path folder = parent / name / ("member-" + std::to_string(p));
                dir.Write("packages/" + name + "/member-" + std::to_string(p) + "/image.dcm", "a patient");
                const fs::path link = parent / name / ("swapped-" + std::to_string(p));
                fs::create_directory_symlink(victim, link);
                pairs.emplace_back(folder.string(), link.string());
            }
        }
        {
            Swapper swapper(pairs);
            ASSERT_TRUE(swapper.Swapping());
            static_cast<void>(orvane::RemoveStaleUnpackFolders(W(parent.string())));
        }
        ASSERT_EQ(ListTree(victim.string()), victimFiles) << "the sweep followed a link";
        static_cast<void>(orvane::RemoveStaleUnpackFolders(W(parent.string())));
        ASSERT_TRUE(fs::is_empty(parent)) << "the sweep left stale folders";
    }
}

}  // namespace
