// The per-user folders, made in the test run's own home.

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "harness/test_support.h"
#include "utility/folder_doubles.h"
#include "utility/install_paths.h"
#include "utility/user_folders.h"

namespace {

namespace fs = boost::filesystem;

// Local and roaming data in folders of this test only.
class UserFolders : public ::testing::Test {
protected:
    // dir_ is declared before data_ and config_, so it exists when they build XDG_DATA_HOME and
    // XDG_CONFIG_HOME from its path.
    UserFolders()
        : data_("XDG_DATA_HOME", (dir_.Path() / "data").c_str()),
          config_("XDG_CONFIG_HOME", (dir_.Path() / "config").c_str()) {}
    // Expected paths come from the same temporary folder as the helpers use, so comparisons hold
    // wherever the run's folder lies.
    wxString Under(const std::string& relative) const { return wxString::FromUTF8((dir_.Path() / relative).string()); }

    testsupport::TempDir dir_;
    foldertest::ScopedEnv data_;
    foldertest::ScopedEnv config_;
};

// GetLocalDataFolderPath only names the folder. The Get...Folder, File and Subfolder calls make
// what they return. Folder paths end in a slash, GetUserLocalDataDir's does not, and an empty
// extension adds no dot.
TEST_F(UserFolders, LocalDataFoldersLieBesideTheApplicationsOwn) {
    EXPECT_EQ(utility::GetApplicationName(), "Brinvale");
    // Only the path: nothing is made for it.
    EXPECT_EQ(utility::GetLocalDataFolderPath("Reports"), Under("data/Reports/"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "data"));
    EXPECT_EQ(utility::GetUserLocalDataDir(), Under("data/Brinvale"));
    EXPECT_EQ(utility::GetLocalDataFolder("Reports"), Under("data/Reports/"));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "data/Brinvale"));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "data/Reports"));
    EXPECT_EQ(utility::GetLocalDataFile("Reports", "today", ""), Under("data/Reports/today"));
    EXPECT_EQ(utility::GetLocalDataFile("Reports", "today", "txt"), Under("data/Reports/today.txt"));
    EXPECT_EQ(utility::GetLocalDataSubfolder("Reports", "march"), Under("data/Reports/march/"));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "data/Reports/march"));
}

// Each call takes the lowest free number. After 0 and 1, removing 1 and making 3 by hand gives 1,
// then 2, then 4, since 3 already exists.
TEST_F(UserFolders, NumberedFoldersFillGapsAndNeverRepeat) {
    EXPECT_EQ(utility::MakeNumberedLocalDataFolder("Runs"), Under("data/Runs/0/"));
    EXPECT_EQ(utility::MakeNumberedLocalDataFolder("Runs"), Under("data/Runs/1/"));
    fs::create_directory(dir_.Path() / "data/Runs/3");
    fs::remove(dir_.Path() / "data/Runs/1");
    EXPECT_EQ(utility::MakeNumberedLocalDataFolder("Runs"), Under("data/Runs/1/"));
    EXPECT_EQ(utility::MakeNumberedLocalDataFolder("Runs"), Under("data/Runs/2/"));
    EXPECT_EQ(utility::MakeNumberedLocalDataFolder("Runs"), Under("data/Runs/4/"));

    // Callers at the same time each get a folder of their own.
    std::vector<wxString> made(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < made.size(); ++i) {
        threads.emplace_back([&made, i] { made[i] = utility::MakeNumberedLocalDataFolder("Parallel"); });
    }
    for (std::thread& t : threads) t.join();
    // A set of the sixteen results as large as the list shows that no two threads got the same
    // folder.
    EXPECT_EQ(std::set<wxString>(made.begin(), made.end()).size(), made.size());
}

TEST_F(UserFolders, UniqueFoldersAreUuids) {
    const wxString a = utility::MakeUniqueLocalDataFolder("Unique");
    const wxString b = utility::MakeUniqueLocalDataFolder("Unique");
    EXPECT_NE(a, b);
    for (const wxString& folder : {a, b}) {
        EXPECT_TRUE(wxDirExists(folder));
        // The last folder name must be 36 characters of lowercase hex digits and hyphens, the
        // textual form of a UUID.
        const wxString name = wxFileName::DirName(folder).GetDirs().Last();
        EXPECT_EQ(name.length(), 36u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef-"), wxString::npos) << name;
    }
}

// User data and the config file go under the config home's Brinvale folder. Resources are read
// from the executable's folder, which must end in a slash for the concatenations below.
TEST_F(UserFolders, UserDataAndResources) {
    EXPECT_EQ(utility::GetUserDataFile("stderr.log"), Under("config/Brinvale/stderr.log"));
    const wxString resources = utility::GetExecutableFolder();
    ASSERT_TRUE(resources.EndsWith("/"));
    const std::pair<wxString, wxString> paths[] = {
        {utility::GetStderrLogPath(), Under("config/Brinvale/stderr.log")},
        {utility::GetResourcesFile("medium.tar"), resources + "medium.tar"},
        {utility::GetResourcesSubfolder("theme"), resources + "theme/"},
        {utility::GetDemoToolbarConfigPath(), resources + "demo_acquire_toolbar_config.xml"},
    };
    for (const auto& [actual, expected] : paths) EXPECT_EQ(actual, expected);
    // Asking for the paths above made this folder.
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "config/Brinvale"));
    EXPECT_EQ(utility::GetUserConfigFilePath(), Under("config/Brinvale/config.xml"));
    EXPECT_EQ(utility::GetHelpFolder(), Under("config/Brinvale/help/"));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "config/Brinvale/help"));
    // A second call returns the same path once the help folder exists.
    EXPECT_EQ(utility::GetHelpFolder(), Under("config/Brinvale/help/"));
    EXPECT_EQ(utility::GetUserConfigFolder(), Under("config"));
    EXPECT_EQ(utility::GetResourcesFolder(), utility::GetExecutableFolder());
    EXPECT_EQ(utility::GetResourcesSubfolderFile("theme", "medium.tar"),
              utility::GetExecutableFolder() + "theme/medium.tar");
    // MakeFilePath makes missing parent folders, here two levels deep.
    EXPECT_EQ(utility::MakeFilePath(Under("made/deep"), "file", "xml"), Under("made/deep/file.xml"));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "made/deep"));
    EXPECT_TRUE(utility::GetDownloadsFolder().EndsWith("/"));
}

}  // namespace
