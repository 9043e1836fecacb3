#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/test_support.h"
#include "utility/files.h"

namespace fs = boost::filesystem;

namespace {

wxString Text(const fs::path& path) { return wxString::FromUTF8(path.string()); }

TEST(MakeFolder, MakesEveryMissingParent) {
    testsupport::TempDir dir;
    const fs::path deep = dir.Path() / "a" / "b" / "c";
    EXPECT_TRUE(utility::MakeFolder(Text(deep)));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(utility::MakeFolder(Text(deep)));  // already there
    EXPECT_TRUE(utility::MakeFolder(Text(dir.Path() / "d" / "e/")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "d" / "e"));
}

TEST(MakeFolder, FailsWhereAFileStandsInTheWay) {
    testsupport::TempDir dir;
    dir.Write("file", "x");
    EXPECT_FALSE(utility::MakeFolder(Text(dir.Path() / "file")));
    EXPECT_FALSE(utility::MakeFolder(Text(dir.Path() / "file" / "sub")));
    EXPECT_FALSE(utility::MakeFolder(""));
}

TEST(MakeFolder, FailsInAFolderWithoutWriteRights) {
    if (testsupport::RunningAsRoot()) GTEST_SKIP() << "root writes everywhere";
    testsupport::TempDir dir;
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    EXPECT_FALSE(utility::MakeFolder(Text(locked / "sub")));
    chmod(locked.c_str(), 0755);
}

TEST(RecreateFolder, EmptiesAnExistingFolder) {
    testsupport::TempDir dir;
    dir.Write("work/a/b.txt", "x");
    dir.Write("work/c.txt", "y");
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "work"), false));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "work"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "work"));
}

TEST(RecreateFolder, MissingFolderIsMadeOnlyWhenAsked) {
    testsupport::TempDir dir;
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "new"), false));
    EXPECT_FALSE(fs::exists(dir.Path() / "new"));
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "new" / "deep"), true));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "new" / "deep"));
}

TEST(RecreateFolder, NeverRemovesTheRoot) {
    EXPECT_FALSE(utility::RecreateFolder("/", false));
    EXPECT_FALSE(utility::RecreateFolder("//", true));
    EXPECT_TRUE(fs::is_directory("/tmp"));
}

TEST(RecreateFolder, FolderThatCannotBeEmptiedIsAFailure) {
    if (testsupport::RunningAsRoot()) GTEST_SKIP() << "root removes everything";
    testsupport::TempDir dir;
    dir.Write("work/locked/file", "x");
    const fs::path locked = dir.Path() / "work" / "locked";
    chmod(locked.c_str(), 0555);
    EXPECT_FALSE(utility::RecreateFolder(Text(dir.Path() / "work"), true));
    chmod(locked.c_str(), 0755);
}

TEST(ScopedFolder, RemovesItsFolderWithEverythingInIt) {
    testsupport::TempDir dir;
    dir.Write("owned/a/b.txt", "x");
    {
        utility::ScopedFolder owned(Text(dir.Path() / "owned"));
        EXPECT_EQ(owned.GetPath(), Text(dir.Path() / "owned"));
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "owned"));
    { utility::ScopedFolder missing(Text(dir.Path() / "never-made")); }  // nothing to remove, no failure
    { utility::ScopedFolder empty(""); }
}

}  // namespace
