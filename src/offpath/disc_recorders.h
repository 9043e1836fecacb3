#pragma once
// How much room is left for writing at a path: the free space of an ordinary
// volume or, when the path lies on a disc recorder, of the writable disc in
// it. Sizes are in MiB (1,048,576 bytes), rounded down; the answer tells
// whether a size was found, and the size is stored only then.

#include <wx/string.h>

namespace utility {

// The free space of the path's volume when it has any; otherwise (a volume
// that cannot be asked or has no byte free, as a disc drive) that of the disc
// in the recorder holding the path. False for a null out pointer.
[[nodiscard]] bool GetFreeSpaceMB(const wxString& path, int* megabytes);
// True when the path lies on a disc recorder of the system (or is its device).
bool IsDiscRecorderDrive(const wxString& path);
// The free space of the writable disc in the recorder holding the path.
[[nodiscard]] bool GetDiscFreeSpaceMB(const wxString& path, int* megabytes);

}  // namespace utility
