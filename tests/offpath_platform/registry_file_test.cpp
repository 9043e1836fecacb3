// The file-backed registry: names without regard to case, parents that exist
// through their children, writes only to existing keys, atomic rewrites, and
// texts that survive the file whatever they hold.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/registry.h"

namespace fs = boost::filesystem;
using platform::RegistryRoot;
using platform::RegistryValue;
using platform::RegistryValueType;

namespace {

// Both roots in files of the test's own folder.
class RegistryTest : public ::testing::Test {
protected:
    // Each test gets fresh files for both roots in its own temp folder; the files are not made
    // here, and the user file first appears when a key is created.
    RegistryTest() {
        machine_ = dir_.Path() / "machine" / "registry";
        user_ = dir_.Path() / "user" / "registry";
        platform::SetRegistryFile(RegistryRoot::LocalMachine, wxString::FromUTF8(machine_.string()));
        platform::SetRegistryFile(RegistryRoot::CurrentUser, wxString::FromUTF8(user_.string()));
    }
    // An empty name returns each root to its default file; the fixture-less test of file locations
    // relies on that when it restores the setting it finds.
    ~RegistryTest() override {
        platform::SetRegistryFile(RegistryRoot::LocalMachine, "");
        platform::SetRegistryFile(RegistryRoot::CurrentUser, "");
    }

    // Reads the whole file as bytes so any rewrite shows up; a missing file reads as an empty
    // string.
    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path.string(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testsupport::TempDir dir_;
    fs::path machine_;
    fs::path user_;
};

TEST_F(RegistryTest, KeysAndValuesAreFoundWithoutRegardToCase) {
    const RegistryRoot root = RegistryRoot::LocalMachine;
    // Creating the deepest key is enough; its parents then exist through it.
    ASSERT_TRUE(platform::CreateRegistryKey(root, "Software\\Classes\\Quorvel\\Obertine"));
    ASSERT_TRUE(platform::WriteRegistryValue(root, "SOFTWARE\\classes\\QUORVEL\\obertine", "InstallDir",
                                             {RegistryValueType::String, "/opt/obertine"}));
    struct Case {
        const char* path;
        bool exists;
    };
    const Case cases[] = {
        {"Software\\Classes\\Quorvel\\Obertine", true},
        {"software\\CLASSES\\quorvel\\OBERTINE", true},
        {"\\Software\\\\Classes\\Quorvel\\Obertine\\", true},  // stray separators do not count
        {"Software\\Classes", true},                           // a parent exists through its child
        {"", true},
        {"Software\\Classes\\Quorvel\\Ober", false},  // a name is matched whole
        {"Software\\Classes\\Quorvel\\Obertine\\Sub", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::RegistryKeyExists(root, c.path), c.exists) << c.path;
    // The two roots are separate files: a key made under one is not seen under the other.
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, "Software\\Classes"));

    RegistryValue value;
    ASSERT_TRUE(platform::ReadRegistryValue(root, "software\\classes\\quorvel\\obertine", "INSTALLDIR", value));
    EXPECT_EQ(value.data, "/opt/obertine");
    EXPECT_FALSE(platform::ReadRegistryValue(root, "Software\\Classes\\Quorvel\\Obertine", "Target", value));
    // A value written to a child key is not visible from its parent.
    EXPECT_FALSE(platform::ReadRegistryValue(root, "Software\\Classes", "InstallDir", value));

    // A second write of a name in other letters replaces the value.
    ASSERT_TRUE(platform::WriteRegistryValue(root, "Software\\Classes\\Quorvel\\Obertine", "installdir",
                                             {RegistryValueType::ExpandString, "%HOME%/x"}));
    ASSERT_TRUE(platform::ReadRegistryValue(root, "Software\\Classes\\Quorvel\\Obertine", "InstallDir", value));
    EXPECT_EQ(value.type, RegistryValueType::ExpandString);
    EXPECT_EQ(value.data, "%HOME%/x");
}

TEST_F(RegistryTest, WritesGoOnlyToKeysThatExist) {
    const RegistryRoot root = RegistryRoot::CurrentUser;
    EXPECT_FALSE(platform::WriteRegistryValue(root, "Software\\Missing", "v", {RegistryValueType::String, "x"}));
    // A refused write does not even create the file.
    EXPECT_FALSE(fs::exists(user_));
    ASSERT_TRUE(platform::CreateRegistryKey(root, "Software\\Present\\Deep"));
    // This snapshot proves that the refused write below leaves every byte as it was.
    const std::string before = Slurp(user_);
    EXPECT_FALSE(platform::WriteRegistryValue(root, "Software\\Missing", "v", {RegistryValueType::String, "x"}));
    EXPECT_EQ(Slurp(user_), before);
    // A key that exists only as a parent takes values.
    EXPECT_TRUE(platform::WriteRegistryValue(root, "Software\\Present", "v", {RegistryValueType::String, "x"}));
    // Nothing of the rewrites is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(user_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(RegistryTest, TextsSurviveTheFileWhateverTheyHold) {
    const RegistryRoot root = RegistryRoot::LocalMachine;
    const wxString key = "Software\\Classes\\Quorvel\\Arvenna Server";
    ASSERT_TRUE(platform::CreateRegistryKey(root, key));
    // Each text holds something a line-based file could spoil: nothing at all, runs of blanks and
    // a tab, line breaks, percent signs, a leading colon, non-ASCII UTF-8 and a trailing
    // backslash.
    const wxString texts[] = {"",
                              "two  blanks and\ttab",
                              "line\nfeed\r\nand return",
                              "100% and %PATH% and %",
                              ":colon first",
                              wxString::FromUTF8("Z\xC3\xA4hne \xE2\x82\xAC \xF0\x9F\xA6\xB7"),
                              "C:\\Program Files\\Quorvel\\"};
    int n = 0;
    for (const wxString& text : texts) {
        // Names are hard too: for n = 0 this gives "value 0%" followed by a line feed.
        const wxString name = wxString::Format("value %d%%\n", n++);
        ASSERT_TRUE(platform::WriteRegistryValue(root, key, name, {RegistryValueType::String, text})) << text;
    }
    // The empty name is the key's default value, kept apart from the named ones.
    ASSERT_TRUE(platform::WriteRegistryValue(root, key, "", {RegistryValueType::String, "the default"}));
    n = 0;
    for (const wxString& text : texts) {
        RegistryValue value;
        // Reading back in capitals checks that names still match without regard to case once they
        // have passed through the file.
        ASSERT_TRUE(platform::ReadRegistryValue(root, key, wxString::Format("VALUE %d%%\n", n++), value)) << text;
        EXPECT_EQ(value.data, text);
    }
    RegistryValue value;
    ASSERT_TRUE(platform::ReadRegistryValue(root, key, "", value));
    EXPECT_EQ(value.data, "the default");
}

TEST_F(RegistryTest, AFileThatIsNotARegistryIsNeitherReadNorOverwritten) {
    fs::create_directories(machine_.parent_path());
    {
        std::ofstream out(machine_.string());
        // This content lacks the header line that the second file below opens with, so it is not
        // taken for a registry.
        out << "K :Software\nsomething else entirely\n";
    }
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::LocalMachine, "Software"));
    EXPECT_FALSE(platform::CreateRegistryKey(RegistryRoot::LocalMachine, "Software"));
    // Creation was refused rather than overwriting the foreign file.
    EXPECT_EQ(Slurp(machine_), "K :Software\nsomething else entirely\n");

    // Damaged lines of a registry file are passed over; the rest is read.
    {
        std::ofstream out(machine_.string());
        // The broken lines are a bad escape, a value with no type and a key line with no name; the
        // value after that nameless key is not counted under A.
        out << "velmora-registry 1\nK :A\nV :bad%zz sz :x\nV :good sz :yes\nV :typeless\nK\nV :orphan sz :x\n";
    }
    RegistryValue value;
    EXPECT_TRUE(platform::ReadRegistryValue(RegistryRoot::LocalMachine, "A", "good", value));
    EXPECT_EQ(value.data, "yes");
    EXPECT_FALSE(platform::ReadRegistryValue(RegistryRoot::LocalMachine, "A", "orphan", value));
}

// Writers that overlap (threads here, processes alike) each read the file,
// change it and rename a new one over it: none may drop another's change.
TEST_F(RegistryTest, OverlappingWritersKeepEveryChange) {
    const RegistryRoot root = RegistryRoot::CurrentUser;
    const wxString key = "Software\\Quorvel\\Shared";
    ASSERT_TRUE(platform::CreateRegistryKey(root, key));
    // Four writers each make 25 values and 25 subkeys, 200 changes in all, each with a name no
    // other writer uses, so any one missing means a lost update.
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 25;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kValuesEach; ++i) {
                const wxString name = wxString::Format("w%d-%d", w, i);
                if (!platform::WriteRegistryValue(root, key, name, {RegistryValueType::String, name})) ++failures;
                // Key creation also rewrites the file, so it is interleaved with the value writes
                // to widen the overlap.
                if (!platform::CreateRegistryKey(root, key + wxString::Format("\\k%d-%d", w, i))) ++failures;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures.load(), 0);
    int missing = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValuesEach; ++i) {
            RegistryValue value;
            if (!platform::ReadRegistryValue(root, key, wxString::Format("w%d-%d", w, i), value)) ++missing;
            if (!platform::RegistryKeyExists(root, key + wxString::Format("\\k%d-%d", w, i))) ++missing;
        }
    }
    // Counts both lost values and lost subkeys.
    EXPECT_EQ(missing, 0);
}

TEST(RegistryNames, FullKeyNamesSplitIntoRootAndPath) {
    struct Case {
        const char* full;
        bool ok;
        RegistryRoot root;
        const char* path;
    };
    // Long and short root names are both accepted without regard to case; a trailing separator is
    // dropped; a bare root gives an empty path; an unknown root or no root is refused.
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel", true, RegistryRoot::LocalMachine,
         "Software\\Classes\\Quorvel"},
        {"hkey_current_user\\SOFTWARE\\QUORVEL\\", true, RegistryRoot::CurrentUser, "SOFTWARE\\QUORVEL"},
        {"HKLM\\A", true, RegistryRoot::LocalMachine, "A"},
        {"HKCU", true, RegistryRoot::CurrentUser, ""},
        {"HKEY_CLASSES_ROOT\\A", false, RegistryRoot::LocalMachine, ""},
        {"Software\\Quorvel", false, RegistryRoot::LocalMachine, ""},
    };
    for (const Case& c : cases) {
        RegistryRoot root = RegistryRoot::LocalMachine;
        wxString path;
        EXPECT_EQ(platform::ParseRegistryKeyName(c.full, root, path), c.ok) << c.full;
        // On failure the outputs are not checked, since the cases do not state them.
        if (!c.ok) continue;
        EXPECT_EQ(root, c.root) << c.full;
        EXPECT_EQ(path, c.path) << c.full;
    }
}

TEST(RegistryNames, ExpandsSetVariablesOnly) {
    setenv("BRINVALE_REG_A", "/alpha", 1);
    unsetenv("BRINVALE_REG_UNSET");
    struct Case {
        const char* text;
        const char* expanded;
    };
    // An unset variable is left as written and a lone percent sign stays; in "%%BRINVALE_REG_A%"
    // the first percent sign stays and the second opens the name, giving "%/alpha".
    const Case cases[] = {
        {"%BRINVALE_REG_A%/bin", "/alpha/bin"},
        {"%BRINVALE_REG_UNSET%/bin", "%BRINVALE_REG_UNSET%/bin"},
        {"100%", "100%"},
        {"%%BRINVALE_REG_A%", "%/alpha"},
        {"%BRINVALE_REG_A%%BRINVALE_REG_A%", "/alpha/alpha"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ExpandEnvironmentText(c.text), c.expanded) << c.text;
    // Unset again so that other tests do not see it.
    unsetenv("BRINVALE_REG_A");
}

TEST(RegistryFiles, LiveUnderTheConfigurationFolders) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    // The test run must set XDG_CONFIG_HOME; the user file lies under it at velmora/registry.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(platform::GetRegistryFile(RegistryRoot::CurrentUser), wxString::FromUTF8(home) + "/velmora/registry");
    // The machine file uses the first entry of the colon-separated list, and falls back to
    // /etc/xdg when the variable is unset.
    setenv("XDG_CONFIG_DIRS", "/first/dir:/second/dir", 1);
    EXPECT_EQ(platform::GetRegistryFile(RegistryRoot::LocalMachine), "/first/dir/velmora/registry");
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(platform::GetRegistryFile(RegistryRoot::LocalMachine), "/etc/xdg/velmora/registry");
    // SetRegistryFile answers the setting it replaced, so it can be put back, which here restores
    // the default location.
    const wxString previous = platform::SetRegistryFile(RegistryRoot::LocalMachine, "/elsewhere/registry");
    EXPECT_EQ(platform::GetRegistryFile(RegistryRoot::LocalMachine), "/elsewhere/registry");
    platform::SetRegistryFile(RegistryRoot::LocalMachine, previous);
    EXPECT_EQ(platform::GetRegistryFile(RegistryRoot::LocalMachine), "/etc/xdg/velmora/registry");
}

}  // namespace
