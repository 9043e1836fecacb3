// Removing a folder tree from an open folder: everything below goes, nothing
// is reached through a link at any depth (on the way to the entry or
// inside it), and what is not a path below the folder is refused.

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "platform/folder_handle.h"
#include "platform/tree_removal.h"

namespace {

namespace fs = boost::filesystem;

// Every file and link below the folder, relative to it.
std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        if (!fs::is_directory(it->symlink_status())) found.push_back(fs::relative(it->path(), folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class TreeRemoval : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("victim/precious.txt", "not ours");
        dir_.Write("victim/inside/precious.txt", "not ours");
        victimTree_ = Tree(Victim());
        ASSERT_TRUE(folder_.Open(dir_.Str()));
    }
    fs::path Victim() const { return dir_.Path() / "victim"; }
    void ExpectVictimWhole() const { EXPECT_EQ(Tree(Victim()), victimTree_) << "a link was followed"; }

    testsupport::TempDir dir_;
    platform::FolderHandle folder_;
    std::vector<std::string> victimTree_;
};

// A tree of thousands of entries, some deep, with links to a file and a
// folder outside at several depths: all of it goes, the links themselves
// and not what they point to.
TEST_F(TreeRemoval, AFolderGoesWithEverythingInItAndNothingOutside) {
    constexpr int kFolders = 40;
    constexpr int kFilesEach = 100;
    for (int f = 0; f < kFolders; ++f) {
        for (int i = 0; i < kFilesEach; ++i) {
            dir_.Write("tree/folder-" + std::to_string(f) + "/member-with-a-longer-name-" + std::to_string(i), "x");
        }
    }
    std::string deep = "tree/deep";
    for (int i = 0; i < 40; ++i) deep += "/d" + std::to_string(i);
    dir_.Write(deep + "/image.dcm", "a patient");
    fs::create_directory(dir_.Path() / "tree" / "empty");
    fs::create_symlink(Victim() / "precious.txt", dir_.Path() / "tree" / "file-link");
    fs::create_directory_symlink(Victim(), dir_.Path() / "tree" / "folder-link");
    fs::create_directory_symlink(Victim(), dir_.Path() / "tree" / "folder-3" / "link");
    fs::create_directory_symlink(Victim(), dir_.Path() / deep / "link");

    EXPECT_TRUE(platform::RemoveTreeAt(folder_.Descriptor(), "tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.Path() / "tree")));
    ExpectVictimWhole();
    // Gone already: nothing to do, and said so.
    EXPECT_TRUE(platform::RemoveTreeAt(folder_.Descriptor(), "tree"));
}

// Two removals of one tree at once (the end's at once in a signal handler
// and the removal it interrupted, or two threads ending together): what the
// other removed counts as gone, and each goes on until nothing is left, so
// each says the tree is gone. A few rounds, each racing over a fresh tree.
TEST_F(TreeRemoval, TwoRemovalsOfOneTreeBothSeeItGone) {
    constexpr int kRounds = 20;
    constexpr int kFolders = 8;
    constexpr int kFilesEach = 200;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int f = 0; f < kFolders; ++f) {
            for (int i = 0; i < kFilesEach; ++i) {
                dir_.Write("tree/folder-" + std::to_string(f) + "/member-" + std::to_string(i), "x");
            }
        }
        fs::create_directory_symlink(Victim(), dir_.Path() / "tree" / "link");
        std::atomic<int> started{0};
        bool gone[2] = {false, false};
        const auto remove = [&](int which) {
            ++started;
            while (started < 2) std::this_thread::yield();
            gone[which] = platform::RemoveTreeAt(folder_.Descriptor(), "tree");
        };
        std::thread other(remove, 1);
        remove(0);
        other.join();
        EXPECT_TRUE(gone[0]);
        EXPECT_TRUE(gone[1]);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.Path() / "tree")));
        ExpectVictimWhole();
    }
}

// A file and a link go themselves, also below folders on the way; a tree
// deeper than the removal goes is left, not half-followed.
TEST_F(TreeRemoval, FilesAndLinksGoThemselves) {
    dir_.Write("a/b/file.txt", "x");
    fs::create_directory_symlink(Victim(), dir_.Path() / "a" / "b" / "link");
    EXPECT_TRUE(platform::RemoveTreeAt(folder_.Descriptor(), "a/b/file.txt"));
    EXPECT_TRUE(platform::RemoveTreeAt(folder_.Descriptor(), "a/b/link"));
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "a" / "b"));
    ExpectVictimWhole();

    std::string deep = "deep";
    for (int i = 0; i < platform::kMaxRemovalDepth + 2; ++i) deep += "/d";
    dir_.Write(deep + "/image.dcm", "x");
    EXPECT_FALSE(platform::RemoveTreeAt(folder_.Descriptor(), "deep"));
    EXPECT_TRUE(fs::exists(dir_.Path() / deep / "image.dcm"));
}

// A link on the way to the entry ends the removal there: the folder it
// points to holds an entry of the same name, which stays.
TEST_F(TreeRemoval, NoLinkOnTheWayIsFollowed) {
    dir_.Write("victim/b/target/precious.txt", "not ours");
    dir_.Write("real/b/target/image.dcm", "a patient");
    victimTree_ = Tree(Victim());
    fs::create_directory_symlink(Victim(), dir_.Path() / "above");
    fs::create_directory(dir_.Path() / "middle");
    fs::create_directory_symlink(Victim() / "b", dir_.Path() / "middle" / "b");
    for (const char* path : {"above/b/target", "middle/b/target", "above/b"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::RemoveTreeAt(folder_.Descriptor(), path));
        ExpectVictimWhole();
    }
    EXPECT_TRUE(platform::RemoveTreeAt(folder_.Descriptor(), "real/b/target"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "real" / "b" / "target"));
}

TEST_F(TreeRemoval, OnlyPathsBelowTheFolderAreTaken) {
    dir_.Write("kept/image.dcm", "a patient");
    for (const std::string& path : {std::string(), std::string("/kept"), std::string("."), std::string(".."),
                                    std::string("../victim"), std::string("kept/.."), std::string("kept/./image.dcm"),
                                    std::string("kept//image.dcm"), std::string("kept/"), std::string(300, 'a')}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::IsPathBelow(path.c_str()));
        EXPECT_FALSE(platform::RemoveTreeAt(folder_.Descriptor(), path.c_str()));
    }
    EXPECT_FALSE(platform::IsPathBelow(nullptr));
    EXPECT_FALSE(platform::RemoveTreeAt(-1, "kept"));
    EXPECT_TRUE(fs::exists(dir_.Path() / "kept" / "image.dcm"));
    ExpectVictimWhole();
    EXPECT_TRUE(platform::IsPathBelow("kept/image.dcm"));
    EXPECT_TRUE(platform::IsPathBelow("..kept/.image"));
}

}  // namespace
