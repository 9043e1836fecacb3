#pragma once
// A mutex named across processes: a lock on a file of that name. Every
// holder keeps a shared lock on the file for as long as it holds the name;
// the first one takes it exclusively for a moment, which tells the first
// holder from later ones without a race. Locks belong to the open file, so
// two holders in one process count as two, and a holder that dies lets go.

#include <wx/string.h>

namespace platform {

enum class NamedMutexResult {
    Created,        // this holder was the first
    AlreadyExists,  // another holder had the name first
    AccessDenied,   // the name exists but belongs to someone this user may not share with
    Failed,         // the name's file could not be made or locked
};

class NamedMutexLock {
public:
    // Global names are shared by every user of the computer; the others by
    // this user's sessions only.
    NamedMutexLock(const wxString& name, bool global);
    ~NamedMutexLock();
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    NamedMutexResult Result() const { return result_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // The folder that holds the lock files of global names or of this
    // user's names; tests put folders of their own in their place. An empty
    // folder gives the system's own back.
    static void SetFolders(const wxString& globalFolder, const wxString& userFolder);

private:
    int fd_ = -1;
    NamedMutexResult result_ = NamedMutexResult::Failed;
};

}  // namespace platform
