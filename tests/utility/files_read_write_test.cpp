/*
 * Tests reading a whole file into a byte string and writing a wxString to a file as UTF-8.
 * ReadFileToString must copy every byte and replace what the output held, and on any failure it
 * must leave the output untouched; the tests fill the output first to check both. WriteTextFile
 * must replace earlier content, write no byte order mark, and make new files with the usual
 * permission bits. Permission failures run through unprivileged::Run.
 */
#include <fstream>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness/test_support.h"
#include "utility/files.h"
#include "utility/unprivileged.h"

namespace {

wxString Text(const std::string& path) { return wxString::FromUTF8(path); }

// Fails the current test if the read fails, then returns whatever was read.
std::string ReadBack(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(utility::ReadFileToString(Text(path), bytes)) << path;
    return bytes;
}

TEST(ReadFileToString, ReadsEveryByte) {
    testsupport::TempDir dir;
    // Zero bytes, CR LF and high bytes check that no byte is translated or ends the read early;
    // the 100000 trailing zeros make the file large.
    std::string binary("\0\x01\xff\0\r\n\x1a", 7);
    binary += std::string(100000, '\0') + "end";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text.xml", "<a>\n</a>"},
        {"binary.bin", binary},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        // The output starts with other text, so a read that appended instead of replacing would
        // fail the size check.
        std::string out = "earlier content that must go";
        ASSERT_TRUE(utility::ReadFileToString(Text(path), out)) << c.name;
        EXPECT_EQ(out.size(), c.bytes.size()) << c.name;
        EXPECT_TRUE(out == c.bytes) << c.name;
    }
}

TEST(ReadFileToString, FailuresLeaveTheOutputAsItWas) {
    testsupport::TempDir dir;
    dir.Write("folder/inside", "x");
    // A missing file, a folder, an empty path and a device must all fail.
    const std::string paths[] = {
        dir.Str() + "/missing", dir.Str() + "/folder", "",
        "/dev/null",  // not a regular file
    };
    for (const std::string& path : paths) {
        std::string out = "kept";
        EXPECT_FALSE(utility::ReadFileToString(Text(path), out)) << path;
        EXPECT_EQ(out, "kept") << path;
    }
}

// Kernel attribute files report a length of a whole page but hold a few
// bytes: the read ends early, and an early end is a failure, not a text
// padded with zero bytes.
TEST(ReadFileToString, FileThatEndsBeforeItsLengthIsAFailure) {
    const char* candidates[] = {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/profiling",
                                "/sys/devices/system/cpu/online", "/sys/power/state"};
    const char* chosen = nullptr;
    for (const char* path : candidates) {
        struct stat info {};
        // Only a readable regular file that reports exactly 4096 bytes is used. Without one the
        // test is skipped rather than failed.
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 4096 && access(path, R_OK) == 0) {
            chosen = path;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no kernel attribute file under /sys to read";
    std::string out = "kept";
    EXPECT_FALSE(utility::ReadFileToString(Text(chosen), out)) << chosen;
    EXPECT_EQ(out, "kept") << chosen;
}

// Root reads every file: the check runs as a user without privileges.
TEST(ReadFileToString, UnreadableFileIsAFailure) {
    EXPECT_TRUE(unprivileged::Run([](const boost::filesystem::path& folder) {
        const std::string path = (folder / "secret").string();
        std::ofstream(path) << "abc";
        // Mode 0 removes every right. If chmod fails, the callback returns false and the check
        // fails.
        if (chmod(path.c_str(), 0) != 0) return false;
        std::string out = "kept";
        const bool read = utility::ReadFileToString(Text(path), out);
        return !read && out == "kept";
    }));
}

TEST(WriteTextFile, WritesUtf8WithoutMarkAndReplacesContent) {
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/out.txt";
    // The en dash and the letters with umlaut and sharp s must be written as their UTF-8 bytes.
    // The expected text starts directly with Z, so no byte order mark may come first.
    ASSERT_TRUE(utility::WriteTextFile(Text(path), wxString::FromUTF8("Zahn 11 – Größe")));
    EXPECT_EQ(ReadBack(path),
              "Zahn 11 \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
              "e");

    // A shorter text must replace the whole file, not overwrite only its start.
    ASSERT_TRUE(utility::WriteTextFile(Text(path), "short"));
    EXPECT_EQ(ReadBack(path), "short");

    // An empty text leaves an empty file behind.
    ASSERT_TRUE(utility::WriteTextFile(Text(path), ""));
    EXPECT_EQ(ReadBack(path), "");
}

TEST(WriteTextFile, NewFileGetsReadWriteBitsUnderTheUmask) {
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/fresh.txt";
    // The umask is set to 022 only for the call and restored after it, so the expected mode is
    // 0666 less 022, which is 0644.
    const mode_t mask = umask(022);
    const bool written = utility::WriteTextFile(Text(path), "x");
    umask(mask);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(WriteTextFile, UnwritablePlacesAreFailures) {
    testsupport::TempDir dir;
    dir.Write("folder/inside", "x");
    // A folder path, a path under missing folders and an empty path all fail.
    EXPECT_FALSE(utility::WriteTextFile(Text(dir.Str() + "/folder"), "x"));
    EXPECT_FALSE(utility::WriteTextFile(Text(dir.Str() + "/no/such/folder/file.txt"), "x"));
    EXPECT_FALSE(utility::WriteTextFile("", "x"));
}

}  // namespace
