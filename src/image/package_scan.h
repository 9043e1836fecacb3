#pragma once
// Sorting the files of an unpacked image package (package_files.h) by kind.
//
// Threads: the scan runs on the loader thread, in a document's Load, on the
// folder that load unpacked into.
#include <vector>

#include <wx/string.h>

namespace orvane {

// The files of an unpacked package.
struct PackageFiles {
    wxString image;
    wxString thumbnail;
    wxString presentationState;  // general.xml
    wxString annotation;         // annotation.xml
    wxString processingState;    // processing.xml
};

// Sorts the plain, not hidden files directly in the folder by name (compared
// whole and with case): the four side-file names set their entry, any other
// name sets the image; a later file of a kind replaces an earlier one. Files
// are taken in the order of `order` when it is given (names; those that are
// not plain files directly in the folder are passed over), else in the order
// the file system lists them. False only when the folder cannot be opened
// (the outputs are then unchanged).
[[nodiscard]] bool ScanPackageFolder(const wxString& folder, PackageFiles& files,
                                     const std::vector<wxString>* order = nullptr);

}  // namespace orvane
