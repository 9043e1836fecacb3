#pragma once
// Counting and listing the files and folders below a folder, and their sizes.
// Recursive walks never descend through a symbolic link to a folder.

#include <cstdint>
#include <vector>

#include <wx/dir.h>
#include <wx/string.h>

namespace utility {

// The traverser of CountFiles: continues over every file and folder, but
// does not enter a folder that is reached through a symbolic link.
class DirFileCounter : public wxDirTraverser {
public:
    wxDirTraverseResult OnFile(const wxString& name) override;
    wxDirTraverseResult OnDir(const wxString& name) override;
};

// The number of files in the folder (and below it when recursive); hidden
// ones only when asked; with doNotFollowLinks a link is counted as an entry
// of its own instead of being looked through. 0 when the folder cannot be
// opened.
unsigned CountFiles(const wxString& folder, bool recursive, bool includeHidden, bool doNotFollowLinks);

// Appends every file of the folder (and, when recursive, of its subfolders,
// at the point where each is met) whose extension equals the given one
// without regard to case; hidden entries included. Nothing happens for a
// path that is no folder, a null vector or a folder that cannot be listed.
void ListFilesWithExtension(const wxString& folder, const wxString& extension, bool recursive,
                            std::vector<wxString>* files);

// Appends the folder's subfolders (hidden ones when asked), each followed at
// once by its own subfolders when recursive (depth first). A link to a folder
// is listed but not entered. Nothing happens in the cases above.
void ListSubfolders(const wxString& folder, bool includeHidden, bool recursive, std::vector<wxString>* folders);

// The size of a file in bytes; 0 when it cannot be determined.
std::uint64_t GetFileSize(const wxString& path);
// The sum of the sizes of the files.
std::uint64_t GetTotalFileSize(const std::vector<wxString>& paths);
// GetTotalFileSize in KiB, rounded down.
std::uint64_t GetTotalFileSizeKB(const std::vector<wxString>& paths);
// The total size of the files in the folder and below it (hidden ones too) in
// MiB, rounded down; 0 when it cannot be determined.
int GetFolderSizeMB(const wxString& folder);

}  // namespace utility
