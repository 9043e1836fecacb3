#include "offpath/folder_listing.h"

#include <algorithm>
#include <limits>

#include <boost/filesystem/operations.hpp>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/file_identity.h"
#include "platform/paths.h"
#include "offpath/file_queries.h"
#include "utility/files.h"
#include "offpath/folder_entries.h"

namespace fs = boost::filesystem;

namespace utility {

namespace {

constexpr std::uint64_t kBytesPerKB = 1024;
constexpr std::uint64_t kBytesPerMB = 1024 * 1024;

// The folders a walk is in, from the one it started in down to the one it
// lists now.
using FolderPath = std::vector<platform::FileIdentity>;

// Whether the walk may enter the folder: it can be looked at and is none of
// the folders the walk is in (a link back up the tree would lead round for
// ever). Its identity in `identity`.
bool MayEnter(const wxString& folder, const FolderPath& path, platform::FileIdentity& identity) {
    return platform::GetFileIdentity(folder, identity) && std::find(path.begin(), path.end(), identity) == path.end();
}

bool IsFolderKind(FolderEntryKind kind) {
    return kind == FolderEntryKind::Folder || kind == FolderEntryKind::LinkedFolder;
}

// Lists `folder`, the last of `path`.
void ListMatchingFiles(const wxString& folder, const wxString& extension, bool recursive, std::vector<wxString>& files,
                       FolderPath& path) {
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(folder, true, entries)) return;
    for (const FolderEntry& entry : entries) {
        const wxString item = JoinPath(folder, entry.name);
        platform::FileIdentity identity;
        if (IsFolderKind(entry.kind)) {
            if (recursive && MayEnter(item, path, identity)) {
                path.push_back(identity);
                ListMatchingFiles(item, extension, recursive, files, path);
                path.pop_back();
            }
        } else if (GetFileExtension(entry.name).IsSameAs(extension, false)) {
            files.push_back(item);
        }
    }
}

// Lists `folder`, the last of `path`.
void ListFolders(const wxString& folder, bool includeHidden, bool recursive, std::vector<wxString>& folders,
                 FolderPath& path) {
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(folder, includeHidden, entries)) return;
    for (const FolderEntry& entry : entries) {
        if (!IsFolderKind(entry.kind)) continue;
        const wxString item = JoinPath(folder, entry.name);
        folders.push_back(item);
        platform::FileIdentity identity;
        if (recursive && MayEnter(item, path, identity)) {
            path.push_back(identity);
            ListFolders(item, includeHidden, recursive, folders, path);
            path.pop_back();
        }
    }
}

// The path of a walk that starts in the folder: the folder alone, or nothing
// when it cannot be looked at.
FolderPath StartPath(const wxString& folder) {
    FolderPath path;
    platform::FileIdentity identity;
    if (platform::GetFileIdentity(folder, identity)) path.push_back(identity);
    return path;
}

}  // namespace

wxDirTraverseResult DirFileCounter::OnFile(const wxString&) { return wxDIR_CONTINUE; }

void DirFileCounter::StartAt(const wxDir& dir) {
    prefixes_.clear();
    identities_ = StartPath(dir.GetName());
    if (!identities_.empty()) prefixes_.push_back(dir.GetNameWithSep());
}

wxDirTraverseResult DirFileCounter::OnDir(const wxString& name) {
    // The walk has left every folder that does not hold this one.
    const wxString holder = name.substr(0, name.find_last_of(wxFILE_SEP_PATH) + 1);
    while (!prefixes_.empty() && prefixes_.back() != holder) {
        prefixes_.pop_back();
        identities_.pop_back();
    }
    platform::FileIdentity identity;
    if (!MayEnter(name, identities_, identity)) return wxDIR_IGNORE;
    prefixes_.push_back(name + wxFILE_SEP_PATH);
    identities_.push_back(identity);
    return wxDIR_CONTINUE;
}

unsigned CountFiles(const wxString& folder, bool recursive, bool includeHidden, bool doNotFollowLinks) {
    wxLogNull quiet;  // an unreadable folder answers 0, it is not logged
    if (folder.empty() || !wxDir::Exists(folder)) return 0;
    wxDir dir(folder);
    if (!dir.IsOpened()) return 0;
    int flags = wxDIR_FILES;
    if (recursive) flags |= wxDIR_DIRS;
    if (includeHidden) flags |= wxDIR_HIDDEN;
    if (doNotFollowLinks) flags |= wxDIR_NO_FOLLOW;
    DirFileCounter counter;
    counter.StartAt(dir);
    const size_t count = dir.Traverse(counter, wxString(), flags);
    if (count == static_cast<size_t>(-1)) return 0;
    return static_cast<unsigned>(count);
}

void ListFilesWithExtension(const wxString& folder, const wxString& extension, bool recursive,
                            std::vector<wxString>* files) {
    if (!files || !IsDirectory(folder)) return;
    FolderPath path = StartPath(folder);
    ListMatchingFiles(folder, extension, recursive, *files, path);
}

void ListSubfolders(const wxString& folder, bool includeHidden, bool recursive, std::vector<wxString>* folders) {
    if (!folders || !IsDirectory(folder)) return;
    FolderPath path = StartPath(folder);
    ListFolders(folder, includeHidden, recursive, *folders, path);
}

std::uint64_t GetFileSize(const wxString& path) {
    if (path.empty()) return 0;
    wxLogNull quiet;
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize) return 0;
    return size.GetValue();
}

std::uint64_t GetTotalFileSize(const std::vector<wxString>& paths) {
    std::uint64_t total = 0;
    for (const wxString& path : paths) total += GetFileSize(path);
    return total;
}

std::uint64_t GetTotalFileSizeKB(const std::vector<wxString>& paths) { return GetTotalFileSize(paths) / kBytesPerKB; }

int GetFolderSizeMB(const wxString& folder) {
    if (folder.empty()) return 0;
    boost::system::error_code ec;
    const fs::path root(platform::ToNativePath(folder));
    if (!fs::is_directory(root, ec)) return 0;
    // The walk does not follow links to folders: a link could count a tree twice or forever.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return 0;
    std::uint64_t total = 0;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return 0;
        boost::system::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError))) continue;
        const std::uintmax_t size = fs::file_size(it->path(), statusError);
        if (!statusError) total += size;
    }
    if (ec) return 0;
    const std::uint64_t megabytes = total / kBytesPerMB;
    if (megabytes > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(megabytes);
}

}  // namespace utility
