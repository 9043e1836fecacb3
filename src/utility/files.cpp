/*
 * Reads and writes whole files with the toolkit's file class, builds path texts by scanning for
 * the platform's folder separator, and creates or removes folders through Boost.Filesystem with
 * error codes, so no call throws. Every path reaches Boost only after ToFsPath turns it into
 * native form. IsRemovable is the shared guard that keeps both RecreateFolder and the ScopedFolder
 * destructor away from an empty path or a root.
 */
#include "utility/files.h"

#include <limits>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <wx/convauto.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/paths.h"

namespace fs = boost::filesystem;

namespace utility {

namespace {

fs::path ToFsPath(const wxString& path) { return fs::path(platform::ToNativePath(path)); }

bool EndsWithSeparator(const wxString& path) { return !path.empty() && platform::IsFolderSeparator(path.Last()); }

bool IsFolder(const wxString& path) {
    boost::system::error_code ec;
    // With the error code, a path that cannot be examined counts as no folder instead of throwing.
    return !path.empty() && fs::is_directory(ToFsPath(path), ec);
}

// Removing a root, or the folder of an empty path, is never what a caller means.
bool IsRemovable(const wxString& path) { return !path.empty() && !platform::IsRootPath(path); }

}  // namespace

bool ReadFileToString(const wxString& path, std::string& bytes) {
    return ReadFileToString(path, bytes, std::numeric_limits<std::uint64_t>::max());
}

bool ReadFileToString(const wxString& path, std::string& bytes, std::uint64_t maxBytes) {
    boost::system::error_code ec;
    // Folders, missing paths and unreadable entries are refused before any open.
    if (path.empty() || !fs::is_regular_file(ToFsPath(path), ec)) return false;

    wxLogNull quiet;  // failures are answered, not logged
    wxFile file;
    if (!file.Open(path, wxFile::read)) return false;
    const wxFileOffset length = file.Length();
    if (length < 0) return false;
    const auto size = static_cast<unsigned long long>(length);
    // All limits are checked before the buffer is allocated: with maxBytes 1024 a 2000-byte file
    // answers false without reading.
    if (size > maxBytes || size > std::numeric_limits<size_t>::max() || size > bytes.max_size()) return false;

    std::string content(static_cast<size_t>(size), '\0');
    size_t done = 0;
    // One read normally; the system may hand over a very large file in pieces.
    while (done < content.size()) {
        // Each pass asks only for what is still missing, starting at the first unfilled byte.
        const ssize_t got = file.Read(&content[done], content.size() - done);
        if (got == wxInvalidOffset || got <= 0) return false;  // an error, or the file ended early
        done += static_cast<size_t>(got);
    }
    // The caller's string changes only here, after the whole file arrived, so every earlier false
    // leaves it untouched.
    bytes.swap(content);
    return true;
}

bool WriteTextFile(const wxString& path, const wxString& text) {
    if (path.empty()) return false;
    wxFile file;
    if (!file.Open(path, wxFile::write, wxS_DEFAULT)) return false;
    const bool written = file.Write(text, wxConvAuto());
    // The close is always made, and a failing close also answers false.
    const bool closed = file.Close();
    return written && closed;
}

wxString EnsureTrailingSeparator(const wxString& path) {
    if (EndsWithSeparator(path)) return path;
    return path + wxUniChar(platform::kPathSeparator);
}

wxString StripTrailingSeparator(const wxString& path) {
    if (!EndsWithSeparator(path) || platform::IsRootPath(path)) return path;
    return path.Left(path.length() - 1);
}

wxString JoinPath(const wxString& folder, const wxString& name) { return EnsureTrailingSeparator(folder) + name; }

wxString GetFolderPart(const wxString& path) {
    // Scans from the end: "a/b/c.txt" gives "a/b/".
    for (size_t i = path.length(); i > 0; --i) {
        if (platform::IsFolderSeparator(path[i - 1])) return path.Left(i);
    }
    return wxString();
}

wxString GetLastFolderName(const wxString& path) {
    size_t last = wxString::npos;
    // For "/a/b/" the last separator is at index 4 and the one before it at 2, so start is 3 and
    // Mid(3, 1) gives "b".
    for (size_t i = path.length(); i > 0; --i) {
        if (platform::IsFolderSeparator(path[i - 1])) {
            last = i - 1;
            break;
        }
    }
    if (last == wxString::npos) return wxString();
    size_t start = 0;
    for (size_t i = last; i > 0; --i) {
        if (platform::IsFolderSeparator(path[i - 1])) {
            start = i;
            break;
        }
    }
    return path.Mid(start, last - start);
}

wxString GetLastComponentName(const wxString& path) {
    return EndsWithSeparator(path) ? GetLastFolderName(path) : GetFileBaseName(path);
}

wxString GetFileExtension(const wxString& path) { return wxFileName(path).GetExt(); }

wxString GetFileFullName(const wxString& path) { return wxFileName(path).GetFullName(); }

wxString GetFileBaseName(const wxString& path) { return wxFileName(path).GetName(); }

wxString GetParentPath(const wxString& path) { return platform::FromNativePath(ToFsPath(path).parent_path().string()); }

wxString GetAbsolutePath(const wxString& path) {
    boost::system::error_code ec;
    // A relative path is completed from the current folder.
    const fs::path complete = fs::system_complete(ToFsPath(path), ec);
    if (ec) return wxString();
    return StripTrailingSeparator(platform::FromNativePath(complete.string()));
}

bool MakeFolder(const wxString& path) {
    if (path.empty()) return false;
    // An existing folder answers true without being touched.
    if (IsFolder(path)) return true;
    boost::system::error_code ec;
    fs::create_directories(ToFsPath(path), ec);
    // Success is confirmed by looking again, not by create_directories' own answer.
    return !ec && IsFolder(path);
}

bool RecreateFolder(const wxString& path, bool createWhenMissing) {
    if (IsFolder(path)) {
        if (!IsRemovable(path)) return false;
        boost::system::error_code ec;
        fs::remove_all(ToFsPath(path), ec);
        if (ec) return false;
        return MakeFolder(path);
    }
    // A missing folder without createWhenMissing counts as done.
    if (!createWhenMissing) return true;
    return MakeFolder(path);
}

ScopedFolder::~ScopedFolder() {
    if (!IsRemovable(path_)) return;
    boost::system::error_code ec;
    // Errors are swallowed so the destructor never throws.
    fs::remove_all(ToFsPath(path_), ec);
}

}  // namespace utility
