// Copying folder trees: what is copied and what is left out, the destinations
// that are refused, and cancellation through the observer.

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath/folder_copy.h"
#include "offpath/folder_test_support.h"

namespace fs = boost::filesystem;
using foldertest::CountingObserver;
using foldertest::Text;
using foldertest::Tree;

namespace {

// source: two files, a nested folder, a folder named with the excluded
// prefix at the top and deeper down, a file with that prefix, hidden
// entries, and a link to a folder outside the tree.
struct SourceTree {
    testsupport::TempDir dir;
    // Members are built in declaration order, so dir exists before source is derived from its
    // path.
    fs::path source = dir.Path() / "source";
    SourceTree() {
        dir.Write("source/a.txt", "alpha");
        dir.Write("source/sub/b.txt", "beta");
        dir.Write("source/sub/deeper/c.txt", "gamma");
        dir.Write("source/_skip/d.txt", "delta");
        dir.Write("source/sub/_skip/e.txt", "epsilon");
        // A file named with the prefix, unlike a folder, is kept by the copy below.
        dir.Write("source/_skip.txt", "kept");
        dir.Write("source/.hidden.txt", "hidden");
        dir.Write("source/.hiddenfolder/f.txt", "hidden");
        dir.Write("outside/secret.txt", "outside");
        // The link inside source leads to a folder outside the tree, which a copy must not take
        // in.
        fs::create_directory_symlink(dir.Path() / "outside", source / "linked");
    }
};

TEST(CopyFolder, CopiesTheTreeLeavingOutExcludedFoldersHiddenEntriesAndLinkedFolders) {
    SourceTree tree;
    // Neither target nor its parent exists yet.
    const fs::path target = tree.dir.Path() / "target" / "deep";  // parents are made too
    CountingObserver observer;
    ASSERT_TRUE(utility::CopyFolder(Text(tree.source), Text(target), false, &observer, "_skip"));
    EXPECT_EQ(Tree(target),
              (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.txt", "_skip.txt"}));
    // Four steps match the four copied files: a.txt, b.txt, c.txt and _skip.txt.
    EXPECT_EQ(observer.steps, 4);
    // Five bytes, the length of "gamma", shows content was copied, not just names.
    EXPECT_EQ(fs::file_size(target / "sub/deeper/c.txt"), 5u);

    // Without a prefix nothing is excluded; an existing destination is filled when allowed.
    EXPECT_TRUE(utility::CopyFolder(Text(tree.source), Text(target), true, nullptr, ""));
    EXPECT_TRUE(fs::exists(target / "_skip" / "d.txt"));
    EXPECT_TRUE(fs::exists(target / "sub" / "_skip" / "e.txt"));
}

TEST(CopyFolder, RefusesDestinationsItMustNotTouch) {
    SourceTree tree;
    const fs::path existing = tree.dir.Path() / "existing";
    fs::create_directory(existing);
    tree.dir.Write("afile", "x");
    fs::create_directory_symlink(tree.source / "sub", tree.dir.Path() / "into-source");
    struct Case {
        const char* what;
        wxString source;
        wxString destination;
        bool allowExisting;
    };
    const Case cases[] = {
        {"onto itself", Text(tree.source), Text(tree.source), true},
        {"onto itself, spelled with a separator", Text(tree.source), Text(tree.source) + "/", true},
        {"into its own subfolder", Text(tree.source), Text(tree.source / "sub" / "copy"), true},
        {"into a new folder inside it", Text(tree.source), Text(tree.source / "new"), true},
        {"through a link that leads inside it", Text(tree.source), Text(tree.dir.Path() / "into-source" / "x"), true},
        {"onto an existing folder without leave", Text(tree.source), Text(existing), false},
        {"from a missing source", Text(tree.dir.Path() / "missing"), Text(tree.dir.Path() / "t1"), true},
        {"from a file", Text(tree.dir.Path() / "afile"), Text(tree.dir.Path() / "t2"), true},
        {"onto a file", Text(tree.source), Text(tree.dir.Path() / "afile"), true},
        {"with an empty destination", Text(tree.source), "", true},
    };
    // The tree before the calls, to show that no refused call touched the source.
    const std::set<std::string> before = Tree(tree.source);
    for (const Case& c : cases) {
        EXPECT_FALSE(utility::CopyFolder(c.source, c.destination, c.allowExisting, nullptr, "")) << c.what;
    }
    EXPECT_EQ(Tree(tree.source), before);
    EXPECT_TRUE(fs::is_empty(existing));
    // Neither destination of the bad sources was created, so refusal comes before anything is
    // made.
    EXPECT_FALSE(fs::exists(tree.dir.Path() / "t1"));
    EXPECT_FALSE(fs::exists(tree.dir.Path() / "t2"));
    // The worker refuses a destination inside its source as well.
    EXPECT_FALSE(utility::CopyFolderContents(Text(tree.source) + "/", Text(tree.source / "sub") + "/", "", nullptr));
    EXPECT_EQ(Tree(tree.source), before);
}

// An existing destination may hold links where the copy's files and folders
// go (planted by whoever else can write there): the copy never writes
// through one. A file replaces the link; a folder that is a link is not
// entered, and the copy answers false.
TEST(CopyFolder, NeverWritesThroughLinksInAnExistingDestination) {
    struct Case {
        const char* what;
        const char* link;  // in the destination, leading into "elsewhere"
        const char* target;
        bool copied;
    };
    const Case cases[] = {
        {"a link where a file goes", "a.txt", "elsewhere/planted.txt", true},
        {"a link where a nested file goes", "sub/b.txt", "elsewhere/planted.txt", true},
        {"a link where a folder goes", "sub", "elsewhere", false},
        {"a link where a nested folder goes", "sub/deeper", "elsewhere", false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh tree and destination, so earlier cases leave no links behind.
        SourceTree tree;
        const fs::path destination = tree.dir.Path() / "destination";
        tree.dir.Write("elsewhere/planted.txt", "untouched");
        // Parents of the link are made so a nested link sits where the copy will look for it.
        fs::create_directories((destination / c.link).parent_path());
        fs::create_symlink(tree.dir.Path() / c.target, destination / c.link);
        EXPECT_EQ(utility::CopyFolder(Text(tree.source), Text(destination), true, nullptr, ""), c.copied) << c.what;
        // elsewhere must still hold only planted.txt with its original text, whatever the copy
        // answered.
        EXPECT_EQ(Tree(tree.dir.Path() / "elsewhere"), std::set<std::string>{"planted.txt"}) << c.what;
        std::ifstream planted((tree.dir.Path() / "elsewhere" / "planted.txt").string());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), "untouched") << c.what;
        if (c.copied) {
            // symlink_status does not follow links, so a regular file here means the link itself
            // was replaced.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destination / c.link))) << c.what;
        }
    }
}

TEST(CopyFolder, OfTwoCopiesRacingForOneNewDestinationOnlyOneTakesIt) {
    SourceTree tree;
    // Twenty rounds, each with a fresh destination, give the two threads many chances to overlap.
    for (int round = 0; round < 20; ++round) {
        const wxString destination = Text(tree.dir.Path() / ("race-" + std::to_string(round)));
        const wxString source = Text(tree.source);
        bool won[2] = {false, false};
        std::thread first([&] { won[0] = utility::CopyFolder(source, destination, false, nullptr, ""); });
        std::thread second([&] { won[1] = utility::CopyFolder(source, destination, false, nullptr, ""); });
        first.join();
        second.join();
        // Unequal results mean exactly one copy succeeded; both failing would also break this
        // expectation.
        EXPECT_NE(won[0], won[1]) << "round " << round;
    }
}

TEST(CopyFolderContents, CancellationAfterTheFirstFileStopsWithExactlyOneCopied) {
    testsupport::TempDir dir;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) dir.Write(std::string("source/") + name, name);
    // The expectations show the copy stops after its first question: one file in the target, no
    // step counted and false returned.
    CountingObserver observer(1);
    const fs::path target = dir.Path() / "target";
    EXPECT_FALSE(utility::CopyFolderContents(Text(dir.Path() / "source") + "/", Text(target) + "/", "", &observer));
    EXPECT_EQ(Tree(target).size(), 1u);
    EXPECT_EQ(observer.questions, 1);
    EXPECT_EQ(observer.steps, 0);
}

TEST(CopyFolderContents, FailsOnAFileThatCannotBeWritten) {
    testsupport::TempDir dir;
    dir.Write("source/a.txt", "a");
    // A folder stands at target/a.txt, so the file cannot be written there.
    dir.Write("target/a.txt/inside", "a folder stands where the file should go");
    EXPECT_FALSE(
        utility::CopyFolderContents(Text(dir.Path() / "source") + "/", Text(dir.Path() / "target") + "/", "", nullptr));
    // The failed copy leaves the folder and its contents in place.
    EXPECT_TRUE(fs::exists(dir.Path() / "target" / "a.txt" / "inside"));
}

}  // namespace
