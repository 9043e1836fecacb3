#pragma once
// Counting and listing the files and folders below a folder, and their sizes.
// Walks that follow links to folders enter each folder once at most (told by
// its device and node, whichever path leads to it), so that a link back up
// the tree does not lead them round for ever. A folder whose path runs
// through more links than the system resolves in one path (40 on Linux) is
// not entered.

#include <cstdint>
#include <set>
#include <vector>

#include <wx/dir.h>
#include <wx/string.h>

#include "platform/file_identity.h"

namespace utility {

// The traverser of CountFiles: continues over every file, and enters every
// folder that the walk has not entered before (the folder it starts in
// included, once StartAt has named it).
class DirFileCounter : public wxDirTraverser {
public:
    // The folder the walk starts in: a link back to it is not entered.
    void StartAt(const wxString& folder);
    wxDirTraverseResult OnFile(const wxString& name) override;
    wxDirTraverseResult OnDir(const wxString& name) override;

private:
    std::set<platform::FileIdentity> entered_;
};

// The number of files in the folder (and below it when recursive); hidden
// ones only when asked. A link to a folder is walked through like a folder
// (once per folder it leads to); with doNotFollowLinks it is counted as an
// entry of its own instead. 0 when the folder cannot be opened.
unsigned CountFiles(const wxString& folder, bool recursive, bool includeHidden, bool doNotFollowLinks);

// Appends every file of the folder (and, when recursive, of its subfolders,
// links to folders among them, at the point where each is met) whose
// extension equals the given one without regard to case; hidden entries
// included. Nothing happens for a path that is no folder, a null vector or a
// folder that cannot be listed.
void ListFilesWithExtension(const wxString& folder, const wxString& extension, bool recursive,
                            std::vector<wxString>* files);

// Appends the folder's subfolders, links to folders among them (hidden ones
// when asked), each followed at once by its own subfolders when recursive
// (depth first). Nothing happens in the cases above.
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
