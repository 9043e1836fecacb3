#include "utility/user_folders.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <wx/app.h>
#include <wx/filename.h>

#include "platform/module.h"
#include "platform/shell_folders.h"
#include "utility/files.h"
#include "utility/install_paths.h"

namespace utility {

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;
// Numbered folders tried before giving up on a folder that cannot be written.
constexpr int kMaxNumberedFolders = 100000;

wxString WithName(platform::ShellFolder kind) {
    wxString folder;
    if (!platform::GetShellFolder(kind, folder)) return wxString();
    return folder + kSeparator + GetApplicationName();
}

wxString WithExtension(const wxString& path, const wxString& extension) {
    return extension.empty() ? path : path + '.' + extension;
}

// Creates one level; true when this call made it.
bool CreateOneLevel(const wxString& path) {
    boost::system::error_code ec;
    return boost::filesystem::create_directory(path.fn_str().data(), ec) && !ec;
}

}  // namespace

wxString GetApplicationName() {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        const wxString name = app->GetAppName();
        if (!name.empty()) return name;
    }
    wxString executable;
    if (platform::GetModuleFileName(nullptr, executable)) return wxFileName(executable).GetName();
    return wxString();
}

wxString GetUserLocalDataDir() { return WithName(platform::ShellFolder::LocalAppData); }

wxString GetUserDataDir() { return WithName(platform::ShellFolder::RoamingAppData); }

wxString GetResourcesFolder() { return GetExecutableFolder(); }

wxString GetResourcesSubfolder(const wxString& name) { return GetResourcesFolder() + name + kSeparator; }

wxString GetResourcesSubfolderFile(const wxString& folderName, const wxString& fileName) {
    return GetResourcesSubfolder(folderName) + fileName;
}

wxString GetResourcesFile(const wxString& fileName) { return GetResourcesFolder() + fileName; }

wxString GetDemoToolbarConfigPath() { return GetResourcesFolder() + "demo_acquire_toolbar_config.xml"; }

wxString GetUserDataFile(const wxString& fileName) {
    const wxString folder = GetUserDataDir();
    if (folder.empty()) return wxString();
    // The path is answered all the same; whoever writes there meets the failure.
    static_cast<void>(MakeFolder(folder));
    return JoinPath(folder, fileName);
}

wxString GetStderrLogPath() { return GetUserDataFile("stderr.log"); }

wxString GetUserConfigFilePath() { return GetUserDataFile("config.xml"); }

wxString GetHelpFolder() {
    const wxString folder = GetUserDataDir();
    if (folder.empty()) return wxString();
    const wxString help = JoinPath(folder, "help");
    // The path is answered all the same; whoever writes there meets the failure.
    static_cast<void>(MakeFolder(help));
    return EnsureTrailingSeparator(help);
}

wxString GetUserConfigFolder() {
    wxString folder;
    return platform::GetShellFolder(platform::ShellFolder::RoamingAppData, folder) ? folder : wxString();
}

wxString GetDownloadsFolder() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::Downloads, folder)) return wxString();
    return EnsureTrailingSeparator(folder);
}

wxString GetLocalDataFolderPath(const wxString& name) {
    const wxString local = GetUserLocalDataDir();
    if (local.empty()) return wxString();
    // The last element (the application's name) counts as a file name, so
    // the named folder lies beside it.
    wxFileName folder(local);
    folder.AppendDir(name);
    return EnsureTrailingSeparator(folder.GetPath(wxPATH_GET_VOLUME));
}

wxString GetLocalDataFolder(const wxString& name) {
    const wxString path = GetLocalDataFolderPath(name);
    if (path.empty()) return wxString();
    // The path is answered all the same; whoever writes there meets the failure.
    static_cast<void>(MakeFolder(GetUserLocalDataDir()));
    CreateOneLevel(StripTrailingSeparator(path));
    return path;
}

wxString GetLocalDataFile(const wxString& folderName, const wxString& fileName, const wxString& extension) {
    return WithExtension(GetLocalDataFolder(folderName) + fileName, extension);
}

wxString GetLocalDataSubfolder(const wxString& folderName, const wxString& subfolderName) {
    const wxString path = GetLocalDataFolder(folderName) + subfolderName;
    CreateOneLevel(path);
    return EnsureTrailingSeparator(path);
}

wxString MakeUniqueLocalDataFolder(const wxString& folderName) {
    boost::uuids::random_generator generator;
    return GetLocalDataSubfolder(folderName, wxString(boost::uuids::to_string(generator())));
}

wxString MakeNumberedLocalDataFolder(const wxString& name) {
    const wxString base = GetLocalDataFolder(name);
    wxString candidate;
    for (int i = 0; i < kMaxNumberedFolders; ++i) {
        candidate = base + wxString::Format("%d", i);
        if (CreateOneLevel(candidate)) break;
        if (!wxFileName::DirExists(candidate) && !wxFileName::FileExists(candidate)) break;  // cannot be made
    }
    return EnsureTrailingSeparator(candidate);
}

wxString MakeFilePath(const wxString& folder, const wxString& fileName, const wxString& extension) {
    // The path is answered all the same; whoever writes there meets the failure.
    static_cast<void>(MakeFolder(folder));
    return WithExtension(wxFileName(folder, fileName).GetFullPath(), extension);
}

}  // namespace utility
