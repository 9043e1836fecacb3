// Identity, nesting, access and type of paths; time-stamped folders; version
// resources.

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/test_support.h"
#include "offpath/file_queries.h"
#include "offpath/folder_test_support.h"

namespace fs = boost::filesystem;
using foldertest::Text;

namespace {

TEST(IsSameFile, TellsOneObjectUnderTwoNamesFromTwoObjects) {
    testsupport::TempDir dir;
    const wxString file = Text(dir.Write("file.txt", "x"));
    const wxString other = Text(dir.Write("other.txt", "x"));
    // On a case-sensitive file system this is a third file beside file.txt, not another name for
    // it.
    const wxString upper = Text(dir.Write("FILE.txt", "x"));
    // The hard link shares the file's inode and the symbolic link below resolves to it, so both
    // name the same object.
    fs::create_hard_link(dir.Path() / "file.txt", dir.Path() / "hard");
    fs::create_symlink(dir.Path() / "file.txt", dir.Path() / "soft");
    fs::create_directory(dir.Path() / "folder");
    struct Case {
        const char* what;
        wxString a;
        wxString b;
        bool same;
    };
    // A path with no object behind it matches nothing, so two missing names and even two empty
    // texts are not the same file.
    const Case cases[] = {
        {"one spelling", file, file, true},
        {"a hard link", file, Text(dir.Path() / "hard"), true},
        {"a symbolic link", Text(dir.Path() / "soft"), file, true},
        {"a folder with and without separator", Text(dir.Path() / "folder"), Text(dir.Path() / "folder") + "/", true},
        {"a longer spelling", file, Text(dir.Path() / "folder" / ".." / "file.txt"), true},
        {"two files alike", file, other, false},
        // Letter case makes two names here: these are two files.
        {"names that differ in case", file, upper, false},
        {"a missing file", file, Text(dir.Path() / "missing"), false},
        {"two missing files", Text(dir.Path() / "m1"), Text(dir.Path() / "m2"), false},
        {"empty texts", "", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(utility::IsSameFile(c.a, c.b), c.same) << c.what;
}

TEST(IsInsideFolder, NeedsFolderPathsAndWholeFolderNames) {
    struct Case {
        const char* parent;
        const char* child;
        bool inside;
    };
    // The cases require both paths to end in a separator ("/a" and "/a/b" fail), the child to lie
    // strictly below the parent, whole names to match ("/ab/" is not in "/a/"), and "." to be
    // normalised away.
    const Case cases[] = {
        {"/a/", "/a/b/c/", true},  {"/a/", "/a/b/", true},   {"/a/", "/ab/", false},  {"/a", "/a/b/", false},
        {"/a/", "/a/b", false},    {"/a/", "/a/", false},    {"/a/b/", "/a/", false}, {"", "/a/", false},
        {"/x/", "/a/b/c/", false}, {"/a/", "/a/./b/", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::IsInsideFolder(c.parent, c.child), c.inside) << c.parent << " " << c.child;
    }
}

// Trailing separators and "." or ".." steps are normalised away, while letter case and an extra
// element still count.
TEST(IsSamePath, ComparesFoldersAfterNormalising) {
    EXPECT_TRUE(utility::IsSamePath("/a/b", "/a/b/"));
    EXPECT_TRUE(utility::IsSamePath("/a/./b", "/a/c/../b"));
    EXPECT_FALSE(utility::IsSamePath("/a/b", "/a/B"));
    EXPECT_FALSE(utility::IsSamePath("/a/b", "/a/b/c"));
}

TEST(FolderChecks, AnswerForFoldersOnly) {
    testsupport::TempDir dir;
    const wxString file = Text(dir.Write("file", "x"));
    const wxString folder = Text(dir.Path());
    EXPECT_TRUE(utility::IsDirectory(folder));
    EXPECT_FALSE(utility::IsDirectory(file));
    EXPECT_FALSE(utility::IsDirectory(""));
    EXPECT_TRUE(utility::IsReadWriteFolder(folder));
    EXPECT_FALSE(utility::IsReadableFolder(file));
    EXPECT_FALSE(utility::IsWritableFolder(Text(dir.Path() / "missing")));
    // Root passes permission checks whatever the mode bits, so the read-only case cannot be shown
    // when running as root.
    if (testsupport::RunningAsRoot()) return;
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    // Mode 0555 lets everyone read and enter the folder but nobody write to it.
    chmod(locked.c_str(), 0555);
    EXPECT_TRUE(utility::IsReadableFolder(Text(locked)));
    EXPECT_FALSE(utility::IsWritableFolder(Text(locked)));
    EXPECT_FALSE(utility::IsReadWriteFolder(Text(locked)));
    chmod(locked.c_str(), 0755);
}

TEST(IsTiffFile, KnowsBothExtensionsInAnyCase) {
    struct Case {
        const char* path;
        bool tiff;
    };
    // Only the extension of the last path element counts: "a.tiff.png" ends in png, "/x.tif/a" has
    // its dot in a folder name, and "/x/tif" has none.
    const Case cases[] = {{"/x/a.tif", true}, {"/x/a.TIFF", true}, {"b.Tif", true},     {"/x/a.tiff.png", false},
                          {"/x/tif", false},  {"/x/a.ti", false},  {"/x.tif/a", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(utility::IsTiffFile(c.path), c.tiff) << c.path;
}

TEST(MakeTimestampedFolder, EveryCallMakesAFolderOfItsOwn) {
    testsupport::TempDir dir;
    const wxString base = Text(dir.Path() / "base");  // made on the way
    const wxString first = utility::MakeTimestampedFolder(base);
    // A base given with a trailing separator must give the same layout, with no doubled separator
    // before the stamp.
    const wxString second = utility::MakeTimestampedFolder(base + "/");
    EXPECT_NE(first, second);
    for (const wxString& made : {first, second}) {
        EXPECT_TRUE(made.EndsWith("/")) << made;
        EXPECT_TRUE(made.StartsWith(base + "/")) << made;
        EXPECT_TRUE(fs::is_directory(made.utf8_string())) << made;
        // Cutting off the base, its separator and the trailing separator leaves only the new
        // folder's name.
        const wxString name = made.Mid(base.length() + 1).BeforeLast('/');
        // YYYYMMDDTHHMMSS_n
        ASSERT_GE(name.length(), 17u) << name;
        EXPECT_EQ(name[8], 'T') << name;
        EXPECT_EQ(name[15], '_') << name;
    }
    const wxString firstStamp = first.Mid(base.length() + 1, 15);
    const wxString secondStamp = second.Mid(base.length() + 1, 15);
    EXPECT_TRUE(first.EndsWith("_0/")) << first;
    // In the same second the next number is taken; a new second starts at 0 again.
    EXPECT_TRUE(second.EndsWith(firstStamp == secondStamp ? "_1/" : "_0/")) << second;
}

TEST(MakeTimestampedFolder, CallersAtTheSameMomentGetFoldersOfTheirOwn) {
    testsupport::TempDir dir;
    const wxString base = Text(dir.Path());
    constexpr int kCallers = 8;
    std::vector<wxString> made(kCallers);
    std::vector<std::thread> callers;
    // Each thread writes only its own slot of made, so no lock is needed; i is captured by value
    // so each thread keeps its own index.
    for (int i = 0; i < kCallers; ++i) callers.emplace_back([&, i] { made[i] = utility::MakeTimestampedFolder(base); });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(std::set<wxString>(made.begin(), made.end()).size(), static_cast<size_t>(kCallers));
    // Exactly eight entries in the base show each call made one folder and none made an extra.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), kCallers);
}

// A minimal version resource as a Windows program carries it: the block
// header, the UTF-16 key "VS_VERSION_INFO", padding to 32 bits and the fixed
// file information.
std::string VersionBlock(unsigned major, unsigned minor, unsigned build, unsigned revision) {
    auto word = [](std::string& out, unsigned value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    // Two 16-bit halves, low then high, give little-endian order for the whole value, as word does
    // for its bytes.
    auto dword = [&](std::string& out, unsigned value) {
        word(out, value & 0xFFFF);
        word(out, value >> 16);
    };
    std::string block;
    // The whole block is 92 bytes: 40 up to the aligned value plus 13 double words.
    word(block, 0x5C);  // length
    word(block, 0x34);  // value length
    word(block, 0);     // type
    // Each letter becomes one 16-bit unit: 15 letters add 30 bytes to the 6 of the header, and the
    // terminator brings the block to 38.
    for (const char* c = "VS_VERSION_INFO"; *c; ++c) word(block, static_cast<unsigned char>(*c));
    word(block, 0);
    while (block.size() % 4) block.push_back('\0');
    // Padding took the block to 40 bytes, so this double word starts at offset 0x28, the byte the
    // wrong-signature case clears.
    dword(block, 0xFEEF04BD);
    dword(block, 0x00010000);
    // The first number goes in the high half: 3 and 1 give 0x00030001.
    dword(block, (major << 16) | minor);
    dword(block, (build << 16) | revision);
    // Nine zero double words complete the 13 counted in the value length.
    for (int i = 0; i < 9; ++i) dword(block, 0);
    return block;
}

TEST(GetFileVersion, ReadsTheFixedFileInformation) {
    testsupport::TempDir dir;
    // 1001 is odd, so the block starts on no 2- or 4-byte boundary, and the bytes after it must
    // not disturb the answer.
    const std::string padding(1001, 'M');  // the block need not be aligned within the file
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Write("app.exe", padding + VersionBlock(3, 1, 0, 12) + padding))),
              "3.1.0.12");
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Write("big.dll", VersionBlock(65535, 2, 40000, 7)))), "65535.2.40000.7");
    // A key without the signature after it, a block cut short, no block, no file.
    std::string wrongSignature = VersionBlock(1, 2, 3, 4);
    wrongSignature[0x28] = 0;
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Write("wrong", wrongSignature))), "");
    // Sixty bytes keep the key, the signature and both version double words but not the whole
    // 52-byte value, yet no version is answered.
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Write("short", VersionBlock(1, 2, 3, 4).substr(0, 60)))), "");
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Write("plain.txt", "no version here"))), "");
    EXPECT_EQ(utility::GetFileVersion(Text(dir.Path() / "missing")), "");
}

}  // namespace
