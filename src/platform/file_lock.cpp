#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace platform {

namespace {

class SystemFileLockCall : public FileLockCall {
public:
    int LockExclusive(int fd) override { return ::flock(fd, LOCK_EX | LOCK_NB); }
};

SystemFileLockCall systemCall;
std::atomic<FileLockCall*> currentCall{&systemCall};

// The answers of a file system that takes no locks at all.
bool IsLockingUnsupported(int error) {
#if ENOTSUP != EOPNOTSUPP
    if (error == ENOTSUP) return true;
#endif
    return error == ENOLCK || error == EOPNOTSUPP;
}

}  // namespace

FileLockCall* SetFileLockCall(FileLockCall* call) { return currentCall.exchange(call ? call : &systemCall); }

FileLock::~FileLock() { Release(); }

FileLockResult FileLock::Take(const wxString& path, bool mustCreate) {
    Release();
    const std::string native = ToNativePath(path);
    if (native.empty()) return FileLockResult::Failed;
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (mustCreate) flags |= O_EXCL;
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FileLockResult::Failed;
    // flock locks belong to the open file, not to the process: a second open
    // in this process cannot take it either, and closing another descriptor
    // of the same file does not drop it (as it would an fcntl lock).
    FileLockCall& call = *currentCall.load();
    int locked;
    int error = 0;
    do {
        locked = call.LockExclusive(fd);
        error = locked != 0 ? errno : 0;
    } while (locked != 0 && error == EINTR);
    struct stat opened {};
    struct stat named {};
    const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(native.c_str(), &named) == 0 &&
                      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    if (locked != 0 || !same) {
        ::close(fd);
        if (!same) return FileLockResult::Failed;
        if (IsLockingUnsupported(error)) return FileLockResult::Unsupported;
        return error == EWOULDBLOCK ? FileLockResult::HeldByOther : FileLockResult::Failed;
    }
    fd_ = fd;
    path_ = path;
    return FileLockResult::Taken;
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
