#pragma once
// How this operating system spells file paths: its folder separator, which
// paths are roots, and the byte form of a path that the system calls take.
// Everything else about paths is portable text handling in utility/files.h.

#include <string>

#include <wx/string.h>

namespace platform {

// The separator between the folders of a path on this system.
inline constexpr wchar_t kPathSeparator = L'/';

// True for every character that this system reads as a folder separator.
// A backslash is an ordinary file-name character here.
bool IsFolderSeparator(wxUniChar c);

// True when the path names the root of the file system ("/", or only
// separators). A root keeps its separator when others are stripped.
bool IsRootPath(const wxString& path);

// The path in the byte form that the system's file calls take (the toolkit's
// file-name conversion, as its own file classes use); empty when the path
// cannot be represented.
std::string ToNativePath(const wxString& path);

// A path from the system's byte form back to text, by the same conversion.
wxString FromNativePath(const std::string& path);

// A command-line argument as text. The toolkit, handed the arguments as
// bytes, converts them by the locale and drops one that does not convert (a
// file name from an old archive or a share, whose bytes are not valid UTF-8
// under a UTF-8 locale). Such an argument keeps its bytes here as the private
// characters the file-name conversion gives them, so that ToNativePath gives
// back the argument's exact bytes; every other argument converts as the
// toolkit converts it. Callable before the toolkit starts.
wxString ArgumentToText(const char* argument);

}  // namespace platform
