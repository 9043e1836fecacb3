#include "image/unpack_folder.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "platform/end_removals.h"
#include "platform/paths.h"
#include "platform/tree_removal.h"
#include "tracelog/TraceLogFormatter.h"
#include "utility/files.h"
#include "utility/user_folders.h"

namespace orvane {

namespace {

// Attempts at a fresh unpack folder before giving up.
constexpr int kUnpackFolderAttempts = 16;

// The lock file beside an unpack folder: the folder's name and this.
constexpr const char* kLockFileSuffix = ".lock";
// A UUID as text: 36 characters, hyphens at these places, lower-case hex digits elsewhere.
constexpr std::size_t kUuidLength = 36;
constexpr std::size_t kUuidHyphens[] = {8, 13, 18, 23};

std::string LockFileOf(const std::string& folder) { return folder + kLockFileSuffix; }

bool IsUuidName(const std::string& name) {
    if (name.size() != kUuidLength) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool hyphen = std::find(std::begin(kUuidHyphens), std::end(kUuidHyphens), i) != std::end(kUuidHyphens);
        const char c = name[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool IsLockFileName(const std::string& name) {
    const std::size_t suffix = std::string(kLockFileSuffix).size();
    return name.size() == kUuidLength + suffix && name.compare(kUuidLength, suffix, kLockFileSuffix) == 0 &&
           IsUuidName(name.substr(0, kUuidLength));
}

void TraceUnguarded(int line) {
    TraceLog::Formatter("src\\image\\unpack_folder", line, TraceLog::Id::NONE, TraceLog::ERROR)(
        "An unpack folder could not be kept for removal at the end; the package is not unpacked.");
}

// Removes the folder `name` of the parent (when it is a real one) and its
// lock file, if the lock can be taken; true when the folder was removed. A
// lock that cannot be had (another holder, or a file system that takes none)
// leaves both.
bool RemoveIfStale(const platform::FolderHandle& parent, const std::string& name) {
    platform::FileLock lock;
    if (!lock.TryLock(parent, LockFileOf(name), false)) return false;
    platform::EntryKind kind = platform::EntryKind::Other;
    const bool isFolder = parent.GetKind(name, kind) && kind == platform::EntryKind::Folder;
    // Nothing inside is reached through a link, whatever is swapped in meanwhile.
    const bool removed = isFolder && platform::RemoveTreeAt(parent.Descriptor(), name.c_str());
    lock.RemoveAndRelease();
    return removed;
}

// The folder with every link on its way resolved; empty when it is no folder.
boost::filesystem::path ResolveFolder(const wxString& folder) {
    namespace fs = boost::filesystem;
    if (folder.empty()) return fs::path();
    boost::system::error_code ec;
    const fs::path resolved = fs::canonical(platform::ToNativePath(utility::StripTrailingSeparator(folder)), ec);
    // What canonical answers holds no link, so its own status is the folder's.
    if (ec || !fs::is_directory(fs::symlink_status(resolved, ec))) return fs::path();
    return resolved;
}

wxString AsFolderText(const boost::filesystem::path& folder) {
    return utility::EnsureTrailingSeparator(platform::FromNativePath(folder.string()));
}

}  // namespace

wxString GetPackageFolder(const wxString& name) {
    const wxString folder = utility::GetLocalDataFolder(name);
    const boost::filesystem::path resolved = ResolveFolder(folder);
    // One that could not be made is still answered: the unpacking then fails there.
    return resolved.empty() ? folder : AsFolderText(resolved);
}

wxString FindPackageFolder(const wxString& name) {
    const boost::filesystem::path resolved = ResolveFolder(utility::GetLocalDataFolderPath(name));
    return resolved.empty() ? wxString() : AsFolderText(resolved);
}

UnpackFolder::UnpackFolder(const wxString& parent) {
    if (parent.empty()) return;
    // Held open from here on: the folder and its lock file are made and removed in it.
    if (!parent_.Open(platform::ToNativePath(utility::StripTrailingSeparator(parent)))) return;
    boost::uuids::random_generator generator;
    for (int attempt = 0; attempt < kUnpackFolderAttempts; ++attempt) {
        const std::string name = boost::uuids::to_string(generator());
        const Making made = MakeKept(name);
        if (made == Making::Refused) return;
        if (made == Making::Made) {
            name_ = name;
            path_ = utility::EnsureTrailingSeparator(utility::JoinPath(parent, wxString(name)));
            return;
        }
    }
}

UnpackFolder::Making UnpackFolder::MakeKept(const std::string& name) {
    const std::string lockFile = LockFileOf(name);
    // Told after the creation: it holds only the system calls that make the entries.
    bool unguarded = false;
    const auto make = [&] {
        // The end's removal waits while these are made, and nothing is made once it has begun.
        const platform::KeptPathCreation creating;
        if (!creating.Allowed()) return Making::Refused;
        // Kept for the end before anything exists, so that nothing of it ever
        // exists unkept. A patient's image that could not be guarded so is not
        // unpacked at all: the load fails rather than leave it behind.
        if (!platform::AddEndRemoval(parent_.Descriptor(), lockFile)) {
            unguarded = true;
            return Making::Refused;
        }
        // The lock first: a folder never exists unheld, so whoever finds one
        // whose lock can be taken knows that no one uses it. Where the file
        // system takes no locks, the folder is made all the same (its lock file
        // made new, so the name is still ours alone): it then has no guard
        // against the start-up clean-up, which never removes a folder whose lock
        // it cannot take, and goes only with its load.
        const platform::FileLockResult locked = lock_.Take(parent_, lockFile, true);
        if (locked != platform::FileLockResult::Taken && locked != platform::FileLockResult::Unsupported) {
            platform::DropEndRemoval(parent_.Descriptor(), lockFile);
            return Making::Failed;
        }
        Making made = Making::Failed;
        if (!platform::AddEndRemoval(parent_.Descriptor(), name)) {
            unguarded = true;
            made = Making::Refused;
        } else if (parent_.MakeFolder(name)) {  // only a folder this call created is ours
            return Making::Made;
        } else {
            platform::DropEndRemoval(parent_.Descriptor(), name);
        }
        RemoveLockFile(lockFile);
        platform::DropEndRemoval(parent_.Descriptor(), lockFile);
        return made;
    };
    const Making made = make();
    if (unguarded) TraceUnguarded(__LINE__);
    return made;
}

// Removes the lock file: while holding the lock when it is held, else (the
// file system takes no locks) by its name.
void UnpackFolder::RemoveLockFile(const std::string& name) {
    if (lock_.IsHeld()) {
        lock_.RemoveAndRelease();
    } else {
        static_cast<void>(platform::RemoveTreeAt(parent_.Descriptor(), name.c_str()));
    }
}

bool UnpackFolder::Open(platform::FolderHandle& folder) const { return Ok() && folder.OpenBelow(parent_, name_); }

bool UnpackFolder::Remove(const wxString& path) const {
    if (name_.empty() || !path.StartsWith(path_) || path.length() == path_.length()) return false;
    const std::string below = name_ + "/" + platform::ToNativePath(path.Mid(path_.length()));
    return platform::RemoveTreeAt(parent_.Descriptor(), below.c_str());
}

UnpackFolder::~UnpackFolder() {
    if (name_.empty()) return;
    // Nothing inside is reached through a link.
    static_cast<void>(platform::RemoveTreeAt(parent_.Descriptor(), name_.c_str()));
    RemoveLockFile(LockFileOf(name_));
    platform::DropEndRemoval(parent_.Descriptor(), name_);
    platform::DropEndRemoval(parent_.Descriptor(), LockFileOf(name_));
}

std::size_t RemoveStaleUnpackFolders(const wxString& parent) {
    // Resolved here once, as the unpacking resolves it, and held open: below
    // it every entry is taken as it is, links not followed, whatever the
    // path leads to meanwhile.
    const boost::filesystem::path root = ResolveFolder(parent);
    platform::FolderHandle folder;
    if (root.empty() || !folder.Open(root.string())) return 0;
    // The names first: removing while listing would upset the listing.
    std::vector<platform::FolderEntry> entries;
    if (!folder.List(entries)) return 0;
    std::vector<std::string> folders;
    std::vector<std::string> lockFiles;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::EntryKind::Folder && IsUuidName(entry.name)) {
            folders.push_back(entry.name);
        } else if (entry.kind == platform::EntryKind::File && IsLockFileName(entry.name)) {
            lockFiles.push_back(entry.name.substr(0, kUuidLength));
        }
    }
    std::size_t removed = 0;
    for (const std::string& name : folders) {
        if (RemoveIfStale(folder, name)) ++removed;
    }
    // Lock files whose folder is gone (or was never made).
    for (const std::string& name : lockFiles) {
        platform::EntryKind kind;
        if (!folder.GetKind(name, kind)) static_cast<void>(RemoveIfStale(folder, name));
    }
    return removed;
}

void RemoveUnpackFoldersInUse() {
    // Every unpack folder and lock file of this process is kept for the end.
    platform::RemoveEndRemovals();
}

}  // namespace orvane
