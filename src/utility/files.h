#pragma once
// Whole-file reading and writing, path texts and folder primitives. Path texts
// use the platform's folder separator (platform/paths.h). No function here
// throws: failures answer false or an empty text.

#include <cstdint>
#include <string>

#include <wx/string.h>

namespace utility {

// Reads the whole regular file at the path into bytes (embedded zero bytes
// kept). False, with bytes untouched, when there is no regular file, it
// cannot be opened or measured, it is larger than a string can hold, or the
// read fails or ends early.
[[nodiscard]] bool ReadFileToString(const wxString& path, std::string& bytes);
// The same for a file of at most maxBytes bytes: a larger one is not read
// (false, bytes untouched), so what a file holds never costs more than that.
[[nodiscard]] bool ReadFileToString(const wxString& path, std::string& bytes, std::uint64_t maxBytes);

// Writes the text as UTF-8 (no byte-order mark) into the file, created with
// the permission bits 0666 when missing and emptied when present; true when
// the open and the whole write succeeded.
[[nodiscard]] bool WriteTextFile(const wxString& path, const wxString& text);

// The path itself when it ends in a separator, else with one added (an empty
// path gives a single separator).
wxString EnsureTrailingSeparator(const wxString& path);
// The path without one trailing separator; a root path keeps its separator.
wxString StripTrailingSeparator(const wxString& path);
// folder + name, with a separator between them unless the folder ends in one.
wxString JoinPath(const wxString& folder, const wxString& name);
// The text up to and including the last separator; empty when there is none.
wxString GetFolderPart(const wxString& path);
// The name between the last two separators of a folder path that ends in a
// separator ("/a/b/" gives "b", "a/" gives "a", "/" gives "").
wxString GetLastFolderName(const wxString& path);
// GetLastFolderName for a path ending in a separator, else GetFileBaseName.
wxString GetLastComponentName(const wxString& path);
// The extension of the file name, without the point.
wxString GetFileExtension(const wxString& path);
// The file name with its extension.
wxString GetFileFullName(const wxString& path);
// The file name without its extension.
wxString GetFileBaseName(const wxString& path);
// The path without its last element and the separator before it.
wxString GetParentPath(const wxString& path);
// The absolute path (a relative one taken from the current folder) without a
// trailing separator, a root excepted; empty when it cannot be made.
wxString GetAbsolutePath(const wxString& path);

// True when the folder exists; else creates it and every missing parent
// (permission bits 0777) and answers whether that worked.
[[nodiscard]] bool MakeFolder(const wxString& path);
// An existing folder is removed with everything in it and made again; a
// missing one is made only when createWhenMissing (true without it). The
// root folder is never removed (false).
[[nodiscard]] bool RecreateFolder(const wxString& path, bool createWhenMissing);

// Owns a folder: removes it with everything in it when destroyed (failures
// are ignored; an empty or root path is left alone).
class ScopedFolder {
public:
    explicit ScopedFolder(const wxString& path) : path_(path) {}
    ~ScopedFolder();
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    const wxString& GetPath() const { return path_; }

private:
    wxString path_;
};

}  // namespace utility
