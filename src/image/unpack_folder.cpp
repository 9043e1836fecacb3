#include "image/unpack_folder.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "platform/end_removals.h"
#include "platform/paths.h"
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

// The native paths of this process's unpack folders and their lock files.
std::mutex foldersInUseLock;
std::set<std::string> foldersInUse;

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

// Removes an unpack folder's lock file: while holding the lock when it is
// held, else (the file system takes no locks) by its name.
void RemoveLockFile(platform::FileLock& lock, const std::string& lockFile) {
    if (lock.IsHeld()) {
        lock.RemoveAndRelease();
    } else {
        boost::system::error_code ec;
        boost::filesystem::remove(lockFile, ec);
    }
}

// Removes the folder (when it is a real one) and its lock file, if the lock
// can be taken; true when the folder was removed. A lock that cannot be had
// (another holder, or a file system that takes none) leaves both.
bool RemoveIfStale(const boost::filesystem::path& folder) {
    platform::FileLock lock;
    if (!lock.TryLock(platform::FromNativePath(LockFileOf(folder.string())), false)) return false;
    boost::system::error_code ec;
    const bool isFolder = boost::filesystem::is_directory(boost::filesystem::symlink_status(folder, ec));
    // remove_all does not follow links: a link inside is removed, not its target.
    if (isFolder) boost::filesystem::remove_all(folder, ec);
    lock.RemoveAndRelease();
    return isFolder && !ec;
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
    boost::uuids::random_generator generator;
    for (int attempt = 0; attempt < kUnpackFolderAttempts; ++attempt) {
        const wxString candidate = utility::JoinPath(parent, wxString(boost::uuids::to_string(generator())));
        const std::string native = platform::ToNativePath(candidate);
        // The lock first: a folder never exists unheld, so whoever finds one
        // whose lock can be taken knows that no one uses it. Where the file
        // system takes no locks, the folder is made all the same (its lock
        // file made new, so the name is still ours alone): it then has no
        // guard against the start-up clean-up, which never removes a folder
        // whose lock it cannot take, and goes only with its load.
        const std::string lockFile = LockFileOf(native);
        const platform::FileLockResult locked = lock_.Take(platform::FromNativePath(lockFile), true);
        if (locked != platform::FileLockResult::Taken && locked != platform::FileLockResult::Unsupported) continue;
        // Kept for an end at once before the folder exists, so that it never exists unkept.
        platform::AddEndRemoval(lockFile);
        platform::AddEndRemoval(native);
        boost::system::error_code ec;
        // Only a folder this call created is ours.
        if (boost::filesystem::create_directory(native, ec) && !ec) {
            path_ = utility::EnsureTrailingSeparator(candidate);
            std::lock_guard<std::mutex> guard(foldersInUseLock);
            foldersInUse.insert(native);
            return;
        }
        platform::DropEndRemoval(native);
        RemoveLockFile(lock_, lockFile);
        platform::DropEndRemoval(lockFile);
    }
}

UnpackFolder::~UnpackFolder() {
    if (path_.empty()) return;
    const std::string native = platform::ToNativePath(utility::StripTrailingSeparator(path_));
    {
        std::lock_guard<std::mutex> guard(foldersInUseLock);
        foldersInUse.erase(native);
    }
    boost::system::error_code ec;
    // remove_all does not follow links: a link inside is removed, not its target.
    boost::filesystem::remove_all(native, ec);
    RemoveLockFile(lock_, LockFileOf(native));
    platform::DropEndRemoval(native);
    platform::DropEndRemoval(LockFileOf(native));
}

std::size_t RemoveStaleUnpackFolders(const wxString& parent) {
    namespace fs = boost::filesystem;
    // Resolved here once, as the unpacking resolves it; below it every entry
    // is taken as it is, links not followed.
    const fs::path root = ResolveFolder(parent);
    if (root.empty()) return 0;
    boost::system::error_code ec;
    // The names first: removing while listing would upset the listing.
    std::vector<std::string> folders;
    std::vector<std::string> lockFiles;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_status status = fs::symlink_status(it->path(), ec);
        if (ec) break;
        const std::size_t suffix = std::string(kLockFileSuffix).size();
        if (IsUuidName(name) && fs::is_directory(status)) {
            folders.push_back(name);
        } else if (name.size() == kUuidLength + suffix && name.compare(kUuidLength, suffix, kLockFileSuffix) == 0 &&
                   IsUuidName(name.substr(0, kUuidLength)) && fs::is_regular_file(status)) {
            lockFiles.push_back(name.substr(0, kUuidLength));
        }
    }
    std::size_t removed = 0;
    for (const std::string& name : folders) {
        if (RemoveIfStale(root / name)) ++removed;
    }
    // Lock files whose folder is gone (or was never made).
    for (const std::string& name : lockFiles) {
        const fs::file_status status = fs::symlink_status(root / name, ec);
        if (status.type() == fs::file_not_found) RemoveIfStale(root / name);
    }
    return removed;
}

void RemoveUnpackFoldersInUse() {
    std::lock_guard<std::mutex> guard(foldersInUseLock);
    for (const std::string& folder : foldersInUse) {
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder, ec);
        boost::filesystem::remove(LockFileOf(folder), ec);
    }
}

}  // namespace orvane
