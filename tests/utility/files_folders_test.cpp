/*
 * Tests the folder helpers on real folders. MakeFolder builds a path with every missing parent,
 * RecreateFolder empties a folder or makes it, and ScopedFolder removes its folder and everything
 * in it when it goes out of scope. Each test works inside a temporary folder from the test
 * harness. Checks that depend on a refused permission run through unprivileged::Run, which hands
 * the callback a folder and expects true back.
 */
#include <fstream>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/test_support.h"
#include "utility/files.h"
#include "utility/unprivileged.h"

namespace fs = boost::filesystem;

namespace {

wxString Text(const fs::path& path) { return wxString::FromUTF8(path.string()); }

TEST(MakeFolder, MakesEveryMissingParent) {
    testsupport::TempDir dir;
    const fs::path deep = dir.Path() / "a" / "b" / "c";
    EXPECT_TRUE(utility::MakeFolder(Text(deep)));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(utility::MakeFolder(Text(deep)));  // already there
    // A trailing separator in the text is accepted.
    EXPECT_TRUE(utility::MakeFolder(Text(dir.Path() / "d" / "e/")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "d" / "e"));
}

TEST(MakeFolder, FailsWhereAFileStandsInTheWay) {
    testsupport::TempDir dir;
    dir.Write("file", "x");
    EXPECT_FALSE(utility::MakeFolder(Text(dir.Path() / "file")));
    // A path through a file fails, and so does an empty text.
    EXPECT_FALSE(utility::MakeFolder(Text(dir.Path() / "file" / "sub")));
    EXPECT_FALSE(utility::MakeFolder(""));
}

// Root writes everywhere: the check runs as a user without privileges.
TEST(MakeFolder, FailsInAFolderWithoutWriteRights) {
    EXPECT_TRUE(unprivileged::Run([](const fs::path& folder) {
        const fs::path locked = folder / "locked";
        boost::system::error_code ec;
        // If the setup fails, the callback returns false, so the outer check fails instead of
        // passing without the locked folder.
        if (!fs::create_directory(locked, ec) || chmod(locked.c_str(), 0555) != 0) return false;
        const bool made = utility::MakeFolder(Text(locked / "sub"));
        // Write rights are given back before returning so the temporary folder can be removed
        // afterwards.
        chmod(locked.c_str(), 0755);
        // Both conditions are needed: a call that reports failure but still made the folder must
        // not pass.
        return !made && !fs::exists(locked / "sub");
    }));
}

TEST(RecreateFolder, EmptiesAnExistingFolder) {
    testsupport::TempDir dir;
    dir.Write("work/a/b.txt", "x");
    dir.Write("work/c.txt", "y");
    // The folder exists, so false (do not make a missing folder) does not matter here: its
    // contents go and the folder stays.
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "work"), false));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "work"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "work"));
}

TEST(RecreateFolder, MissingFolderIsMadeOnlyWhenAsked) {
    testsupport::TempDir dir;
    // With false, a missing folder counts as success and nothing is made. With true, every missing
    // parent is made as well.
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "new"), false));
    EXPECT_FALSE(fs::exists(dir.Path() / "new"));
    EXPECT_TRUE(utility::RecreateFolder(Text(dir.Path() / "new" / "deep"), true));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "new" / "deep"));
}

TEST(RecreateFolder, NeverRemovesTheRoot) {
    // The root is refused whether it is written with one separator or two.
    EXPECT_FALSE(utility::RecreateFolder("/", false));
    EXPECT_FALSE(utility::RecreateFolder("//", true));
    EXPECT_TRUE(fs::is_directory("/tmp"));
}

// Root removes everything: the check runs as a user without privileges.
TEST(RecreateFolder, FolderThatCannotBeEmptiedIsAFailure) {
    EXPECT_TRUE(unprivileged::Run([](const fs::path& folder) {
        const fs::path locked = folder / "work" / "locked";
        boost::system::error_code ec;
        fs::create_directories(locked, ec);
        std::ofstream(locked / "file") << "x";
        // A failed setup returns false, so the check cannot pass unless the locked file is in
        // place.
        if (ec || !fs::exists(locked / "file") || chmod(locked.c_str(), 0555) != 0) return false;
        const bool recreated = utility::RecreateFolder(Text(folder / "work"), true);
        chmod(locked.c_str(), 0755);
        // The file inside the read-only folder cannot be removed, so emptying work fails and
        // RecreateFolder must report it.
        return !recreated;
    }));
}

TEST(ScopedFolder, RemovesItsFolderWithEverythingInIt) {
    testsupport::TempDir dir;
    dir.Write("owned/a/b.txt", "x");
    {
        utility::ScopedFolder owned(Text(dir.Path() / "owned"));
        EXPECT_EQ(owned.GetPath(), Text(dir.Path() / "owned"));
    }
    // The destructor removed the folder together with its nested files.
    EXPECT_FALSE(fs::exists(dir.Path() / "owned"));
    { utility::ScopedFolder missing(Text(dir.Path() / "never-made")); }  // nothing to remove, no failure
    { utility::ScopedFolder empty(""); }
}

}  // namespace
