#pragma once
// The folders image packages (package_files.h) are unpacked into, and the
// package folder they are made in.
//
// Every load unpacks into a fresh folder of its own below the package folder
// and removes it after reading (UnpackFolder), so that files of one package,
// or of an earlier one, never mix with another package's.
//
// An unpack folder is held, while it exists, by a lock on a file beside it
// ("<folder name>.lock"), so that a folder left behind by a viewer that was
// killed can be told from one that a running viewer uses
// (RemoveStaleUnpackFolders). On a file system that takes no locks, folders
// are made unlocked and the start-up leaves them all: there it cannot tell a
// folder in use from a stale one.
//
// Nothing of a patient's image may outlive the viewer, however it ends: an
// unpack folder and its lock file are kept for the end (platform/
// end_removals.h) before they are made, and a folder that cannot be kept so
// is not made (the load then fails for want of an image). Folders are made,
// locked and removed relative to their parent folder, held open from the
// start, and no link is followed at any depth below it.
//
// Threads: unpacking (UnpackFolder, UnzipPackage, ScanPackageFolder) runs on
// the loader thread, in a document's Load; loads of several documents may
// unpack at once, each into its own folder. RemoveStaleUnpackFolders runs at
// start-up on the interface thread, before the first load starts.
// RemoveUnpackFoldersInUse runs at the end on the interface thread, after the
// loads were abandoned, while a load that did not end in time may still be
// unpacking: from then on it makes nothing more.
#include <cstddef>
#include <string>

#include <wx/string.h>

#include "platform/file_lock.h"
#include "platform/folder_handle.h"

namespace orvane {

// The package folder of that name beside the application's user-local data
// folder, created when missing; ends in a separator (empty when the local
// application-data folder cannot be had). A folder reached through links
// (the package folder itself a link to another disk, say) is answered as the
// folder they lead to, so that unpacking and the start-up's clean-up work in
// the same folder, whatever the links do afterwards.
wxString GetPackageFolder(const wxString& name);

// The package folder of that name when it exists, resolved as above; empty
// when there is none. Nothing is created: for those that only look into it.
wxString FindPackageFolder(const wxString& name);

// A fresh folder of its own below a parent folder, named by a random UUID,
// held by the lock on "<name>.lock" beside it, and removed with everything
// in it (and its lock file) when the object goes.
class UnpackFolder {
public:
    // Takes the lock on a new lock file, then makes the folder (unlocked
    // when the file system takes no locks); Ok() tells whether that worked.
    // Neither is made when it could not be kept for the end, nor once the
    // program's end has removed what was kept.
    explicit UnpackFolder(const wxString& parent);
    ~UnpackFolder();
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;

    [[nodiscard]] bool Ok() const { return !path_.empty(); }
    // The folder, ending in a separator; empty when it could not be made.
    const wxString& GetPath() const { return path_; }
    // Removes what the path (one that GetPath() begins) names inside the
    // folder, relative to the held parent, no link followed on the way. True
    // when it is gone; false when something stays or the path lies elsewhere.
    [[nodiscard]] bool Remove(const wxString& path) const;
    // Opens the folder itself relative to the held parent, never through a
    // link: what is made in it then stays in it, whatever its path, or the
    // parent's, leads to meanwhile. False when it is not there (or not Ok()).
    [[nodiscard]] bool Open(platform::FolderHandle& folder) const;

private:
    enum class Making {
        Made,
        Failed,   // this name will not do (taken already); another may
        Refused,  // it could not be kept for the end, or the end has begun: none is made
    };
    // Keeps the lock file and the folder of that name for the end and makes them.
    [[nodiscard]] Making MakeKept(const std::string& name);
    void RemoveLockFile(const std::string& name);

    platform::FolderHandle parent_;
    std::string name_;  // native form, one element below the parent
    wxString path_;
    platform::FileLock lock_;
};

// Removes, below the parent, every unpack folder (a real folder whose name
// is a UUID as UnpackFolder makes them) whose lock can be taken, that is,
// that no running viewer holds, and every such lock file left without its
// folder (a lock that the file system cannot take keeps both). Nothing else
// is touched and no link is followed: a link of such a name, a file, or a
// folder of any other name stays. The parent itself may be reached through
// links: it is resolved once, and nothing below it is reached through one.
// Answers the number of folders removed. For the start of the viewer.
std::size_t RemoveStaleUnpackFolders(const wxString& parent);

// Removes the folders (and lock files) of this process's unpack folders that
// still exist: for the end of the viewer, when a load that still runs would
// otherwise leave its folder behind. Their objects stay valid; a load that
// still runs makes nothing more in them, and no unpack folder is made any
// more in this process.
void RemoveUnpackFoldersInUse();

}  // namespace orvane
