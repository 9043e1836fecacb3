/*
 * Holds one open folder descriptor and does every entry operation relative to it with the openat
 * family of calls, so entries are reached by one-element names and never through the folder's path
 * again. Open follows the path as given. OpenBelow and FileWriterIn refuse a link as the last
 * element, and GetKind reports a link as itself. List reads through a descriptor of its own and
 * asks GetKind where the file system gives no entry type. FileWriterIn uses a FolderHandle only
 * while opening; afterwards it owns just its file's descriptor.
 */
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
// And files every read and write permission.
constexpr mode_t kFileMode = 0666;

// "." and ".." would reach the folder itself or its parent, and a '/' or NUL would make the name a
// path, so each of these is refused.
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

// The source is left at -1 so that its destructor closes nothing.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        // The descriptor held until now is closed before the other one is taken over, so it is not
        // leaked.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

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

bool FolderHandle::OpenBelow(const FolderHandle& parent, const std::string& name) {
    Close();
    if (parent.fd_ < 0 || !IsOneElement(name)) return false;
    int fd;
    do {
        // With O_NOFOLLOW a link at `name` makes the open fail instead of being followed.
        fd = ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
    // mkdirat fails when the entry already exists, so true means this call made it.
    return fd_ >= 0 && IsOneElement(name) && ::mkdirat(fd_, name.c_str(), kFolderMode) == 0;
}

bool FolderHandle::GetKind(const std::string& name, EntryKind& kind) const {
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW describes the entry itself, so a link answers Link.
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
    // On success the DIR stream owns `listing`, and closedir closes it; only on failure is it
    // closed here.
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
            // Pipes, sockets and devices stay Other.
            default:
                break;
        }
        entries.push_back(found);
    }
    // errno is read before closedir, which may set it; a nonzero value means readdir stopped on an
    // error, not at the end.
    const bool complete = errno == 0;
    ::closedir(folder);
    return complete;
}

FileWriterIn::~FileWriterIn() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileWriterIn::Open(const FolderHandle& folder, const std::string& name) {
    // A writer that is already open stays as it is, and the call fails.
    if (fd_ >= 0 || !folder.IsOpen() || !IsOneElement(name)) return false;
    int fd;
    do {
        // O_NONBLOCK keeps a pipe planted at the name from holding the open up.
        fd = ::openat(folder.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                      kFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat status {};
    // The file is emptied only once fstat shows it is regular, so a pipe or device opened at the
    // name is closed without being truncated.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // When F_GETFL fails the descriptor keeps O_NONBLOCK.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

bool FileWriterIn::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked; the loop moves on by what it took, e.g. 10 of 25
        // leaves 15 for the next call.
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileWriterIn::Close() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    // fd_ is cleared before close, so whatever close answers, the destructor never closes the
    // descriptor again.
    fd_ = -1;
    return ::close(fd) == 0;
}

}  // namespace platform
