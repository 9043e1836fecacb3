#pragma once
// Where the viewer finds what was installed with it: the processing library's
// folder and the running executable's folder. The maker's other folders and
// files, which the viewer never asks for, are in offpath/install_paths.h.
//
// Every function answers a path as text and never fails loudly: a path that
// cannot be determined comes back empty. Folders that end "in a separator"
// end in exactly the platform's separator. Nothing is tested for existence or
// created. The shell folders come from platform/shell_folders.h.

#include <wx/string.h>

namespace utility {

// The folder from which the processing library is bound: the common
// program-files folder (the 32-bit one on a 64-bit system) followed by
// "Quorvel/Processing/"; empty when that folder cannot be had.
wxString GetProcessingFolder();

// The full path of the running executable.
wxString GetExecutablePath();
// The folder of GetExecutablePath, ending in a separator.
wxString GetExecutableFolder();

}  // namespace utility
