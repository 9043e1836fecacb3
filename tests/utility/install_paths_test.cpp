// The processing and executable folders, and the shell folders of this system.

#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "harness/test_support.h"
#include "platform/shell_folders.h"
#include "utility/folder_doubles.h"
#include "utility/install_paths.h"

namespace {

using foldertest::FakeShellFolders;
using foldertest::ScopedEnv;
using platform::ShellFolder;

TEST(InstallPaths, TheProcessingFolderIsWhereTheBuildPutsTheLibrary) {
    const wxString folder = utility::GetProcessingFolder();
    // The expected folder comes from a macro set by the build, with a trailing separator added.
    EXPECT_EQ(folder, wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/"));
    EXPECT_TRUE(wxDirExists(folder));
    // The path must end with this test binary's own name under a bin folder.
    EXPECT_TRUE(utility::GetExecutablePath().EndsWith("/bin/utility_folders_tests"));
    // The executable folder is the executable path up to its last separator, keeping that
    // separator.
    EXPECT_EQ(utility::GetExecutableFolder(), utility::GetExecutablePath().BeforeLast('/') + "/");
}

TEST(InstallPaths, TheProcessingFolderUnderTheShellFolders) {
    FakeShellFolders shell;
    // Shell folder queries go to the fake until the scoped source ends with the test.
    platform::ScopedShellFolderSource scoped(&shell);

    // Nothing answers: the processing folder is empty.
    EXPECT_EQ(utility::GetProcessingFolder(), "");

    // With both program folders answered, a 64-bit platform takes the X86 one and any other takes
    // the plain one. A fixed subpath and a trailing separator are appended.
    shell.folders = {{ShellFolder::CommonProgramFiles, "/pf"}, {ShellFolder::CommonProgramFilesX86, "/pf32"}};
    EXPECT_EQ(utility::GetProcessingFolder(),
              platform::IsPlatform64Bit() ? "/pf32/Quorvel/Processing/" : "/pf/Quorvel/Processing/");
}

TEST(ShellFolders, FromTheXdgVariables) {
    // Turns a failed query into "(none)" so that a failure can be told apart from an empty folder.
    const auto query = [](ShellFolder kind) {
        wxString folder;
        return platform::GetShellFolder(kind, folder) ? folder : wxString("(none)");
    };
    ScopedEnv home("HOME", "/home/someone");
    {
        // The trailing separator of XDG_DATA_HOME is dropped in the answer.
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data/");
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        // Only the first entry of the colon-separated list is used.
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
        // Unset variables fall back to folders under HOME, and CommonAppData falls back to
        // /usr/local/share.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv dirs("XDG_DATA_DIRS", nullptr);
        EXPECT_EQ(query(ShellFolder::LocalAppData), "/home/someone/.local/share");
        EXPECT_EQ(query(ShellFolder::RoamingAppData), "/home/someone/.config");
        EXPECT_EQ(query(ShellFolder::CommonAppData), "/usr/local/share");
    }
    {
        // With neither HOME nor XDG_DATA_HOME set, LocalAppData has nothing to be built from and
        // the query fails.
        ScopedEnv noHome("HOME", nullptr);
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(query(ShellFolder::LocalAppData), "(none)");
    }
}

}  // namespace
