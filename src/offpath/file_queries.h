#pragma once
// Questions about files and folders: identity, nesting, access, type, a new
// time-stamped folder and a file's version resource.

#include <wx/string.h>

namespace utility {

// True when both paths name one file or folder. Paths spelled alike answer
// true without touching the disk (letter case counts on this system);
// otherwise both must exist and be the same object on the same device, as a
// hard link or a symbolic link to it is.
bool IsSameFile(const wxString& a, const wxString& b);

// Both paths taken whole as folders and compared after normalisation.
bool IsSamePath(const wxString& a, const wxString& b);

// True when the child folder path lies below the parent folder path; both
// must end in a separator. Text only: the disk is not asked.
bool IsInsideFolder(const wxString& parent, const wxString& child);

// The path (links followed) is a folder.
bool IsDirectory(const wxString& path);
// The folder exists and can be read.
bool IsReadableFolder(const wxString& path);
// The folder exists and can be written.
bool IsWritableFolder(const wxString& path);
// The folder exists and can be read and written.
bool IsReadWriteFolder(const wxString& path);

// The path's extension is "tif" or "tiff", in any letter case.
bool IsTiffFile(const wxString& path);

// Makes a new folder in base (made when missing) named after the local time
// in the form YYYYMMDDTHHMMSS followed by "_0", "_1", ... (the first number
// not yet taken) and answers its path, ending in a separator. The folder is
// claimed by creating it, so two callers never get the same one. Lets
// std::runtime_error pass when the local time cannot be worked out.
wxString MakeTimestampedFolder(const wxString& base);

// The file version of a file that carries a version resource (the fixed
// file information of a Windows program or library), as "major.minor.build.
// revision", for example "3.1.0.12"; empty when there is none or the file
// cannot be read.
wxString GetFileVersion(const wxString& path);

}  // namespace utility
