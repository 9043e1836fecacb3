#pragma once
// Counting and listing the files and folders below a folder, and their sizes.
// Walks that follow links to folders do not enter a folder that lies on the
// path they took to get there (told by its device and node, whichever path
// leads to it), so that a link back up the tree does not lead them round for
// ever; a folder reached along two paths without a cycle (two links to it)
// is walked along each. A folder whose path runs through more links than the
// system resolves in one path (40 on Linux) is not entered.

#include <cstdint>
#include <vector>

#include <wx/dir.h>
#include <wx/string.h>

#include "platform/file_identity.h"

namespace utility {

// The traverser of CountFiles: continues over every file, and enters every
// folder that is not one of the folders the walk is in at that moment (from
// the folder it starts in, once StartAt has named it, down to the folder that
// holds this one).
class DirFileCounter : public wxDirTraverser {
public:
    // The folder that `dir` has open is where the walk starts: a link back
    // to it is not entered.
    void StartAt(const wxDir& dir);
    wxDirTraverseResult OnFile(const wxString& name) override;
    wxDirTraverseResult OnDir(const wxString& name) override;

private:
    // The folders the walk is in, from the start folder down to the folder
    // last entered: each one's path as the walk names the entries in it
    // (ending in a separator), and what it is. The toolkit's walk goes depth
    // first and names every folder by its full path, so the folder holding
    // the next one met is always among these.
    std::vector<wxString> prefixes_;
    std::vector<platform::FileIdentity> identities_;
};

// The number of files in the folder (and below it when recursive); hidden
// ones only when asked. A link to a folder is walked through like a folder
// (each time the walk meets it, unless it leads to a folder the walk is in);
// with doNotFollowLinks it is counted as an entry of its own instead. 0 when
// the folder cannot be opened.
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
