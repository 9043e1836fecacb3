// Settings of the system and of the maker's other products, read from a
// registry of the test's own.

#include <cstdlib>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/registry.h"
#include "offpath/folder_test_support.h"
#include "offpath/registry_settings.h"

namespace fs = boost::filesystem;
using foldertest::Text;
using platform::RegistryValueType;

namespace {

const wxString kLocal = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\";

// Each test gets two empty registry files of its own, one per root, kept in its own temporary
// folder, so no value written by one test is seen by another.
class RegistrySettingsTest : public ::testing::Test {
protected:
    RegistrySettingsTest() {
        // This runs in the constructor body, after dir is built (members are built before the
        // body), so the files named here lie inside this test's temporary folder.
        platform::SetRegistryFile(platform::RegistryRoot::LocalMachine, Text(dir.Path() / "machine"));
        platform::SetRegistryFile(platform::RegistryRoot::CurrentUser, Text(dir.Path() / "user"));
    }
    // The destructor body runs before the dir member is destroyed, so both roots stop pointing at
    // the files while the folder still exists.
    ~RegistrySettingsTest() override {
        platform::SetRegistryFile(platform::RegistryRoot::LocalMachine, "");
        platform::SetRegistryFile(platform::RegistryRoot::CurrentUser, "");
    }

    // Splits a full name such as "HKEY_CURRENT_USER\\Software\\Quorvel\\Viewer" into root and path
    // and creates the key. A failing ASSERT here ends only this helper, not the calling test. The
    // failure is still recorded, with the key name in its message.
    static void MakeKey(const wxString& full) {
        platform::RegistryRoot root;
        wxString path;
        ASSERT_TRUE(platform::ParseRegistryKeyName(full, root, path)) << full;
        ASSERT_TRUE(platform::CreateRegistryKey(root, path)) << full;
    }

    // Writes one value of the given type, text by default. The key is made first, so callers never
    // have to make it themselves.
    static void Set(const wxString& full, const wxString& name, const wxString& data,
                    RegistryValueType type = RegistryValueType::String) {
        MakeKey(full);
        platform::RegistryRoot root;
        wxString path;
        ASSERT_TRUE(platform::ParseRegistryKeyName(full, root, path));
        ASSERT_TRUE(platform::WriteRegistryValue(root, path, name, {type, data})) << full << " " << name;
    }

    // Gives a value's text, or "<missing>" when the read fails, so a test can tell an absent value
    // from one holding an empty string. It uses EXPECT rather than ASSERT because gtest's fatal
    // assertions cannot be used in a function that returns a value.
    static wxString Get(const wxString& full, const wxString& name) {
        platform::RegistryRoot root;
        wxString path;
        platform::RegistryValue value;
        EXPECT_TRUE(platform::ParseRegistryKeyName(full, root, path));
        return platform::ReadRegistryValue(root, path, name, value) ? value.data : wxString("<missing>");
    }

    // Holds the two registry files, "machine" and "user", for the length of one test.
    testsupport::TempDir dir;
};

// Trace of the calls: with no key, each call answers true and nothing is written. Once the key
// exists, the first call answers true and writes "False", and the next call answers false.
TEST_F(RegistrySettingsTest, FirstLaunchIsToldOnceWhenTheKeyIsThere) {
    const wxString key = "HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\Hembrock\\General";
    // Without the key every call is a first launch, and the key is not made.
    EXPECT_TRUE(utility::IsFirstLaunch());
    EXPECT_TRUE(utility::IsFirstLaunch());
    EXPECT_EQ(Get(key, "FirstLaunch"), "<missing>");

    MakeKey(key);
    EXPECT_TRUE(utility::IsFirstLaunch());
    EXPECT_EQ(Get(key, "FirstLaunch"), "False");
    EXPECT_FALSE(utility::IsFirstLaunch());

    // Only the exact text counts.
    Set(key, "FirstLaunch", "false");
    // Lower-case "false" is read as not yet launched. The call answers true and writes "False"
    // over it.
    EXPECT_TRUE(utility::IsFirstLaunch());
    EXPECT_EQ(Get(key, "FirstLaunch"), "False");
    EXPECT_FALSE(utility::IsFirstLaunch());
}

// Only the text "1" held as a String or ExpandString value turns a flag on. A leading zero, a
// space on either side, "true" or a Number-typed value all leave it off.
TEST_F(RegistrySettingsTest, FeatureFlagsAreOnOnlyForExactlyOne) {
    const wxString key = kLocal + "Hembrock\\Advance";
    struct Case {
        const char* text;
        RegistryValueType type;
        bool on;
    };
    const Case cases[] = {{"1", RegistryValueType::String, true},      {"01", RegistryValueType::String, false},
                          {" 1", RegistryValueType::String, false},    {"1 ", RegistryValueType::String, false},
                          {"true", RegistryValueType::String, false},  {"1", RegistryValueType::Number, false},
                          {"1", RegistryValueType::ExpandString, true}};
    // With no key at all, the flag reads as off.
    EXPECT_FALSE(utility::IsFormlabsEnabled());
    for (const Case& c : cases) {
        // Each round writes both flags with the same text and type, overwriting the previous
        // round, so one expectation checks the two readers alike.
        Set(key, "EnableFormlabs", c.text, c.type);
        Set(key, "EnableSprintRay", c.text, c.type);
        EXPECT_EQ(utility::IsFormlabsEnabled(), c.on) << "'" << c.text << "'";
        EXPECT_EQ(utility::IsSprintRayEnabled(), c.on) << "'" << c.text << "'";
    }
}

// The answer tells whether the key exists: HKEY_CURRENT_USER\Software\Quorvel followed by the
// given suffix. It does not tell whether the value was read. The output is written only when a
// text value is found.
TEST_F(RegistrySettingsTest, UserSettingsAnswerWhetherTheKeyExists) {
    wxString value = "untouched";
    EXPECT_FALSE(utility::ReadUserSetting("\\Viewer", "Zoom", value));
    MakeKey("HKEY_CURRENT_USER\\Software\\Quorvel\\Viewer");
    // The key is there but the value is not: the answer is true and value keeps "untouched".
    EXPECT_TRUE(utility::ReadUserSetting("\\Viewer", "Zoom", value));
    EXPECT_EQ(value, "untouched");
    Set("HKEY_CURRENT_USER\\Software\\Quorvel\\Viewer", "Zoom", "4");
    // Asking for "zoom" finds the value written as "Zoom", so value names match regardless of
    // case.
    EXPECT_TRUE(utility::ReadUserSetting("\\Viewer", "zoom", value));
    EXPECT_EQ(value, "4");
    // A Number-typed value is skipped. The answer stays true and value keeps the "4" from before.
    Set("HKEY_CURRENT_USER\\Software\\Quorvel\\Viewer", "Count", "7", RegistryValueType::Number);
    EXPECT_TRUE(utility::ReadUserSetting("\\Viewer", "Count", value));
    EXPECT_EQ(value, "4");  // a value that is not text is not read
}

// Each product joins its install folder and its target in its own way. Trace: "/opt/quen" +
// "brook" gives "/opt/quenbrook". "/opt/wendrix/" + "/" + "plugin" keeps both slashes.
// "/opt/obertine/" + "obertine" keeps a single slash.
TEST_F(RegistrySettingsTest, InstallFolderAndTargetAreJoinedAsEachProductDoes) {
    Set(kLocal + "Obertine", "InstallDir", "/opt/obertine/");
    Set(kLocal + "Obertine", "Target", "obertine");
    Set(kLocal + "Brastow", "InstallDir", "/opt/brastow");
    Set(kLocal + "Brastow", "Target", "");
    Set(kLocal + "Harrowdel", "Target", "harrowdel");
    Set(kLocal + "Quenbrook", "InstallDir", "/opt/quen");
    Set(kLocal + "Quenbrook", "Target", "brook");
    Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Wendrix\\Plugin", "InstallDir", "/opt/wendrix/");
    Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Wendrix\\Plugin", "Target", "plugin");
    Set(kLocal + "Arvenna Demo", "InstallDir", "/opt/demo");
    Set(kLocal + "Arvenna Demo", "Target", "demo");
    Set(kLocal + "Arvenna Server", "InstallDir", "/srv/arvenna");
    Set(kLocal + "Arvenna Server", "Mervasse", "mervasse");
    Set(kLocal + "Arvenna Server", "Gorrindel", "gorrindel");
    MakeKey(kLocal + "PALLESK Dade");
    MakeKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Pavrio.exe");

    struct Case {
        const char* what;
        wxString answer;
        const char* expected;
    };
    // The answers are computed while this array is built, after every Set above, so each one reads
    // the finished registry. An Arvenna Server key without the Nudra value still gives the folder
    // plus "/", and an App Paths key without a value gives just "/Pavrio.exe".
    const Case cases[] = {
        {"a folder's own separator is not doubled", utility::GetObertinePath(), "/opt/obertine/obertine"},
        {"an empty target gives nothing", utility::GetBrastowPath(), ""},
        {"a missing folder gives nothing", utility::GetHarrowdelPath(), ""},
        {"a missing key gives nothing", utility::ReadInstallTarget(kLocal + "Nothing"), ""},
        {"joined without a separator", utility::GetQuenbrookPath(), "/opt/quenbrook"},
        {"always one separator between", utility::GetWendrixPluginPath(), "/opt/wendrix//plugin"},
        {"one separator between", utility::GetArvennaDemoPath(), "/opt/demo/demo"},
        {"server programs in the install folder", utility::GetMervassePath(), "/srv/arvenna/mervasse"},
        {"another server program", utility::GetGorrindelPath(), "/srv/arvenna/gorrindel"},
        {"a server program without its value", utility::GetNudraDicomServerPath(), "/srv/arvenna/"},
        {"a key without the folder", utility::GetPalleskLiteFolder(), ""},
        {"a key without its path value", utility::GetPavrioPath(), "/Pavrio.exe"},
        {"no key", utility::GetDrobanyTarget(), ""},
        {"no key, no config folder", utility::GetWendrixConfigPath(), "/moskel-config.xml"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
    EXPECT_TRUE(utility::IsWendrixPluginInstalled());
    // Drobany has no key at all, so it is not installed.
    EXPECT_FALSE(utility::IsDrobanyInstalled());
}

// Installed follows the disk. Brastow's joined path is a real file, Harrowdel's is a real folder,
// Obertine's target is absent, and Quenbrook has no keys in this test's registry.
TEST_F(RegistrySettingsTest, InstalledMeansThePathIsThere) {
    dir.Write("products/brastow/brastow.bin", "x");
    fs::create_directories(dir.Path() / "products" / "harrowdel");
    Set(kLocal + "Brastow", "InstallDir", Text(dir.Path() / "products" / "brastow"));
    Set(kLocal + "Brastow", "Target", "brastow.bin");
    Set(kLocal + "Harrowdel", "InstallDir", Text(dir.Path() / "products"));
    Set(kLocal + "Harrowdel", "Target", "harrowdel");  // a folder counts for this one
    Set(kLocal + "Obertine", "InstallDir", Text(dir.Path() / "products"));
    Set(kLocal + "Obertine", "Target", "missing");
    EXPECT_TRUE(utility::IsBrastowInstalled());
    EXPECT_TRUE(utility::IsHarrowdelInstalled());
    EXPECT_FALSE(utility::IsObertineInstalled());
    EXPECT_FALSE(utility::IsQuenbrookInstalled());
    // The Brastow test wants a regular file.
    Set(kLocal + "Brastow", "Target", "");
    // With an empty target, the joined path is the install folder itself, which exists but is not
    // a regular file.
    EXPECT_FALSE(utility::IsBrastowInstalled());
}

TEST_F(RegistrySettingsTest, ExpandableValuesAreExpandedUnlessReadRaw) {
    // The variable points at this test's products folder, so expanded answers can be compared with
    // it. The last argument, 1, replaces any value already set.
    setenv("BRINVALE_PRODUCTS", Text(dir.Path() / "products").utf8_str(), 1);
    dir.Write("products/dunvatch/run.bin", "x");
    Set(kLocal + "Ulverin", "InstallDir", "%BRINVALE_PRODUCTS%/ulverin", RegistryValueType::ExpandString);
    Set(kLocal + "Ulverin", "PluginsPath", "%BRINVALE_PRODUCTS%/plugins", RegistryValueType::ExpandString);
    Set(kLocal + "Dunvatch", "InstallDir", "%BRINVALE_PRODUCTS%/dunvatch", RegistryValueType::ExpandString);
    Set(kLocal + "Dunvatch", "Target", "run.bin");
    const wxString products = Text(dir.Path() / "products");
    // Ulverin's readers expand %BRINVALE_PRODUCTS%. The executable is the expanded folder plus
    // "/ulverin.exe", and the plugins folder gains a trailing "/".
    EXPECT_EQ(utility::GetUlverinExecutablePath(), products + "/ulverin/ulverin.exe");
    EXPECT_EQ(utility::GetUlverinPluginsFolder(), products + "/plugins/");
    // Dunvatch's reader keeps the ExpandString text raw, so the variable name stays in its answer.
    EXPECT_EQ(utility::GetDunvatchPath(), "%BRINVALE_PRODUCTS%/dunvatch/run.bin");
    // Removed so that no later test sees it.
    unsetenv("BRINVALE_PRODUCTS");
    // Without both values there is no path.
    Set(kLocal + "Dunvatch", "Target", "7", RegistryValueType::Number);
    EXPECT_EQ(utility::GetDunvatchPath(), "");
}

TEST_F(RegistrySettingsTest, LaskaroPathMustBeAFileAndFitTheBuffers) {
    // dir.Write gives back the path of the file it wrote, and that path is the expected answer.
    const std::string program = dir.Write("laskaro/laskaro.bin", "x");
    // The folder ends in "/" so the target can be joined directly after it.
    const std::string folder = (dir.Path() / "laskaro").string() + "/";
    const wxString key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Laskaro";
    Set(key, "InstallDir", Text(folder));
    Set(key, "Target", "laskaro.bin");
    EXPECT_EQ(utility::GetLaskaroPath(), Text(program));
    // A folder there is not the program.
    Set(key, "Target", "");
    EXPECT_EQ(utility::GetLaskaroPath(), "");

    // The folder spelled with "./" steps to exactly 259 and to 260 characters.
    ASSERT_LT(folder.size(), 240u);
    std::string longest = folder;
    while (longest.size() + 2 <= 259) longest += "./";
    // The slash goes in before the trailing one, so the folder still ends in "/".
    if (longest.size() < 259) longest.insert(longest.size() - 1, "/");
    ASSERT_EQ(longest.size(), 259u);
    Set(key, "Target", "laskaro.bin");
    Set(key, "InstallDir", Text(longest));
    // The 259-character folder is accepted, and the program name is joined after it, giving a
    // 270-character answer.
    EXPECT_EQ(utility::GetLaskaroPath(), Text(longest + "laskaro.bin"));
    Set(key, "InstallDir", Text(longest + "/"));
    // One more slash makes the folder 260 characters, and the answer becomes empty even though the
    // folder still leads to the same program.
    EXPECT_EQ(utility::GetLaskaroPath(), "");
}

TEST_F(RegistrySettingsTest, ShareFoldersAndTheProjectionPath) {
    Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Calvenno", "ShareFolder", "/share/calvenno");
    Set("HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\Shared\\Tarrowen\\Clinic", "ShareFolder", "/share/clinic");
    // The projection path is held under an empty value name within its key.
    Set("HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\SENDRA\\ProjectionPath", "", "/projection");
    Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Wendrix", "AppDataDir", "/data/wendrix");
    EXPECT_EQ(utility::GetCalvennoShareFolder(), "/share/calvenno");
    // The clinic's key is written as "Clinic" but is found when asked for "clinic". "Other" has no
    // key and gives an empty answer.
    EXPECT_EQ(utility::GetTarrowenShareFolder("clinic"), "/share/clinic");
    EXPECT_EQ(utility::GetTarrowenShareFolder("Other"), "");
    EXPECT_EQ(utility::GetSendraProjectionPath(), "/projection");
    // Once AppDataDir is set, the config path is that folder plus "/moskel-config.xml"; without it
    // the file name is joined to nothing, as the earlier test shows.
    EXPECT_EQ(utility::GetWendrixConfigPath(), "/data/wendrix/moskel-config.xml");
}

}  // namespace
