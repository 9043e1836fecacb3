/*
 * Lists one folder with a Boost directory iterator and converts each name from its native form.
 * Each entry gets a kind from its own status when it is no link, and from its target's status when
 * it is one.
 */
#include "offpath/folder_entries.h"

#include <boost/filesystem/operations.hpp>

#include "platform/paths.h"

namespace fs = boost::filesystem;

namespace utility {

bool IsHiddenName(const wxString& name) { return !name.empty() && name[0] == '.'; }

bool ListFolderEntries(const wxString& folder, bool includeHidden, std::vector<FolderEntry>& entries) {
    // Cleared first, so no entries from an earlier call remain; a failure partway leaves the
    // entries read so far.
    entries.clear();
    if (folder.empty()) return false;
    boost::system::error_code ec;
    fs::directory_iterator it(fs::path(platform::ToNativePath(folder)), ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        FolderEntry entry;
        entry.name = platform::FromNativePath(it->path().filename().string());
        if (!includeHidden && IsHiddenName(entry.name)) continue;
        boost::system::error_code statusError;
        // A status that cannot be read is neither link, folder nor file, so the entry keeps the
        // kind Other, as a dangling link does.
        const fs::file_status own = fs::symlink_status(it->path(), statusError);
        if (fs::is_symlink(own)) {
            const fs::file_status target = fs::status(it->path(), statusError);
            if (fs::is_directory(target)) {
                entry.kind = FolderEntryKind::LinkedFolder;
            } else if (fs::is_regular_file(target)) {
                entry.kind = FolderEntryKind::File;
            }
        } else if (fs::is_directory(own)) {
            entry.kind = FolderEntryKind::Folder;
        } else if (fs::is_regular_file(own)) {
            entry.kind = FolderEntryKind::File;
        }
        entries.push_back(entry);
    }
    // An error from the last increment can also end the loop, so it is checked here as well.
    return !ec;
}

}  // namespace utility
