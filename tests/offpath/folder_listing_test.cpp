// Counting and listing below a folder, and sizes.

#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath/folder_listing.h"
#include "offpath/folder_test_support.h"

namespace fs = boost::filesystem;
using foldertest::Text;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Two files at the top, three in a subfolder, a hidden file, and a link that
// leads back to the top (a loop for any walk that follows it).
struct CountTree {
    testsupport::TempDir dir;
    fs::path root = dir.Path() / "root";
    CountTree() {
        dir.Write("root/a.txt", "a");
        dir.Write("root/b.txt", "b");
        dir.Write("root/sub/c.txt", "c");
        dir.Write("root/sub/d.txt", "d");
        dir.Write("root/sub/e.txt", "e");
        dir.Write("root/.hidden", "h");
    }
};

TEST(CountFiles, CountsFilesOnlyAtTheTopOrBelowIt) {
    CountTree tree;
    struct Case {
        bool recursive;
        bool hidden;
        unsigned expected;
    };
    const Case cases[] = {{false, false, 2}, {true, false, 5}, {false, true, 3}, {true, true, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(utility::CountFiles(Text(tree.root), c.recursive, c.hidden, true), c.expected)
            << "recursive " << c.recursive << " hidden " << c.hidden;
    }
    EXPECT_EQ(utility::CountFiles(Text(tree.dir.Path() / "missing"), true, true, true), 0u);
}

TEST(CountFiles, ALinkBackUpTheTreeIsNotWalkedAgain) {
    CountTree tree;
    fs::create_directory_symlink(tree.root, tree.root / "sub" / "loop");
    // Following links: the link leads to a folder already entered, which is not walked again.
    EXPECT_EQ(utility::CountFiles(Text(tree.root), true, false, false), 5u);
    // Not following them: the link is an entry of its own.
    EXPECT_EQ(utility::CountFiles(Text(tree.root), true, false, true), 6u);
}

// A root holding one file and two links to one folder of two files, in
// which a link leads back to the root and a subfolder's link back to the
// folder: where links are followed, the folder is walked through each link
// to it (no cycle), and the links back, to folders the walk is in, are not
// walked again (cycles).
struct LinkedTree {
    testsupport::TempDir dir;
    fs::path root = dir.Path() / "root";
    std::string rootText = root.string();
    LinkedTree() {
        dir.Write("root/a.tif", "a");
        dir.Write("outside/b.tif", "b");
        dir.Write("outside/c.tif", "c");
        fs::create_directory_symlink(dir.Path() / "outside", root / "linked");
        fs::create_directory_symlink(dir.Path() / "outside", root / "again");
        fs::create_directory_symlink(root, dir.Path() / "outside" / "back");
        fs::create_directories(dir.Path() / "outside" / "deep");
        fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "outside" / "deep" / "up");
    }
};

TEST(CountFiles, FollowsEachLinkToAFolderButNoCycle) {
    LinkedTree tree;
    struct Case {
        bool recursive;
        bool doNotFollowLinks;
        unsigned expected;
    };
    const Case cases[] = {
        // a.tif, then b.tif and c.tif through each link; */back is the root
        // again, */deep/up the linked folder again
        {true, false, 5},
        {true, true, 3},    // a.tif and each link as an entry of its own
        {false, false, 1},  // the links are folders, not files
        {false, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::CountFiles(Text(tree.root), c.recursive, false, c.doNotFollowLinks), c.expected)
            << "recursive " << c.recursive << " doNotFollowLinks " << c.doNotFollowLinks;
    }
}

TEST(FolderListing, ListingsFollowEachLinkToAFolderButNoCycle) {
    LinkedTree tree;
    const std::string& root = tree.rootText;
    std::vector<wxString> files;
    utility::ListFilesWithExtension(Text(tree.root), "tif", true, &files);
    EXPECT_THAT(files, UnorderedElementsAre(root + "/a.tif", root + "/linked/b.tif", root + "/linked/c.tif",
                                            root + "/again/b.tif", root + "/again/c.tif"));
    std::vector<wxString> folders;
    utility::ListSubfolders(Text(tree.root), false, true, &folders);
    EXPECT_THAT(folders, UnorderedElementsAre(root + "/linked", root + "/linked/back", root + "/linked/deep",
                                              root + "/linked/deep/up", root + "/again", root + "/again/back",
                                              root + "/again/deep", root + "/again/deep/up"));
}

TEST(ListFilesWithExtension, MatchesWithoutRegardToCaseAndRecursesWhenAsked) {
    testsupport::TempDir dir;
    const std::string root = (dir.Path() / "root").string();
    dir.Write("root/a.tif", "");
    dir.Write("root/b.Tif", "");
    dir.Write("root/c.tiff", "");
    dir.Write("root/noext", "");
    dir.Write("root/.d.TIF", "");
    dir.Write("root/sub/e.tif", "");
    dir.Write("outside/f.tif", "");
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "root" / "linked");

    std::vector<wxString> flat;
    utility::ListFilesWithExtension(Text(root), "TIF", false, &flat);
    EXPECT_THAT(flat, UnorderedElementsAre(root + "/a.tif", root + "/b.Tif", root + "/.d.TIF"));

    std::vector<wxString> deep{"kept"};
    utility::ListFilesWithExtension(Text(root), "tif", true, &deep);
    EXPECT_THAT(deep, UnorderedElementsAre("kept", root + "/a.tif", root + "/b.Tif", root + "/.d.TIF",
                                           root + "/sub/e.tif", root + "/linked/f.tif"));

    std::vector<wxString> bare;
    utility::ListFilesWithExtension(Text(root), "", false, &bare);
    EXPECT_THAT(bare, ElementsAre(root + "/noext"));

    std::vector<wxString> none;
    utility::ListFilesWithExtension(Text(root + "/a.tif"), "tif", true, &none);
    utility::ListFilesWithExtension(Text(root), "tif", true, nullptr);
    EXPECT_THAT(none, IsEmpty());
}

TEST(ListSubfolders, ListsEachFolderBeforeItsOwnSubfolders) {
    testsupport::TempDir dir;
    const std::string root = (dir.Path() / "root").string();
    fs::create_directories(dir.Path() / "root" / "a" / "a1" / "a11");
    fs::create_directories(dir.Path() / "root" / "b");
    fs::create_directories(dir.Path() / "root" / ".hidden" / "h1");
    fs::create_directory_symlink(dir.Path() / "root", dir.Path() / "root" / "b" / "loop");

    std::vector<wxString> visible;
    utility::ListSubfolders(Text(root), false, true, &visible);
    EXPECT_THAT(visible,
                UnorderedElementsAre(root + "/a", root + "/a/a1", root + "/a/a1/a11", root + "/b", root + "/b/loop"));
    for (size_t i = 0; i < visible.size(); ++i) {
        for (size_t j = i + 1; j < visible.size(); ++j) {
            EXPECT_FALSE(visible[i].StartsWith(visible[j] + "/")) << "a subfolder came before its folder";
        }
    }

    std::vector<wxString> top;
    utility::ListSubfolders(Text(root), true, false, &top);
    EXPECT_THAT(top, UnorderedElementsAre(root + "/a", root + "/b", root + "/.hidden"));
}

TEST(FileSizes, SumAndRoundDown) {
    testsupport::TempDir dir;
    const wxString small = Text(dir.Write("small", std::string(1000, 'x')));
    const wxString large = Text(dir.Write("folder/large", std::string(2 * 1024 * 1024 + 600 * 1024, 'y')));
    dir.Write("folder/sub/more", std::string(600 * 1024, 'z'));
    const wxString missing = Text(dir.Path() / "missing");

    EXPECT_EQ(utility::GetFileSize(small), 1000u);
    EXPECT_EQ(utility::GetFileSize(missing), 0u);
    EXPECT_EQ(utility::GetTotalFileSize({small, missing, small}), 2000u);
    EXPECT_EQ(utility::GetTotalFileSizeKB({small}), 0u);
    EXPECT_EQ(utility::GetTotalFileSizeKB({small, small}), 1u);
    EXPECT_EQ(utility::GetTotalFileSizeKB({large}), 2648u);
    // 2 MiB + 600 KiB + 600 KiB: 3 MiB and 176 KiB.
    EXPECT_EQ(utility::GetFolderSizeMB(Text(dir.Path() / "folder")), 3);
    EXPECT_EQ(utility::GetFolderSizeMB(missing), 0);
    // A link to a folder is not counted a second time.
    fs::create_directory_symlink(dir.Path() / "folder", dir.Path() / "folder" / "sub" / "again");
    EXPECT_EQ(utility::GetFolderSizeMB(Text(dir.Path() / "folder")), 3);
}

}  // namespace
