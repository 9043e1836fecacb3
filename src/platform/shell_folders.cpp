/*
 * Maps each shell-folder role to an XDG folder, a user folder of the toolkit, the temporary folder
 * or a folder next to the executable. GetShellFolder asks the replacement source while one is set,
 * else the system source, so a null SetShellFolderSource brings the system answers back.
 * Environment variables are read on each query, so changes made while the program runs take
 * effect.
 */
#include "platform/shell_folders.h"

#include <atomic>
#include <cstdlib>

#include <wx/filename.h>
#include <wx/platinfo.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "platform/module.h"

namespace platform {

namespace {

std::atomic<ShellFolderSource*> currentSource{nullptr};

// Function-local static, so it is built on first use rather than at static initialisation.
SystemShellFolderSource& SystemSource() {
    static SystemShellFolderSource source;
    return source;
}

// An environment variable holding an absolute path, without trailing separators.
bool AbsoluteFromEnvironment(const char* name, wxString& folder) {
    const char* value = std::getenv(name);
    // An unset variable or a relative path is refused, so the caller falls back to the folder
    // below HOME.
    if (value == nullptr || value[0] != '/') return false;
    wxString text = wxString::FromUTF8(value);
    while (text.length() > 1 && text.Last() == kPathSeparator) text.RemoveLast();
    folder = text;
    return !folder.empty();
}

// The XDG base folder of a variable, else the given folder below the home.
bool XdgFolder(const char* variable, const char* belowHome, wxString& folder) {
    if (AbsoluteFromEnvironment(variable, folder)) return true;
    wxString home;
    if (!AbsoluteFromEnvironment("HOME", home)) return false;
    // HOME "/home/u" with ".local/share" gives "/home/u/.local/share".
    folder = home + kPathSeparator + wxString::FromUTF8(belowHome);
    return true;
}

bool FirstDataDir(wxString& folder) {
    if (const char* dirs = std::getenv("XDG_DATA_DIRS")) {
        const wxString list = wxString::FromUTF8(dirs);
        // Only the first entry counts: "/usr/share:/opt/share" gives "/usr/share". An empty or
        // relative first entry falls through to the default.
        const wxString first = list.BeforeFirst(':');
        if (first.StartsWith("/")) {
            folder = first;
            while (folder.length() > 1 && folder.Last() == kPathSeparator) folder.RemoveLast();
            return true;
        }
    }
    folder = "/usr/local/share";
    return true;
}

bool ProgramFilesFolder(wxString& folder) {
    wxString executable;
    // A null module asks for the running executable's own file.
    if (!GetModuleFileName(nullptr, executable)) return false;
    const wxFileName file(executable);
    wxFileName prefix = wxFileName::DirName(file.GetPath());
    // An executable directly in the root has no folder to drop, so there is no prefix.
    if (prefix.GetDirCount() == 0) return false;
    // "/opt/v/bin/viewer" has the folder "/opt/v/bin", so the prefix is "/opt/v" and the answer is
    // "/opt/v/lib".
    prefix.RemoveLastDir();
    prefix.AppendDir("lib");
    folder = prefix.GetPath(wxPATH_GET_VOLUME);
    return !folder.empty();
}

bool UserDir(wxStandardPaths::Dir dir, wxString& folder) {
    const wxString found = wxStandardPaths::Get().GetUserDir(dir);
    if (found.empty()) return false;
    folder = found;
    while (folder.length() > 1 && folder.Last() == kPathSeparator) folder.RemoveLast();
    return true;
}

}  // namespace

bool SystemShellFolderSource::Query(ShellFolder kind, wxString& folder) {
    switch (kind) {
        case ShellFolder::CommonProgramFiles:
        case ShellFolder::CommonProgramFilesX86:
            return ProgramFilesFolder(folder);
        case ShellFolder::LocalAppData:
            return XdgFolder("XDG_DATA_HOME", ".local/share", folder);
        case ShellFolder::RoamingAppData:
            return XdgFolder("XDG_CONFIG_HOME", ".config", folder);
        case ShellFolder::CommonAppData:
            return FirstDataDir(folder);
        case ShellFolder::CommonDocuments:
        case ShellFolder::Documents:
            return UserDir(wxStandardPaths::Dir_Documents, folder);
        case ShellFolder::Downloads:
            // When no downloads folder can be told, the documents folder stands in.
            return UserDir(wxStandardPaths::Dir_Downloads, folder) || UserDir(wxStandardPaths::Dir_Documents, folder);
        case ShellFolder::Temp: {
            wxString temp = wxFileName::GetTempDir();
            while (temp.length() > 1 && temp.Last() == kPathSeparator) temp.RemoveLast();
            if (temp.empty()) return false;
            folder = temp;
            return true;
        }
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool GetShellFolder(ShellFolder kind, wxString& folder) {
    ShellFolderSource* source = currentSource.load();
    // A replacement source takes precedence over the system source.
    return (source != nullptr ? *source : static_cast<ShellFolderSource&>(SystemSource())).Query(kind, folder);
}

ShellFolderSource* SetShellFolderSource(ShellFolderSource* source) { return currentSource.exchange(source); }

bool IsPlatform64Bit() { return wxIsPlatform64Bit(); }

}  // namespace platform
