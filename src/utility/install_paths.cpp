/*
 * Builds the viewer's install paths from shell folders and the toolkit's standard paths, answering
 * empty whenever a source gives nothing. Below appends elements with the platform separator, and
 * AsFolder lets the toolkit normalise a folder to volume plus trailing separator.
 */
#include "utility/install_paths.h"

#include <initializer_list>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "platform/paths.h"
#include "platform/shell_folders.h"

namespace utility {

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;

// Joins path elements with the platform's separator.
wxString Below(const wxString& folder, std::initializer_list<const char*> elements, bool trailing) {
    wxString path = folder;
    // With folder F, {"Quorvel", "Processing"} and trailing true, this gives F, separator,
    // Quorvel, separator, Processing, separator.
    for (const char* element : elements) path << kSeparator << element;
    if (trailing) path << kSeparator;
    return path;
}

// The folder as the toolkit normalises a folder path: volume and trailing separator.
wxString AsFolder(const wxString& path) {
    if (path.empty()) return wxString();
    return wxFileName::DirName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

}  // namespace

wxString GetProcessingFolder() {
    // On a 64-bit system the 32-bit common program-files folder is asked for.
    const auto kind = platform::IsPlatform64Bit() ? platform::ShellFolder::CommonProgramFilesX86
                                                  : platform::ShellFolder::CommonProgramFiles;
    wxString folder;
    if (!platform::GetShellFolder(kind, folder)) return wxString();
    return Below(folder, {"Quorvel", "Processing"}, true);
}

wxString GetExecutablePath() { return wxStandardPaths::Get().GetExecutablePath(); }

wxString GetExecutableFolder() {
    const wxString path = GetExecutablePath();
    if (path.empty()) return wxString();
    // The file name is dropped first; AsFolder then adds the trailing separator.
    return AsFolder(wxFileName(path).GetPath(wxPATH_GET_VOLUME));
}

}  // namespace utility
