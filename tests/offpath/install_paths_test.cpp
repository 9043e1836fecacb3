// The maker's installation paths beside the processing folder, under the
// shell folders and from the registry, and the maker's data folders.

#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "harness/test_support.h"
#include "platform/shell_folders.h"
#include "offpath/install_paths.h"
#include "offpath/registry_doubles.h"
#include "utility/folder_doubles.h"
#include "utility/install_paths.h"

namespace {

using foldertest::FakeShellFolders;
using foldertest::ScopedEnv;
using foldertest::ScopedRegistry;
using platform::ShellFolder;

// Registry key under which the tests write the AppDataPath and DocumentsPath values; it is also
// created bare, with no values, to show the fallback.
const wxString kMakerKey = "Software\\Classes\\Quorvel";
// Key that holds InstallDir, from which the install folder and the files inside it are read.
const wxString kInstallKey = "SOFTWARE\\Classes\\QUORVEL\\Hembrock";

TEST(InstallPaths, BesideTheProcessingAndExecutableFolders) {
    const wxString folder = utility::GetProcessingFolder();
    // The processing folder is the build's BRINVALE_PROCESSING_DIR with a trailing slash added,
    // and the helper's path is that text with the file name appended as given.
    EXPECT_EQ(folder, wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/"));
    EXPECT_EQ(utility::GetDicomImageHelperPath(), folder + "/Sulvaro.exe");
    EXPECT_EQ(utility::GetExecutableFolder(), utility::GetModuleFolder());
}

// The maker's application-data folder takes the application's own
// user-local data folder's place.
TEST(InstallPaths, TheMakersDataFolderBesideTheApplicationsOwn) {
    const testsupport::TempDir dir;
    // Pointing XDG_DATA_HOME into the temporary folder fixes the application's own user-local data
    // folder, so the expected maker folder dir/data/Velmora/ is known in advance.
    ScopedEnv data("XDG_DATA_HOME", (dir.Path() / "data").c_str());
    // An empty registry, since an AppDataPath value there would take precedence over this folder,
    // as RegistryValues shows.
    ScopedRegistry noRegistry;
    EXPECT_EQ(utility::GetAppDataPath(), wxString::FromUTF8((dir.Path() / "data/Velmora/").string()));
}

TEST(InstallPaths, FoldersUnderTheShellFolders) {
    FakeShellFolders shell;
    platform::ScopedShellFolderSource scoped(&shell);
    ScopedRegistry noRegistry;

    // Nothing answers: every path that needs a shell folder is empty.
    EXPECT_EQ(utility::GetAcquisitionFolder(), "");
    EXPECT_EQ(utility::GetStorageServiceConfigPath(), "");
    EXPECT_EQ(utility::GetTempDataFilePath(), "");
    // Not empty like the others: the missing shell folder counts as empty text and the fixed
    // "/SENDRA/" tail is still appended.
    EXPECT_EQ(utility::GetCommonAppDataPath(), "/SENDRA/");

    // Each getter below joins one of these answers with a fixed tail; e.g. Documents
    // "/home/a/Documents" has its last part swapped for the maker folder, giving
    // "/home/a/Velmora/", and the log folder for "Viewer" is LocalAppData plus
    // "/Velmora/Viewer/log/".
    shell.folders = {{ShellFolder::CommonProgramFiles, "/pf"},
                     {ShellFolder::CommonProgramFilesX86, "/pf32"},
                     {ShellFolder::LocalAppData, "/local"},
                     {ShellFolder::CommonAppData, "/common"},
                     {ShellFolder::CommonDocuments, "/public"},
                     {ShellFolder::Documents, "/home/a/Documents"},
                     {ShellFolder::Temp, "/tmp/x"}};
    // The getters run here, after the folders were set, and two that were empty above now answer,
    // so no earlier answer is kept between calls. The install folder stays empty because the
    // registry holds no InstallDir.
    const std::pair<wxString, wxString> cases[] = {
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

// The common documents folder's subfolder is made, with every missing parent.
TEST(InstallPaths, CommonDocumentsFilePathMakesItsFolder) {
    const testsupport::TempDir dir;
    FakeShellFolders shell;
    // The shell folder itself, dir/public, does not exist yet; the call below creates it along
    // with Reports and March.
    shell.folders = {{ShellFolder::CommonDocuments, wxString::FromUTF8((dir.Path() / "public").string())}};
    platform::ScopedShellFolderSource scoped(&shell);
    const std::string folder = (dir.Path() / "public" / "Reports" / "March").string();
    EXPECT_EQ(utility::MakeCommonDocumentsFilePath("/Reports/March", "scan", "png"),
              wxString::FromUTF8(folder + "/scan.png"));
    EXPECT_TRUE(wxDirExists(wxString::FromUTF8(folder)));
    // An empty extension adds no dot: "notes", not "notes.".
    EXPECT_EQ(utility::MakeCommonDocumentsFilePath("/Reports/March", "notes", ""),
              wxString::FromUTF8(folder + "/notes"));
}

TEST(InstallPaths, RegistryValues) {
    FakeShellFolders shell;
    shell.folders = {{ShellFolder::LocalAppData, "/local"}, {ShellFolder::CommonAppData, "/common"}};
    platform::ScopedShellFolderSource scoped(&shell);
    ScopedRegistry registry;
    // Expandable registry values have %BRINVALE_TEST_DATA% replaced by "/expanded".
    ScopedEnv env("BRINVALE_TEST_DATA", "/expanded");

    registry.Set(kMakerKey, "AppDataPath", "/maker/data");
    registry.Set(kMakerKey, "DocumentsPath", "%BRINVALE_TEST_DATA%/documents/", true);
    registry.Set(kInstallKey, "InstallDir", "/opt/hembrock");
    // A value without a trailing slash gets one: "/maker/data" becomes "/maker/data/"; the common
    // app-data path reads the same AppDataPath value.
    EXPECT_EQ(utility::GetAppDataPath(), "/maker/data/");
    EXPECT_EQ(utility::GetCommonAppDataPath(), "/maker/data/");
    // Expanded and otherwise kept as written: "%BRINVALE_TEST_DATA%/documents/" becomes
    // "/expanded/documents/" with no second slash added.
    EXPECT_EQ(utility::GetDocumentsPath(), "/expanded/documents/");
    EXPECT_EQ(utility::GetInstallFolder(), "/opt/hembrock/");
    // Both files are found under the install folder "/opt/hembrock/".
    EXPECT_EQ(utility::GetDicomHelperLibraryPath(), "/opt/hembrock/fendrelo/fendrelo.dll");
    EXPECT_EQ(utility::GetThirdPartyLicensesPath(), "/opt/hembrock/thirdparty-licenses.html");

    // Present but empty stays empty; the install value is taken as it is.
    registry.Set(kMakerKey, "AppDataPath", "");
    registry.Set(kInstallKey, "InstallDir", "%BRINVALE_TEST_DATA%", true);
    // The empty value is returned as it is, with no slash added and no shell-folder fallback.
    EXPECT_EQ(utility::GetAppDataPath(), "");
    // Although written as expandable, InstallDir is not expanded; only the trailing slash is
    // added.
    EXPECT_EQ(utility::GetInstallFolder(), "%BRINVALE_TEST_DATA%/");

    // A key without the value falls back as without the key.
    registry.Clear();
    // The keys exist in the fresh files but hold no values, so the getters fall back: app data to
    // LocalAppData "/local" plus "/Velmora/", the install folder to empty.
    ASSERT_TRUE(platform::CreateRegistryKey(platform::RegistryRoot::LocalMachine, kMakerKey));
    ASSERT_TRUE(platform::CreateRegistryKey(platform::RegistryRoot::LocalMachine, kInstallKey));
    EXPECT_EQ(utility::GetAppDataPath(), "/local/Velmora/");
    EXPECT_EQ(utility::GetInstallFolder(), "");
}

TEST(InstallPaths, ToMakerFolder) {
    // The last part of the path is replaced by Velmora and a trailing slash is ignored; "/" and ""
    // both give "/Velmora/".
    const std::pair<const char*, const char*> cases[] = {
        {"/data/product/", "/data/Velmora/"},
        {"/data/product", "/data/Velmora/"},
        {"/product", "/Velmora/"},
        {"/", "/Velmora/"},
        {"", "/Velmora/"},
    };
    // Streaming the input names the failing case in the message.
    for (const auto& [path, expected] : cases) EXPECT_EQ(utility::ToMakerFolder(path), expected) << path;
}

}  // namespace
