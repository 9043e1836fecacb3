#pragma once
// Creating a file without being led elsewhere: the last element of the path
// must not be a symbolic link, so that writing into a folder filled by
// someone else cannot be turned into writing wherever a link points.

#include <wx/string.h>

namespace platform {

// Creates the file, or empties an existing regular file, for writing (new
// files get the permission bits 0666 less the umask) and answers its open
// descriptor, which the caller closes; -1 when the path is a symbolic link,
// a folder, or cannot be opened.
[[nodiscard]] int CreateFileNoFollow(const wxString& path);

}  // namespace platform
