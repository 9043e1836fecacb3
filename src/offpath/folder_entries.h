#pragma once
// One folder's entries with their kinds, as the folder walkers of this library
// (copying, listing, archiving) see them. A symbolic link to a folder is its
// own kind, so that no walker descends through one: a link can lead out of
// the tree or back into it.

#include <vector>

#include <wx/string.h>

namespace utility {

enum class FolderEntryKind {
    File,          // a regular file, or a link to one
    Folder,        // a folder (not a link)
    LinkedFolder,  // a symbolic link to a folder
    Other,         // anything else: devices, sockets, dangling links
};

struct FolderEntry {
    wxString name;  // the entry's name inside the folder
    FolderEntryKind kind = FolderEntryKind::Other;
};

// Lists the folder's entries in the system's listing order; hidden entries
// (names starting with a point) only when asked. False when the folder
// cannot be opened for listing.
[[nodiscard]] bool ListFolderEntries(const wxString& folder, bool includeHidden, std::vector<FolderEntry>& entries);

// True when the entry name is hidden on this system.
bool IsHiddenName(const wxString& name);

}  // namespace utility
