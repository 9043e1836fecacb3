#include "platform/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Folders made here get every permission the process's mask leaves.
constexpr mode_t kFolderMode = 0777;

bool IsOneElement(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

EntryKind KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

}  // namespace

FolderHandle::~FolderHandle() { Close(); }

bool FolderHandle::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    fd_ = fd;
    return fd_ >= 0;
}

void FolderHandle::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

bool FolderHandle::MakeFolder(const std::string& name) const {
    return fd_ >= 0 && IsOneElement(name) && ::mkdirat(fd_, name.c_str(), kFolderMode) == 0;
}

bool FolderHandle::GetKind(const std::string& name, EntryKind& kind) const {
    struct stat status {};
    if (fd_ < 0 || !IsOneElement(name) || ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    kind = KindOf(status.st_mode);
    return true;
}

bool FolderHandle::List(std::vector<FolderEntry>& entries) const {
    entries.clear();
    if (fd_ < 0) return false;
    // A descriptor of its own: reading moves its position, which this one's must keep.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return false;
    }
    for (;;) {
        errno = 0;  // readdir tells an error from the end only by it
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry found{name, EntryKind::Other};
        switch (entry->d_type) {
            case DT_DIR:
                found.kind = EntryKind::Folder;
                break;
            case DT_REG:
                found.kind = EntryKind::File;
                break;
            case DT_LNK:
                found.kind = EntryKind::Link;
                break;
            case DT_UNKNOWN:
                // Some file systems do not say: asked of the entry itself. Gone meanwhile: left out.
                if (!GetKind(name, found.kind)) continue;
                break;
            default:
                break;
        }
        entries.push_back(found);
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    return complete;
}

}  // namespace platform
