/*
 * Builds the paths of other installed components from shell folders, registry values of the
 * maker's key and the installation key, and fixed path elements. The helpers turn every failed
 * lookup into an empty string: Below joins elements, ShellFolder hides the success flag, AsFolder
 * normalises a folder to volume plus trailing separator, and ReadMakerValue reads and expands a
 * maker value. Functions that append onto another function's result rely on that result already
 * ending in a separator. The data-folder getters try the registry first and fall back to a shell
 * folder.
 */
#include "offpath/install_paths.h"

#include <initializer_list>

#include <wx/confbase.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "offpath_platform/registry.h"
#include "platform/module.h"
#include "platform/shell_folders.h"
#include "utility/files.h"
#include "utility/install_paths.h"
#include "utility/user_folders.h"

namespace utility {

namespace {

// A wchar_t rather than a string, so each `<<` below appends exactly one character.
constexpr wchar_t kSeparator = platform::kPathSeparator;

// The maker's registry key and the system's own installation key.
const wxString kMakerKey = "Software\\Classes\\Quorvel";
const wxString kInstallKey = "SOFTWARE\\Classes\\QUORVEL\\Hembrock";
const wxString kMakerFolder = "Velmora";

// Joins path elements with the platform's separator.
wxString Below(const wxString& folder, std::initializer_list<const char*> elements, bool trailing) {
    // Example: folder "C:\Common" with {"A", "B"} and trailing gives "C:\Common\A\B\"; without
    // trailing it gives "C:\Common\A\B".
    wxString path = folder;
    for (const char* element : elements) path << kSeparator << element;
    if (trailing) path << kSeparator;
    return path;
}

wxString ShellFolder(platform::ShellFolder kind) {
    wxString folder;
    // An empty result on failure lets callers test for emptiness instead of carrying a flag.
    return platform::GetShellFolder(kind, folder) ? folder : wxString();
}

// The folder as the toolkit normalises a folder path: volume and trailing separator.
wxString AsFolder(const wxString& path) {
    // An empty path stays empty, so "not determined" is not turned into a normalised folder.
    if (path.empty()) return wxString();
    // DirName takes the whole path as a folder, so "C:\a\b" and "C:\a\b\" both give "C:\a\b\".
    return wxFileName::DirName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

// The value of the maker's key, expanded when of the expandable kind; false when absent.
bool ReadMakerValue(const wxString& name, wxString& value) {
    // Either a missing key or a missing value gives false and leaves value untouched, which is
    // what triggers the callers' fallbacks.
    if (!platform::RegistryKeyExists(platform::RegistryRoot::LocalMachine, kMakerKey)) return false;
    platform::RegistryValue stored;
    if (!platform::ReadRegistryValue(platform::RegistryRoot::LocalMachine, kMakerKey, name, stored)) return false;
    // Only values of the expandable kind have their environment variables substituted; plain text
    // is kept exactly as stored.
    value = stored.type == platform::RegistryValueType::ExpandString ? platform::ExpandEnvironmentText(stored.data)
                                                                     : stored.data;
    return true;
}

// Keeps an empty path empty instead of making it a bare separator.
wxString WithTrailingSeparator(const wxString& path) { return path.empty() ? path : EnsureTrailingSeparator(path); }

}  // namespace

wxString GetAcquisitionFolder() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::CommonProgramFiles, folder)) return wxString();
    return Below(folder, {"Quorvel", "Acquisition"}, true);
}

wxString GetTraceViewerPath() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::CommonProgramFilesX86, folder)) return wxString();
    return Below(folder, {"Quorvel", "Pirrel", "Pirrel.exe"}, false);
}

wxString GetDicomImageHelperPath() { return GetProcessingFolder() + kSeparator + "Sulvaro.exe"; }

wxString GetSingleSignOnInfoPath() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::LocalAppData, folder)) return wxString();
    return Below(folder, {"Velmora Vevuro", "SSO", "login_info.json"}, false);
}

wxString GetStorageServiceConfigPath() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::CommonAppData, folder)) return wxString();
    return Below(folder, {"Velmora", "TORVIK", "config.xml"}, false);
}

wxString GetStorageServiceRepositoryFolder() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::CommonAppData, folder)) return wxString();
    return Below(folder, {"Velmora", "TORVIK", "store_scp", "data_repository"}, true);
}

wxString GetImagingServerConfigPath() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::CommonAppData, folder)) return wxString();
    return Below(folder, {"Velmora", "Arvenna Server", "config.json"}, false);
}

wxString GetCommonDocumentsFolder() { return ShellFolder(platform::ShellFolder::CommonDocuments); }

wxString MakeCommonDocumentsFilePath(const wxString& subfolder, const wxString& fileName, const wxString& extension) {
    // The subfolder is appended with no separator in between, so it must begin with one.
    const wxString folder = GetCommonDocumentsFolder() + subfolder;
    // The path is answered all the same; whoever writes there meets the failure.
    static_cast<void>(MakeFolder(folder));
    wxString path = JoinPath(folder, fileName);
    // The extension is given without its point: "log" gives "<folder>\<name>.log".
    if (!extension.empty()) path << '.' << extension;
    return path;
}

wxString GetTempDataFilePath() {
    wxString folder;
    if (!platform::GetShellFolder(platform::ShellFolder::Temp, folder)) return wxString();
    // The temporary folder may or may not end in a separator; EnsureTrailingSeparator makes sure
    // exactly one precedes the file name.
    return EnsureTrailingSeparator(folder) + "Rasquel.txt";
}

wxString GetInstallFolder() {
    // Either the key or the value missing gives an empty folder.
    if (!platform::RegistryKeyExists(platform::RegistryRoot::LocalMachine, kInstallKey)) return wxString();
    platform::RegistryValue value;
    if (!platform::ReadRegistryValue(platform::RegistryRoot::LocalMachine, kInstallKey, "InstallDir", value)) {
        return wxString();
    }
    return AsFolder(value.data);  // not expanded
}

// Appended directly, relying on GetInstallFolder ending in a separator through AsFolder.
wxString GetDicomHelperLibraryPath() { return GetInstallFolder() + "fendrelo" + kSeparator + "fendrelo.dll"; }

wxString GetThirdPartyLicensesPath() { return GetInstallFolder() + "thirdparty-licenses.html"; }

wxString GetModuleFolder() {
    wxString module;
    if (!platform::GetModuleFileName(nullptr, module)) return wxString();
    // GetPath drops the executable's file name; AsFolder then adds the trailing separator.
    return AsFolder(wxFileName(module).GetPath(wxPATH_GET_VOLUME));
}

wxString GetAppDataPath() {
    wxString path;
    if (!ReadMakerValue("AppDataPath", path)) path = ToMakerFolder(GetUserLocalDataDir());
    return WithTrailingSeparator(path);
}

wxString GetCommonAppDataPath() {
    wxString path;
    // The same registry value as GetAppDataPath, so when it is present both functions answer the
    // same folder.
    if (!ReadMakerValue("AppDataPath", path)) {
        path = ShellFolder(platform::ShellFolder::CommonAppData) + kSeparator + "SENDRA";
    }
    return WithTrailingSeparator(path);
}

wxString GetDocumentsPath() {
    wxString path;
    if (!ReadMakerValue("DocumentsPath", path)) {
        wxString documents;
        // When the documents folder cannot be had either, path stays empty and the result is
        // empty.
        if (platform::GetShellFolder(platform::ShellFolder::Documents, documents)) path = ToMakerFolder(documents);
    }
    return WithTrailingSeparator(path);
}

wxString GetRadiologicalLogFolder() { return GetDocumentsPath() + "RadiologicalLog" + kSeparator; }

wxString GetFmsTemplatesFolder() { return GetDocumentsPath() + "FMSTemplates" + kSeparator; }

wxString GetLogFolder(const wxString& productName) {
    return GetAppDataPath() + productName + kSeparator + "log" + kSeparator;
}

wxString ToMakerFolder(const wxString& path) {
    // The trailing separator makes the last element read as a folder and not as a file name:
    // "/data/product" gives the folders "data" and "product".
    wxFileName folder = wxFileName::DirName(EnsureTrailingSeparator(path));
    // Zero folders means an empty path or the bare root.
    if (folder.GetDirCount() == 0) {
        // No folder to replace (an empty path or the root): the maker's folder below the root.
        return wxString(kSeparator) + kMakerFolder + kSeparator;
    }
    // Example: "/data/product/" loses "product" and gains the maker's folder, giving "/data/<maker
    // folder>/".
    folder.RemoveLastDir();
    folder.AppendDir(kMakerFolder);
    return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

}  // namespace utility
