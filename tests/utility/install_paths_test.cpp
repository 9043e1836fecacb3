// Installation and processing folders, the maker's data folders and the
// shell folders of this system.

#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "harness/test_support.h"
#include "platform/shell_folders.h"
#include "utility/folder_doubles.h"
#include "utility/install_paths.h"

namespace {

using foldertest::FakeRegistry;
using foldertest::FakeShellFolders;
using foldertest::ScopedEnv;
using platform::ShellFolder;

const wxString kMakerKey = "Software\\Classes\\Quorvel";
const wxString kInstallKey = "SOFTWARE\\Classes\\QUORVEL\\Hembrock";

TEST(InstallPaths, TheProcessingFolderIsWhereTheBuildPutsTheLibrary) {
    const wxString folder = utility::GetProcessingFolder();
    EXPECT_EQ(folder, wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/"));
    EXPECT_TRUE(wxDirExists(folder));
    EXPECT_EQ(utility::GetDicomImageHelperPath(), folder + "/Sulvaro.exe");
    EXPECT_EQ(utility::GetExecutableFolder(), utility::GetModuleFolder());
    EXPECT_TRUE(utility::GetExecutablePath().EndsWith("/bin/utility_folders_tests"));
}

TEST(InstallPaths, FoldersUnderTheShellFolders) {
    FakeShellFolders shell;
    platform::ScopedShellFolderSource scoped(&shell);
    FakeRegistry registry;
    platform::ScopedRegistryReader noRegistry(&registry);

    // Nothing answers: every path that needs a shell folder is empty.
    EXPECT_EQ(utility::GetProcessingFolder(), "");
    EXPECT_EQ(utility::GetAcquisitionFolder(), "");
    EXPECT_EQ(utility::GetStorageServiceConfigPath(), "");
    EXPECT_EQ(utility::GetTempDataFilePath(), "");
    EXPECT_EQ(utility::GetCommonAppDataPath(), "/SENDRA/");

    shell.folders = {{ShellFolder::CommonProgramFiles, "/pf"},
                     {ShellFolder::CommonProgramFilesX86, "/pf32"},
                     {ShellFolder::LocalAppData, "/local"},
                     {ShellFolder::CommonAppData, "/common"},
                     {ShellFolder::CommonDocuments, "/public"},
                     {ShellFolder::Documents, "/home/a/Documents"},
                     {ShellFolder::Temp, "/tmp/x"}};
    const std::pair<wxString, wxString> cases[] = {
        {utility::GetProcessingFolder(),
         platform::IsPlatform64Bit() ? "/pf32/Quorvel/Processing/" : "/pf/Quorvel/Processing/"},
        {utility::GetAcquisitionFolder(), "/pf/Quorvel/Acquisition/"},
        {utility::GetTraceViewerPath(), "/pf32/Quorvel/Pirrel/Pirrel.exe"},
        {utility::GetSingleSignOnInfoPath(), "/local/Velmora Vevuro/SSO/login_info.json"},
        {utility::GetStorageServiceConfigPath(), "/common/Velmora/TORVIK/config.xml"},
        {utility::GetStorageServiceRepositoryFolder(), "/common/Velmora/TORVIK/store_scp/data_repository/"},
        {utility::GetImagingServerConfigPath(), "/common/Velmora/Arvenna Server/config.json"},
        {utility::GetCommonDocumentsFolder(), "/public"},
        {utility::GetTempDataFilePath(), "/tmp/x/Rasquel.txt"},
        {utility::GetAppDataPath(), "/local/Velmora/"},
        {utility::GetCommonAppDataPath(), "/common/SENDRA/"},
        {utility::GetDocumentsPath(), "/home/a/Velmora/"},
        {utility::GetRadiologicalLogFolder(), "/home/a/Velmora/RadiologicalLog/"},
        {utility::GetFmsTemplatesFolder(), "/home/a/Velmora/FMSTemplates/"},
        {utility::GetLogFolder("Viewer"), "/local/Velmora/Viewer/log/"},
        {utility::GetInstallFolder(), ""},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(InstallPaths, RegistryValues) {
    FakeShellFolders shell;
    shell.folders = {{ShellFolder::LocalAppData, "/local"}, {ShellFolder::CommonAppData, "/common"}};
    platform::ScopedShellFolderSource scoped(&shell);
    FakeRegistry registry;
    platform::ScopedRegistryReader reader(&registry);
    ScopedEnv env("BRINVALE_TEST_DATA", "/expanded");

    registry.keys[kMakerKey]["AppDataPath"] = {"/maker/data", false};
    registry.keys[kMakerKey]["DocumentsPath"] = {"$BRINVALE_TEST_DATA/documents/", true};
    registry.keys[kInstallKey]["InstallDir"] = {"/opt/hembrock", false};
    EXPECT_EQ(utility::GetAppDataPath(), "/maker/data/");
    EXPECT_EQ(utility::GetCommonAppDataPath(), "/maker/data/");
    EXPECT_EQ(utility::GetDocumentsPath(), "/expanded/documents/");
    EXPECT_EQ(utility::GetInstallFolder(), "/opt/hembrock/");
    EXPECT_EQ(utility::GetDicomHelperLibraryPath(), "/opt/hembrock/fendrelo/fendrelo.dll");
    EXPECT_EQ(utility::GetThirdPartyLicensesPath(), "/opt/hembrock/thirdparty-licenses.html");

    // Present but empty stays empty; the install value is taken as it is.
    registry.keys[kMakerKey]["AppDataPath"] = {"", false};
    registry.keys[kInstallKey]["InstallDir"] = {"$BRINVALE_TEST_DATA", true};
    EXPECT_EQ(utility::GetAppDataPath(), "");
    EXPECT_EQ(utility::GetInstallFolder(), "$BRINVALE_TEST_DATA/");

    // A key without the value falls back as without the key.
    registry.keys[kMakerKey].clear();
    registry.keys[kInstallKey].clear();
    EXPECT_EQ(utility::GetAppDataPath(), "/local/Velmora/");
    EXPECT_EQ(utility::GetInstallFolder(), "");
}

TEST(InstallPaths, ToMakerFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/product/", "/data/Velmora/"},
        {"/data/product", "/data/Velmora/"},
        {"/product", "/Velmora/"},
        {"/", "/Velmora/"},
        {"", "/Velmora/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(utility::ToMakerFolder(path), expected) << path;
}

TEST(ShellFolders, FromTheXdgVariables) {
    const auto query = [](ShellFolder kind) {
        wxString folder;
        return platform::GetShellFolder(kind, folder) ? folder : wxString("(none)");
    };
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data/");
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share/one:/usr/share/two");
        ScopedEnv temp("TMPDIR", testsupport::TestHome().c_str());
        EXPECT_EQ(query(ShellFolder::LocalAppData), "/xdg/data");
        EXPECT_EQ(query(ShellFolder::RoamingAppData), "/xdg/config");
        EXPECT_EQ(query(ShellFolder::CommonAppData), "/usr/share/one");
        EXPECT_EQ(query(ShellFolder::Temp), wxString::FromUTF8(testsupport::TestHome().string()));
    }
    {
        // Relative XDG paths are ignored.
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv dirs("XDG_DATA_DIRS", nullptr);
        EXPECT_EQ(query(ShellFolder::LocalAppData), "/home/someone/.local/share");
        EXPECT_EQ(query(ShellFolder::RoamingAppData), "/home/someone/.config");
        EXPECT_EQ(query(ShellFolder::CommonAppData), "/usr/local/share");
    }
    {
        ScopedEnv noHome("HOME", nullptr);
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(query(ShellFolder::LocalAppData), "(none)");
    }
}

}  // namespace
