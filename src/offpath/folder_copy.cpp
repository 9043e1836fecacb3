#include "offpath/folder_copy.h"

#include <iterator>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "platform/paths.h"
#include "offpath/file_queries.h"
#include "utility/files.h"
#include "offpath/folder_entries.h"

namespace fs = boost::filesystem;

namespace utility {

namespace {

fs::path ToFsPath(const wxString& path) { return fs::path(platform::ToNativePath(path)); }

// True when the destination, once its links are resolved, is the source or
// lies below it.
bool IsSourceOrInside(const wxString& source, const wxString& destination) {
    boost::system::error_code ec;
    const fs::path from = fs::canonical(ToFsPath(source), ec);
    if (ec) return false;
    const fs::path to = fs::weakly_canonical(ToFsPath(destination), ec).lexically_normal();
    if (ec) return false;
    auto a = from.begin();
    auto b = to.begin();
    for (; a != from.end(); ++a, ++b) {
        if (b == to.end() || *a != *b) {
            // "/src/" and "/src/." leave a trailing dot element behind.
            return a->string() == "." && std::next(a) == from.end();
        }
    }
    return true;
}

enum class Claim { Created, Existed, Failed };

// Makes the folder's missing parents, then the folder itself with one mkdir,
// which tells a new folder from one that was already there without a gap
// between looking and making.
Claim ClaimFolder(const wxString& path) {
    const fs::path folder = ToFsPath(StripTrailingSeparator(path));
    if (folder.empty()) return Claim::Failed;
    boost::system::error_code ec;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) return Claim::Failed;
    }
    const bool created = fs::create_directory(folder, ec);
    if (ec) return Claim::Failed;
    return created ? Claim::Created : Claim::Existed;
}

// True when the path itself is a symbolic link (not followed).
bool IsLink(const wxString& path) {
    boost::system::error_code ec;
    return fs::is_symlink(fs::symlink_status(ToFsPath(StripTrailingSeparator(path)), ec));
}

bool CopyTree(const wxString& source, const wxString& destination, const wxString& excludedPrefix,
              ProgressObserver* observer) {
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(source, false, entries)) return false;
    if (ClaimFolder(destination) == Claim::Failed) return false;

    for (const FolderEntry& entry : entries) {
        const wxString from = source + entry.name;
        const wxString to = destination + entry.name;
        switch (entry.kind) {
            case FolderEntryKind::Folder:
                if (!excludedPrefix.empty() && entry.name.StartsWith(excludedPrefix)) break;
                // A link standing in an existing destination where this folder goes may
                // lead anywhere: the copy does not go through it.
                if (IsLink(to)) return false;
                if (!CopyTree(EnsureTrailingSeparator(from), EnsureTrailingSeparator(to), excludedPrefix, observer)) {
                    return false;
                }
                break;
            case FolderEntryKind::File: {
                wxLogNull quiet;  // a failure is answered, not logged
                if (!wxCopyFile(from, to, true)) return false;
                if (observer) {
                    if (observer->IsCancelled()) return false;
                    observer->OnStep();
                }
                break;
            }
            case FolderEntryKind::LinkedFolder:  // never followed: it may lead anywhere
            case FolderEntryKind::Other:         // devices and pipes are no files to copy
                break;
        }
    }
    return true;
}

}  // namespace

bool CopyFolder(const wxString& source, const wxString& destination, bool allowExistingDestination,
                ProgressObserver* observer, const wxString& excludedPrefix) {
    if (source.empty() || destination.empty() || !wxDir::Exists(source)) return false;
    if (IsSamePath(source, destination) || IsSourceOrInside(source, destination)) return false;
    switch (ClaimFolder(destination)) {
        case Claim::Failed:
            return false;
        case Claim::Existed:
            if (!allowExistingDestination) return false;
            break;
        case Claim::Created:
            break;
    }
    return CopyTree(EnsureTrailingSeparator(source), EnsureTrailingSeparator(destination), excludedPrefix, observer);
}

bool CopyFolderContents(const wxString& source, const wxString& destination, const wxString& excludedPrefix,
                        ProgressObserver* observer) {
    if (source.empty() || destination.empty()) return false;
    if (IsSourceOrInside(source, destination)) return false;
    return CopyTree(EnsureTrailingSeparator(source), EnsureTrailingSeparator(destination), excludedPrefix, observer);
}

}  // namespace utility
