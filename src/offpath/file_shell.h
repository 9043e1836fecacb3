#pragma once
// The desktop's side of files: the large icon of a file's type, and showing a
// file or folder in the file manager. Nothing here waits for the desktop.

#include <wx/icon.h>
#include <wx/string.h>

namespace utility {

// GetLargeShellIcon: this system's desktops all have large type icons.
wxIcon GetShellIcon(const wxString& path);
// The icon of the path's file type (told by its extension; the file need not
// exist) from the desktop's icon theme: 256 by 256 pixels when the theme has
// a picture of that size with content at its centre, else 48 by 48. An empty
// icon when the theme has neither.
wxIcon GetLargeShellIcon(const wxString& path);
// True for a 256 by 256 icon with an alpha channel that is not blank at any
// of five points around its centre: the rows and columns 80, 128 and 176
// (rows counted from the bottom).
bool HasLargeIconContent(const wxIcon& icon);

// Opens the folder that holds the path in the file manager.
void ShowInExplorer(const wxString& path);
// Opens the path: a folder in the file manager, a file in the application the user prefers for it.
void OpenInExplorer(const wxString& path);
// Opens the folder in the file manager.
void OpenFolderInExplorer(const wxString& path);

}  // namespace utility
