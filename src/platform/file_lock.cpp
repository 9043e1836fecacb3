#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace platform {

FileLock::~FileLock() { Release(); }

bool FileLock::TryLock(const wxString& path, bool mustCreate) {
    Release();
    const std::string native = ToNativePath(path);
    if (native.empty()) return false;
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (mustCreate) flags |= O_EXCL;
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // flock locks belong to the open file, not to the process: a second open
    // in this process cannot take it either, and closing another descriptor
    // of the same file does not drop it (as it would an fcntl lock).
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    struct stat opened {};
    struct stat named {};
    if (locked != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || ::lstat(native.c_str(), &named) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void FileLock::RemoveAndRelease() {
    if (fd_ < 0) return;
    ::unlink(ToNativePath(path_).c_str());
    Release();
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace platform
