#pragma once
// An advisory, exclusive lock on a file, held by one open file for as long as
// the object holds it: a process that ends, however it ends, lets go of it.
// Two objects never hold the same file at once, also within one process.
//
// A lock file may be removed while it is held and another made under the
// same name; a lock on the removed file would then guard nothing. So a lock
// counts as taken only while the path still names the locked file, and the
// holder that removes the file does so while still holding it.
//
// Some file systems take no locks at all (some network and FUSE mounts answer
// ENOLCK or EOPNOTSUPP): that is told apart from a lock that another holder
// has, so that a caller can go on without the lock where it may, and never
// take "no lock to be had" for "no one holds it". The locks are taken by flock
// unless tests put a call of their own in place (SetFileLockCall).

#include <string>

#include "platform/folder_handle.h"

namespace platform {

// What an attempt at a lock came to.
enum class FileLockResult {
    Taken,        // the lock is held
    HeldByOther,  // another holder has it
    Unsupported,  // the file system takes no locks: the file is there, unlocked
    Failed,       // no lock file: a link, not a regular file, not made, or replaced meanwhile
};

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file `name` (one element, native form) in the
    // open folder without waiting: the file is made, looked at and removed
    // there, whatever its path leads to meanwhile. The file is created
    // (permission bits 0600) when missing; with `mustCreate` an existing file
    // fails. Fails when the entry is a symbolic link or not a regular file,
    // or when it no longer names the file once locked (or found unlockable).
    // A lock held already is released first. Only Taken leaves the lock held.
    [[nodiscard]] FileLockResult Take(const FolderHandle& folder, const std::string& name, bool mustCreate);
    // Take, answering whether the lock is held.
    [[nodiscard]] bool TryLock(const FolderHandle& folder, const std::string& name, bool mustCreate) {
        return Take(folder, name, mustCreate) == FileLockResult::Taken;
    }
    bool IsHeld() const { return fd_ >= 0; }
    // Removes the locked file (while still holding it) and releases the lock.
    void RemoveAndRelease();
    void Release();

private:
    int fd_ = -1;
    // Where the locked file lies while it is held: the folder's own
    // descriptor and the file's name there.
    int folder_ = -1;
    std::string name_;
};

// The call that takes an exclusive lock on an open file without waiting.
class FileLockCall {
public:
    virtual ~FileLockCall() = default;
    // 0 when the lock is taken; else -1 with errno set (EWOULDBLOCK: another
    // holder has it; ENOLCK, EOPNOTSUPP: the file system takes no locks).
    [[nodiscard]] virtual int LockExclusive(int fd) = 0;
};

// Puts a call in place of the current one and answers the previous one; null
// puts flock back. The caller keeps ownership. Only while no lock is being
// taken (tests).
FileLockCall* SetFileLockCall(FileLockCall* call);

// Replaces the call for the object's life (tests).
class ScopedFileLockCall {
public:
    explicit ScopedFileLockCall(FileLockCall* call) : previous_(SetFileLockCall(call)) {}
    ~ScopedFileLockCall() { SetFileLockCall(previous_); }
    ScopedFileLockCall(const ScopedFileLockCall&) = delete;
    ScopedFileLockCall& operator=(const ScopedFileLockCall&) = delete;

private:
    FileLockCall* previous_;
};

}  // namespace platform
