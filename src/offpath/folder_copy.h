#pragma once
// Copying a folder tree with progress and cancellation. Hidden entries are
// never copied and symbolic links to folders are neither followed nor copied.

#include <wx/string.h>

#include "offpath/progress_observer.h"

namespace utility {

// Copies the source folder's contents into the destination folder. False when
// the source is no folder; when the destination is the source or lies inside
// it (the copy would feed on itself); when the destination exists and existing
// destinations are not allowed; when it cannot be made; or as
// CopyFolderContents. The destination is claimed by creating it, so two copies
// racing for one new destination cannot both take it.
[[nodiscard]] bool CopyFolder(const wxString& source, const wxString& destination, bool allowExistingDestination,
                              ProgressObserver* observer, const wxString& excludedPrefix);

// The recursive worker of CopyFolder: copies the files of source into
// destination (made when missing), overwriting files there, and descends into
// every folder whose name does not begin with excludedPrefix (compared with
// case; an empty prefix excludes nothing; files are never excluded). After
// each copied file the observer is asked IsCancelled (true stops with false)
// and then told OnStep. A folder of the destination that is a symbolic link
// is not copied into (it may lead anywhere): that is a failure. False on the
// first failure; what was copied stays.
[[nodiscard]] bool CopyFolderContents(const wxString& source, const wxString& destination,
                                      const wxString& excludedPrefix, ProgressObserver* observer);

}  // namespace utility
