#pragma once
// Checks on a path that never follow a symbolic link: for what a package
// folder holds, which came from an untrusted archive.

#include <wx/string.h>

namespace platform {

// True when the path itself is a symbolic link (the link is not followed).
bool IsSymbolicLink(const wxString& path);

}  // namespace platform
