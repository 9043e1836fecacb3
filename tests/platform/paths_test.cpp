/*
 * Checks that the slash is the only folder separator, that a root path consists of separators
 * alone, and that a path with non-ASCII names survives the trip to native form and back.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"

namespace {

TEST(PlatformPaths, SlashIsTheOnlySeparator) {
    EXPECT_EQ(platform::kPathSeparator, L'/');
    EXPECT_TRUE(platform::IsFolderSeparator('/'));
    EXPECT_FALSE(platform::IsFolderSeparator('\\'));
    EXPECT_FALSE(platform::IsFolderSeparator(':'));
}

TEST(PlatformPaths, RootsAreMadeOfSeparatorsOnly) {
    EXPECT_TRUE(platform::IsRootPath("/"));
    EXPECT_TRUE(platform::IsRootPath("//"));
    EXPECT_FALSE(platform::IsRootPath(""));
    EXPECT_FALSE(platform::IsRootPath("/a"));
    EXPECT_FALSE(platform::IsRootPath("\\"));
}

TEST(PlatformPaths, NativeFormRoundTripsNonAsciiNames) {
    const wxString path = wxString::FromUTF8("/tmp/Zähne/ß €.png");
    const std::string native = platform::ToNativePath(path);
    EXPECT_FALSE(native.empty());
    EXPECT_EQ(platform::FromNativePath(native), path);
    EXPECT_EQ(platform::ToNativePath(""), "");
}

}  // namespace
