#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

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

FileLockResult FileLock::Take(const FolderHandle& folder, const std::string& name, bool mustCreate) {
    Release();
    if (!folder.IsOpen() || name.empty() || name.find('/') != std::string::npos) return FileLockResult::Failed;
    const int at = folder.Descriptor();
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (mustCreate) flags |= O_EXCL;
    int fd;
    do {
        fd = ::openat(at, name.c_str(), flags, 0600);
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
    const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                      ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
                      named.st_ino == opened.st_ino;
    // The folder is held with the lock, to remove the file from it.
    const int held = locked == 0 && same ? ::fcntl(at, F_DUPFD_CLOEXEC, 0) : -1;
    if (locked != 0 || !same || held < 0) {
        ::close(fd);
        if (!same || locked == 0) return FileLockResult::Failed;
        if (IsLockingUnsupported(error)) return FileLockResult::Unsupported;
        return error == EWOULDBLOCK ? FileLockResult::HeldByOther : FileLockResult::Failed;
    }
    fd_ = fd;
    folder_ = held;
    name_ = name;
    return FileLockResult::Taken;
}

void FileLock::RemoveAndRelease() {
    if (fd_ < 0) return;
    ::unlinkat(folder_, name_.c_str(), 0);
    Release();
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::close(folder_);
    folder_ = -1;
    name_.clear();
}

}  // namespace platform
