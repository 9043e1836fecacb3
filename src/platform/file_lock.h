#pragma once
// An advisory, exclusive lock on a file, held by one open file for as long as
// the object holds it: a process that ends, however it ends, lets go of it.
// Two objects never hold the same file at once, also within one process.
//
// A lock file may be removed while it is held and another made under the
// same name; a lock on the removed file would then guard nothing. So a lock
// counts as taken only while the path still names the locked file, and the
// holder that removes the file does so while still holding it.

#include <wx/string.h>

namespace platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. The file is created (permission bits
    // 0600) when missing; with `mustCreate` an existing file fails. False when
    // another holder has the lock, when the path is a symbolic link or not a
    // regular file, or when it no longer names the file once locked. A lock
    // held already is released first.
    bool TryLock(const wxString& path, bool mustCreate);
    bool IsHeld() const { return fd_ >= 0; }
    // Removes the locked file (while still holding it) and releases the lock.
    void RemoveAndRelease();
    void Release();

private:
    int fd_ = -1;
    wxString path_;
};

}  // namespace platform
