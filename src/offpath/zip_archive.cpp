#include "offpath/zip_archive.h"

#include <memory>

#include <boost/filesystem/operations.hpp>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform/file_create.h"
#include "platform/paths.h"
#include "utility/files.h"
#include "offpath/folder_entries.h"
#include "utility/zip_directory.h"
#include "utility/zip_names.h"

namespace fs = boost::filesystem;

namespace utility {

namespace {

// The fastest deflate level.
constexpr int kCompressionLevel = 1;
// Files are copied into an entry in blocks of this size.
constexpr size_t kFileBlockBytes = 1024;
// Entry data is copied out of an archive in blocks of this size.
constexpr size_t kExtractBlockBytes = 64 * 1024;
// The archive's own records are read for at most this many entries; later
// entries count as unknown and are not extracted.
constexpr size_t kMaxRecordedEntries = 1 << 20;
// Folders that ExtractZip makes get these permission bits (less the umask).
constexpr int kFolderMode = 0777;
// A folder made from an entry always stays open to its owner, or its own
// files could not be put into it.
constexpr int kOwnerFolderRights = 0700;

fs::path ToFsPath(const wxString& path) { return fs::path(platform::ToNativePath(path)); }

// Runs fn on a zip writer over a new archive file; nothing when the file
// cannot be made. The archive is finished when the writer closes.
template <typename Fn>
void WriteArchive(const wxString& archivePath, Fn fn) {
    wxLogNull quiet;
    wxFFileOutputStream file(archivePath, "wb");
    if (!file.IsOk()) return;
    wxZipOutputStream zip(file, kCompressionLevel, wxConvUTF8);
    fn(zip);
    zip.Close();
}

// The elements of an entry name below the destination; false for a name that
// would leave it (absolute, or with a ".." element). Both kinds of slash
// count as separators: archives made elsewhere use either.
bool SplitEntryName(const wxString& name, std::vector<wxString>& elements) {
    elements.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    wxString element;
    auto flush = [&]() -> bool {
        if (element == "..") return false;
        if (!element.empty() && element != ".") elements.push_back(element);
        element.clear();
        return true;
    };
    for (wxUniChar c : name) {
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
        } else {
            element += c;
        }
    }
    return flush();
}

// Makes each missing folder of elements[0, count) below the destination,
// refusing to pass through anything that is not a real folder (a link above
// all). Answers the path reached, or an empty path on refusal.
fs::path ClaimFolders(const fs::path& destination, const std::vector<wxString>& elements, size_t count, int mode) {
    fs::path path = destination;
    for (size_t i = 0; i < count; ++i) {
        path /= platform::ToNativePath(elements[i]);
        boost::system::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::is_directory(status)) continue;
        if (status.type() != fs::file_not_found) return fs::path();
        if (!fs::create_directory(path, ec) || ec) return fs::path();
        fs::permissions(path, static_cast<fs::perms>(mode), ec);
    }
    return path;
}

enum class Outcome { Done, Refused, Unreadable, Unwritable };

// Whether the archive's own record lets the entry be extracted: the toolkit
// reports a symbolic link as a plain file, whose data would be the link's
// target. Without records (the directory did not read) every entry passes.
bool IsExtractable(const ZipDirectory* directory, const wxZipEntry& entry) {
    if (directory == nullptr) return true;
    const ZipDirectoryEntry* recorded = directory->AtOffset(static_cast<std::uint64_t>(entry.GetOffset()));
    return recorded != nullptr && !IsSymbolicLinkEntry(*recorded);
}

// Writes one entry below the destination. The zip reader stands at the
// entry; file data is read from it.
Outcome ExtractEntry(wxZipInputStream& zip, wxZipEntry& entry, const fs::path& destination, int folderMode,
                     const ZipDirectory* directory) {
    if (!IsExtractable(directory, entry)) return Outcome::Refused;
    std::vector<wxString> elements;
    if (!SplitEntryName(entry.GetInternalName(), elements)) return Outcome::Refused;
    if (entry.IsDir()) {
        return ClaimFolders(destination, elements, elements.size(), folderMode).empty() ? Outcome::Refused
                                                                                        : Outcome::Done;
    }
    if (elements.empty()) return Outcome::Refused;
    const fs::path folder = ClaimFolders(destination, elements, elements.size() - 1, kFolderMode);
    if (folder.empty()) return Outcome::Refused;
    if (!zip.OpenEntry(entry)) return Outcome::Unreadable;

    const fs::path target = folder / platform::ToNativePath(elements.back());
    const int fd = platform::CreateFileNoFollow(platform::FromNativePath(target.string()));
    if (fd < 0) return Outcome::Unwritable;
    wxFile out;
    out.Attach(fd);
    std::unique_ptr<char[]> block(new char[kExtractBlockBytes]);
    while (true) {
        zip.Read(block.get(), kExtractBlockBytes);
        const size_t got = zip.LastRead();
        if (got > 0 && out.Write(block.get(), got) != got) return Outcome::Unwritable;
        if (zip.Eof()) break;
        if (!zip.IsOk() || got == 0) return Outcome::Unreadable;  // damaged data or a checksum that does not match
    }
    return out.Close() ? Outcome::Done : Outcome::Unwritable;
}

}  // namespace

void AddFileToZip(const wxString& path, const wxString& entryName, wxZipOutputStream& zip) {
    boost::system::error_code ec;
    if (path.empty() || !fs::is_regular_file(ToFsPath(path), ec)) return;
    if (!zip.PutNextEntry(entryName, wxDateTime::Now())) return;
    wxLogNull quiet;
    wxFile file;
    if (file.Open(path, wxFile::read)) {
        const wxFileOffset length = file.Length();
        char block[kFileBlockBytes];
        wxFileOffset done = 0;
        while (done < length) {
            const ssize_t got = file.Read(block, sizeof(block));
            if (got == wxInvalidOffset || got <= 0) break;
            zip.Write(block, static_cast<size_t>(got));
            done += got;
        }
        file.Close();
    }
}

void AddFileToZipByName(const wxString& path, wxZipOutputStream& zip) {
    AddFileToZip(path, GetFileFullName(path), zip);
}

void AddTextToZip(const std::string& utf8Text, const wxString& entryName, wxZipOutputStream& zip) {
    const wxString text = wxString::FromUTF8(utf8Text.data(), utf8Text.size());
    if (!zip.PutNextEntry(entryName, wxDateTime::Now())) return;
    // Line ends are written as carriage return and line feed whatever this system's own are.
    wxTextOutputStream out(zip, wxEOL_DOS, wxConvUTF8);
    out.WriteString(text);
    out.Flush();
}

bool AddFolderContentsToZip(const wxString& folder, const wxString& prefix, wxZipOutputStream& zip,
                            ProgressObserver* observer) {
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(folder, false, entries)) return false;
    for (const FolderEntry& entry : entries) {
        if (observer && observer->IsCancelled()) return false;
        const wxString item = JoinPath(folder, entry.name);
        const wxString name = prefix + entry.name;
        switch (entry.kind) {
            case FolderEntryKind::Folder:
                if (zip.PutNextDirEntry(name, wxDateTime::Now())) {
                    // A cancellation inside ends that folder only; it is seen again before the next entry here.
                    static_cast<void>(AddFolderContentsToZip(EnsureTrailingSeparator(item),
                                                             EnsureTrailingSeparator(name), zip, observer));
                    zip.CloseEntry();
                }
                break;
            case FolderEntryKind::File:
                AddFileToZip(item, name, zip);
                if (observer) observer->OnStep();
                break;
            case FolderEntryKind::LinkedFolder:
            case FolderEntryKind::Other:
                break;
        }
    }
    return true;
}

void AddFolderToZip(const wxString& folder, wxZipOutputStream& zip) {
    const wxArrayString folders = wxFileName::DirName(folder).GetDirs();
    if (folders.empty()) return;
    const wxString name = folders.Last();
    if (!zip.PutNextDirEntry(name, wxDateTime::Now())) return;
    // The archive keeps what could be added: a folder that cannot be listed adds nothing.
    static_cast<void>(
        AddFolderContentsToZip(EnsureTrailingSeparator(folder), EnsureTrailingSeparator(name), zip, nullptr));
    zip.CloseEntry();
}

void ZipFolder(const wxString& folder, const wxString& archivePath) {
    if (folder.empty() || !wxDir::Exists(folder)) return;
    WriteArchive(archivePath, [&](wxZipOutputStream& zip) { AddFolderToZip(folder, zip); });
}

void ZipFolderContents(const wxString& folder, const wxString& archivePath, ProgressObserver* observer) {
    if (folder.empty() || !wxDir::Exists(folder)) return;
    WriteArchive(archivePath, [&](wxZipOutputStream& zip) {
        // The archive keeps what was added before a cancellation or a folder that cannot be listed.
        static_cast<void>(AddFolderContentsToZip(EnsureTrailingSeparator(folder), wxString(), zip, observer));
    });
}

void ZipPaths(const std::vector<wxString>& paths, const wxString& archivePath) {
    WriteArchive(archivePath, [&](wxZipOutputStream& zip) {
        for (const wxString& path : paths) {
            if (!path.empty() && wxDir::Exists(path)) {
                AddFolderToZip(path, zip);
            } else {
                AddFileToZipByName(path, zip);
            }
        }
    });
}

void ZipFiles(const std::vector<wxString>& filePaths, const wxString& archivePath) {
    WriteArchive(archivePath, [&](wxZipOutputStream& zip) {
        for (const wxString& path : filePaths) AddFileToZipByName(path, zip);
    });
}

bool ExtractZip(const wxString& archivePath, const wxString& destination) {
    wxLogNull quiet;
    wxFFileInputStream file(archivePath, "rb");
    if (!file.IsOk()) return false;
    ZipNameConverter names(wxConvUTF8);
    wxZipInputStream zip(file, names);
    if (!zip.IsOk()) return false;
    if (destination.empty() || !MakeFolder(destination)) return false;
    const fs::path root = ToFsPath(StripTrailingSeparator(destination));
    ZipDirectory directory;
    const bool recorded = directory.Read(archivePath, kMaxRecordedEntries);

    bool allWritten = recorded;
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry) {
        if (ExtractEntry(zip, *entry, root, kFolderMode, recorded ? &directory : nullptr) != Outcome::Done) {
            allWritten = false;
        }
    }
    // The walk ends at the central directory; anything else means the archive is damaged.
    return allWritten && zip.GetLastError() == wxSTREAM_EOF;
}

bool ExtractZipWithProgress(const wxString& archivePath, const wxString& destination, const wxString& title,
                            const wxString& message, int style) {
    wxLogNull quiet;
    wxFileInputStream file(archivePath);
    if (!file.IsOk()) return false;
    ZipNameConverter names(wxConvUTF8);
    wxZipInputStream zip(file, names);
    const int total = zip.GetTotalEntries();
    wxProgressDialog dialog(title, message, total > 0 ? total : 1, nullptr, style);
    if (destination.empty() || !MakeFolder(destination)) return false;
    const fs::path root = ToFsPath(StripTrailingSeparator(destination));
    ZipDirectory directory;
    const bool recorded = directory.Read(archivePath, kMaxRecordedEntries);

    bool ok = zip.IsOk();
    int number = 0;
    std::unique_ptr<wxZipEntry> entry;
    while (ok && (entry.reset(zip.GetNextEntry()), entry)) {
        ++number;
        const int mode = (entry->GetMode() & 0777) | kOwnerFolderRights;
        ok = ExtractEntry(zip, *entry, root, mode, recorded ? &directory : nullptr) == Outcome::Done;
        if (ok && !entry->IsDir() && number <= total) dialog.Update(number);
    }
    if (ok && (zip.GetLastError() != wxSTREAM_EOF || !recorded)) ok = false;
    if (total > 0) dialog.Update(total);
    return ok;
}

}  // namespace utility
