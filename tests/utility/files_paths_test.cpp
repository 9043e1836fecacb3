/*
 * Tests the path helpers. Most of them work on the text alone and treat the forward slash as the
 * only separator. Each table pairs an input with the expected output and prints the input when a
 * check fails. The cases pin the edge rules: empty input, a bare root, doubled separators, and
 * names with several dots.
 */
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "utility/files.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(PathTexts, TrailingSeparators) {
    const Case ensure[] = {
        {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"", "/"},
        {"/", "/"},        {"rel", "rel/"},    {"a\\b", "a\\b/"},  // a backslash is part of a name here
    };
    for (const Case& c : ensure) EXPECT_EQ(utility::EnsureTrailingSeparator(c.in), c.out) << c.in;

    // Only one trailing separator is stripped, so "/a//" becomes "/a/". "/" and "//" are left
    // whole.
    const Case strip[] = {
        {"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"/a//", "/a/"}, {"", ""}, {"/", "/"},  // a root keeps its separator
        {"//", "//"},      {"a\\", "a\\"},
    };
    for (const Case& c : strip) EXPECT_EQ(utility::StripTrailingSeparator(c.in), c.out) << c.in;
}

TEST(PathTexts, JoinPathAddsOneSeparator) {
    EXPECT_EQ(utility::JoinPath("/a", "x.txt"), "/a/x.txt");
    // An existing trailing separator is not doubled. An empty folder gives a path from the root.
    EXPECT_EQ(utility::JoinPath("/a/", "x.txt"), "/a/x.txt");
    EXPECT_EQ(utility::JoinPath("", "x.txt"), "/x.txt");
    EXPECT_EQ(utility::JoinPath("/", "x.txt"), "/x.txt");
    EXPECT_EQ(utility::JoinPath("a", ""), "a/");
}

TEST(PathTexts, FolderPartsAndNames) {
    // GetFolderPart keeps the trailing separator and gives an empty text for a bare name.
    const Case folder[] = {{"/a/b/c.txt", "/a/b/"}, {"/a/b/", "/a/b/"}, {"c.txt", ""}, {"/c", "/"}, {"", ""}};
    for (const Case& c : folder) EXPECT_EQ(utility::GetFolderPart(c.in), c.out) << c.in;

    const Case last[] = {{"/a/b/", "b"}, {"/b/", "b"}, {"b/", "b"}, {"/", ""}, {"", ""}, {"/a/b c/", "b c"}};
    for (const Case& c : last) EXPECT_EQ(utility::GetLastFolderName(c.in), c.out) << c.in;

    // Only the last extension is dropped, so "c.tar.gz" gives "c.tar". A trailing separator is
    // ignored.
    const Case component[] = {{"/a/b/", "b"}, {"/a/b/c.tar.gz", "c.tar"}, {"/a/b", "b"}, {"name", "name"}};
    for (const Case& c : component) EXPECT_EQ(utility::GetLastComponentName(c.in), c.out) << c.in;
}

TEST(PathTexts, FileNameParts) {
    const struct {
        const char* path;
        const char* ext;
        const char* full;
        const char* base;
    } cases[] = {
        {"/a/b/image.sendra", "sendra", "image.sendra", "image"},
        {"/a/b.c/file", "", "file", "file"},
        {"x.tar.gz", "gz", "x.tar.gz", "x.tar"},
        {"/a/b/", "", "", ""},
        {"", "", "", ""},
    };
    // A dot in a folder name is no extension: "/a/b.c/file" has none. A path ending in a separator
    // has no file name at all.
    for (const auto& c : cases) {
        EXPECT_EQ(utility::GetFileExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(utility::GetFileFullName(c.path), c.full) << c.path;
        EXPECT_EQ(utility::GetFileBaseName(c.path), c.base) << c.path;
    }
}

TEST(PathTexts, ParentPath) {
    // A relative name with one part has an empty parent, while "/a" has the root.
    const Case cases[] = {{"/a/b/c.txt", "/a/b"}, {"/a", "/"}, {"a", ""}, {"", ""}, {"a/b", "a"}};
    for (const Case& c : cases) EXPECT_EQ(utility::GetParentPath(c.in), c.out) << c.in;
}

TEST(PathTexts, AbsolutePathWithoutTrailingSeparator) {
    const wxString here = wxString::FromUTF8(boost::filesystem::current_path().string());
    // A relative path is joined to the current folder, and the trailing separator is dropped.
    EXPECT_EQ(utility::GetAbsolutePath("sub/"), here + "/sub");
    EXPECT_EQ(utility::GetAbsolutePath("/x/y/"), "/x/y");
    EXPECT_EQ(utility::GetAbsolutePath("/x/y"), "/x/y");
    EXPECT_EQ(utility::GetAbsolutePath("/"), "/");  // a root keeps its separator
}

TEST(PathTexts, NonAsciiNamesSurviveTheRoundTrip) {
    // UTF-8 names with umlauts and a space must come back unchanged after the split.
    const wxString path = wxString::FromUTF8("/tmp/Zähne/Bild ü.png");
    EXPECT_EQ(utility::GetParentPath(path), wxString::FromUTF8("/tmp/Zähne"));
    EXPECT_EQ(utility::GetFileBaseName(path), wxString::FromUTF8("Bild ü"));
}

}  // namespace
