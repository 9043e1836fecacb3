#pragma once
// Writing zip archives from folders, files and texts, and extracting a whole
// archive into a folder. Entry names are handed over with this system's
// folder separators and stored in the zip form ("/" between folders, a
// folder entry ending in "/"), in UTF-8 (a name read that is no UTF-8 is
// taken as Latin-1); every entry is stamped with the
// local time at which it is written. Writers compress at the fastest level
// and replace an existing archive file.

#include <string>
#include <vector>

#include <wx/string.h>

#include "offpath/progress_observer.h"

class wxZipOutputStream;

namespace utility {

// An archive with one top-level folder entry named after the folder's last
// element and the folder's contents below it. Nothing for a missing folder.
void ZipFolder(const wxString& folder, const wxString& archivePath);
// An archive of the folder's contents at its top level, without an entry for
// the folder itself. Nothing for a missing folder.
void ZipFolderContents(const wxString& folder, const wxString& archivePath, ProgressObserver* observer);
// Each existing folder as by AddFolderToZip, every other path as a file.
void ZipPaths(const std::vector<wxString>& paths, const wxString& archivePath);
// Each regular file at the top level under its own name; other paths add nothing.
void ZipFiles(const std::vector<wxString>& filePaths, const wxString& archivePath);

// Puts a folder entry named after the folder's last element and the folder's
// contents below it (no observer). A path without any folder element (the
// root) adds nothing.
void AddFolderToZip(const wxString& folder, wxZipOutputStream& zip);
// Adds the folder's files and folders, hidden ones never, below prefix (which
// ends in a separator, or is empty); links to folders are not followed.
// Before each entry the observer is asked IsCancelled (true answers false at
// once, and ends only the subfolder in which it was asked); after each file
// it is told OnStep. False when the folder cannot be listed or on
// cancellation.
[[nodiscard]] bool AddFolderContentsToZip(const wxString& folder, const wxString& prefix, wxZipOutputStream& zip,
                                          ProgressObserver* observer);
// Adds the regular file at path as an entry of the given name; nothing when
// there is no regular file. A file that cannot be read gives a shorter or
// empty entry.
void AddFileToZip(const wxString& path, const wxString& entryName, wxZipOutputStream& zip);
// AddFileToZip under the file's own name and extension.
void AddFileToZipByName(const wxString& path, wxZipOutputStream& zip);
// Adds an entry holding the UTF-8 text, with every line feed written as a
// carriage return and a line feed, in UTF-8 without a byte-order mark.
void AddTextToZip(const std::string& utf8Text, const wxString& entryName, wxZipOutputStream& zip);

// Extracts every entry of the archive below the destination folder (made
// when missing), creating missing folders on the way and replacing files.
// Nothing is ever written outside the destination: an absolute name is taken
// below it, and entries with ".." elements or that would pass through a
// symbolic link are not extracted; nor are entries that are symbolic links
// (their type is read from the archive's own records, which the toolkit's
// reader rewrites). False when the archive cannot be opened or read, when its
// records cannot be read, or when any entry could not be written; the others
// are still extracted.
[[nodiscard]] bool ExtractZip(const wxString& archivePath, const wxString& destination);
// As ExtractZip, under a progress dialog with the title, message and style
// (the toolkit's progress-dialog style bits) that steps once per file entry;
// folders get the permission bits stored in their entries. Stops at the
// first entry that cannot be read or written, answering false, and keeps
// what was extracted so far. The dialog's cancel request is not acted upon.
[[nodiscard]] bool ExtractZipWithProgress(const wxString& archivePath, const wxString& destination,
                                          const wxString& title, const wxString& message, int style);

}  // namespace utility
