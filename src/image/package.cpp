#include "image/package.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform/end_removals.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "utility/files.h"
#include "utility/user_folders.h"
#include "utility/zip_directory.h"
#include "utility/zip_names.h"

namespace orvane {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// Longer or deeper member names are refused: none of ours comes near them, and
// every element of a name costs a test while unpacking.
constexpr std::size_t kMaxMemberNameLength = 1024;
constexpr std::size_t kMaxMemberDepth = 32;
// Attempts at a fresh unpack folder before giving up.
constexpr int kUnpackFolderAttempts = 16;

// The lock file beside an unpack folder: the folder's name and this.
constexpr const char* kLockFileSuffix = ".lock";
// A UUID as text: 36 characters, hyphens at these places, lower-case hex digits elsewhere.
constexpr std::size_t kUuidLength = 36;
constexpr std::size_t kUuidHyphens[] = {8, 13, 18, 23};

// Makes each missing folder of elements[0, count) below the base; false when
// one is a link or cannot be made.
bool MakeFolderBelow(const wxString& base, const wxArrayString& elements, std::size_t count) {
    wxString path = base;
    for (std::size_t i = 0; i < count; ++i) {
        path = utility::JoinPath(path, elements[i]);
        if (platform::IsSymbolicLink(path)) return false;
        if (wxFileName::DirExists(path)) continue;
        boost::system::error_code ec;
        boost::filesystem::create_directory(platform::ToNativePath(path), ec);
        if (ec) return false;
    }
    return true;
}

class Extractor {
public:
    Extractor(const wxString& folder, std::vector<wxString>* written, const UnzipLimits& limits, const UnzipStop& stop,
              const utility::ZipDirectory* directory)
        : folder_(folder), written_(written), limits_(limits), stop_(stop), directory_(directory) {
        if (directory_ == nullptr) complete_ = false;  // the members' types are not known
    }

    // False ends the extraction.
    bool Member(wxZipInputStream& zip, const wxZipEntry& entry) {
        if (Stopped() || ++members_ > limits_.maxMembers) return Fail();
        const wxString name = entry.GetName(wxPATH_UNIX);
        const wxString raw = entry.GetInternalName();
        if (!IsSafeMemberName(name) || !IsSafeMemberName(raw) || !AsRecorded(entry)) return Skip();
        const wxArrayString elements = wxStringTokenize(name, "/", wxTOKEN_STRTOK);
        if (elements.empty()) return Skip();
        if (entry.IsDir()) {
            if (!MakeFolderBelow(folder_, elements, elements.size())) complete_ = false;
            return true;
        }
        // Many writers store no entries for folders: the member's folders are made on its way.
        const wxString path = utility::JoinPath(folder_, name);
        if (!MakeFolderBelow(folder_, elements, elements.size() - 1) || platform::IsSymbolicLink(path)) return Skip();
        // Side files count only at the top level, where the scan looks for them.
        const std::uint64_t sideLimit = elements.size() == 1 ? GetSideFileLimit(name) : 0;
        const wxFileOffset declared = entry.GetSize();
        if (sideLimit > 0 && declared != wxInvalidOffset && static_cast<std::uint64_t>(declared) > sideLimit) {
            return Skip();
        }
        return CopyFile(zip, entry, path, name, sideLimit);
    }

    bool Complete() const { return complete_; }
    void Incomplete() { complete_ = false; }

private:
    // The archive's own record of the member: it must exist, must not be a
    // link and must not name an absolute path.
    bool AsRecorded(const wxZipEntry& entry) const {
        if (directory_ == nullptr) return true;
        const utility::ZipDirectoryEntry* recorded =
            directory_->AtOffset(static_cast<std::uint64_t>(entry.GetOffset()));
        return recorded != nullptr && !utility::IsSymbolicLinkEntry(*recorded) && !recorded->rootedName;
    }

    bool Stopped() const { return stop_ && stop_(); }

    // Copies the member's data; a side file that grows past its limit (its
    // declared size may lie) is removed and skipped, and the extraction goes on.
    bool CopyFile(wxZipInputStream& zip, const wxZipEntry& entry, const wxString& path, const wxString& name,
                  std::uint64_t sideLimit) {
        if (!zip.OpenEntry(const_cast<wxZipEntry&>(entry)) || !zip.IsOk()) return Fail();
        platform::FileWriter out;
        if (!out.Open(path)) return Fail();
        Forget(name);  // until this member is written whole
        const auto drop = [&] {
            out.Close();
            wxRemoveFile(path);
        };
        std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
        std::uint64_t memberBytes = 0;
        for (;;) {
            if (Stopped()) {
                drop();
                return Fail();
            }
            zip.Read(buffer.get(), kCopyChunk);
            const std::size_t got = zip.LastRead();
            if (got > 0) {
                total_ += got;
                memberBytes += got;
                if (sideLimit > 0 && memberBytes > sideLimit) {
                    drop();
                    return Skip();
                }
                if (total_ > limits_.maxTotalBytes || !out.Write(buffer.get(), got)) {
                    drop();
                    return Fail();
                }
            }
            if (zip.Eof()) break;
            if (!zip.IsOk() || got == 0) {
                drop();
                return Fail();
            }
        }
        if (!out.Close()) return Fail();
        if (written_ != nullptr) written_->push_back(name);
        return true;
    }

    void Forget(const wxString& name) {
        if (written_ != nullptr)
            written_->erase(std::remove(written_->begin(), written_->end(), name), written_->end());
    }

    // The member is not written; the others still are.
    bool Skip() {
        complete_ = false;
        return true;
    }

    bool Fail() {
        complete_ = false;
        return false;
    }

    wxString folder_;
    std::vector<wxString>* written_;
    UnzipLimits limits_;
    const UnzipStop& stop_;
    const utility::ZipDirectory* directory_;
    std::size_t members_ = 0;
    std::uint64_t total_ = 0;
    bool complete_ = true;
};

// The native paths of this process's unpack folders and their lock files.
std::mutex foldersInUseLock;
std::set<std::string> foldersInUse;

std::string LockFileOf(const std::string& folder) { return folder + kLockFileSuffix; }

bool IsUuidName(const std::string& name) {
    if (name.size() != kUuidLength) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool hyphen = std::find(std::begin(kUuidHyphens), std::end(kUuidHyphens), i) != std::end(kUuidHyphens);
        const char c = name[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Removes an unpack folder's lock file: while holding the lock when it is
// held, else (the file system takes no locks) by its name.
void RemoveLockFile(platform::FileLock& lock, const std::string& lockFile) {
    if (lock.IsHeld()) {
        lock.RemoveAndRelease();
    } else {
        boost::system::error_code ec;
        boost::filesystem::remove(lockFile, ec);
    }
}

// Removes the folder (when it is a real one) and its lock file, if the lock
// can be taken; true when the folder was removed. A lock that cannot be had
// (another holder, or a file system that takes none) leaves both.
bool RemoveIfStale(const boost::filesystem::path& folder) {
    platform::FileLock lock;
    if (!lock.TryLock(platform::FromNativePath(LockFileOf(folder.string())), false)) return false;
    boost::system::error_code ec;
    const bool isFolder = boost::filesystem::is_directory(boost::filesystem::symlink_status(folder, ec));
    // remove_all does not follow links: a link inside is removed, not its target.
    if (isFolder) boost::filesystem::remove_all(folder, ec);
    lock.RemoveAndRelease();
    return isFolder && !ec;
}

}  // namespace

wxString GetPackageFolder(const wxString& name) { return utility::GetLocalDataFolder(name); }

bool IsSafeMemberName(const wxString& name) {
    if (name.empty() || name[0] == '/' || name.length() > kMaxMemberNameLength) return false;
    for (wxUniChar c : name) {
        if (c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    // A drive prefix ("C:"), also in front of a relative name.
    if (name.length() >= 2 && name[1] == ':' && wxIsalpha(name[0])) return false;
    const wxArrayString elements = wxStringTokenize(name, "/", wxTOKEN_RET_EMPTY_ALL);
    if (elements.size() > kMaxMemberDepth) return false;
    for (const wxString& element : elements) {
        if (element == "." || element == "..") return false;
    }
    return true;
}

std::uint64_t GetSideFileLimit(const wxString& name) {
    if (name == kPresentationStateFile) return kMaxPresentationStateBytes;
    if (name == kAnnotationFile) return kMaxAnnotationBytes;
    if (name == kProcessingStateFile) return kMaxProcessingStateBytes;
    if (name == kThumbnailFile) return kMaxThumbnailBytes;
    return 0;
}

bool UnzipPackage(const wxString& archive, const wxString& folder, std::vector<wxString>* written,
                  const UnzipLimits& limits, const UnzipStop& stop) {
    wxLogNull quiet;  // failures are answered, not logged
    if (archive.empty() || folder.empty() || !wxFileName::FileExists(archive)) return false;
    wxFFileInputStream file(archive);
    if (!file.IsOk()) return false;
    // Names in the local code page; one that does not decode so is read as Latin-1.
    utility::ZipNameConverter names(wxConvLocal);
    wxZipInputStream zip(file, names);
    if (!zip.IsOk()) return false;

    utility::ZipDirectory directory;
    const bool recorded = directory.Read(archive, limits.maxMembers, stop);
    Extractor extractor(folder, written, limits, stop, recorded ? &directory : nullptr);
    for (;;) {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry) break;
        if (!extractor.Member(zip, *entry)) return false;
    }
    // The entries ended by an error rather than at the archive's end.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) extractor.Incomplete();
    return extractor.Complete();
}

bool ScanPackageFolder(const wxString& folder, PackageFiles& files, const std::vector<wxString>* order) {
    wxLogNull quiet;
    wxDir dir;
    if (folder.empty() || !wxDir::Exists(folder) || !dir.Open(folder)) return false;

    std::vector<wxString> names;
    if (order != nullptr) {
        for (const wxString& name : *order) {
            const wxString path = utility::JoinPath(folder, name);
            if (name.Find('/') == wxNOT_FOUND && !name.StartsWith(".") && !platform::IsSymbolicLink(path) &&
                wxFileName::FileExists(path)) {
                names.push_back(name);
            }
        }
    } else {
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name)) {
            names.push_back(name);
        }
    }

    PackageFiles found = files;
    for (const wxString& name : names) {
        const wxString path = utility::JoinPath(folder, name);
        if (name == kPresentationStateFile) {
            found.presentationState = path;
        } else if (name == kAnnotationFile) {
            found.annotation = path;
        } else if (name == kProcessingStateFile) {
            found.processingState = path;
        } else if (name == kThumbnailFile) {
            found.thumbnail = path;
        } else {
            found.image = path;
        }
    }
    files = found;
    return true;
}

UnpackFolder::UnpackFolder(const wxString& parent) {
    if (parent.empty()) return;
    boost::uuids::random_generator generator;
    for (int attempt = 0; attempt < kUnpackFolderAttempts; ++attempt) {
        const wxString candidate = utility::JoinPath(parent, wxString(boost::uuids::to_string(generator())));
        const std::string native = platform::ToNativePath(candidate);
        // The lock first: a folder never exists unheld, so whoever finds one
        // whose lock can be taken knows that no one uses it. Where the file
        // system takes no locks, the folder is made all the same (its lock
        // file made new, so the name is still ours alone): it then has no
        // guard against the start-up clean-up, which never removes a folder
        // whose lock it cannot take, and goes only with its load.
        const std::string lockFile = LockFileOf(native);
        const platform::FileLockResult locked = lock_.Take(platform::FromNativePath(lockFile), true);
        if (locked != platform::FileLockResult::Taken && locked != platform::FileLockResult::Unsupported) continue;
        // Kept for an end at once before the folder exists, so that it never exists unkept.
        platform::AddEndRemoval(lockFile);
        platform::AddEndRemoval(native);
        boost::system::error_code ec;
        // Only a folder this call created is ours.
        if (boost::filesystem::create_directory(native, ec) && !ec) {
            path_ = utility::EnsureTrailingSeparator(candidate);
            std::lock_guard<std::mutex> guard(foldersInUseLock);
            foldersInUse.insert(native);
            return;
        }
        platform::DropEndRemoval(native);
        RemoveLockFile(lock_, lockFile);
        platform::DropEndRemoval(lockFile);
    }
}

UnpackFolder::~UnpackFolder() {
    if (path_.empty()) return;
    const std::string native = platform::ToNativePath(utility::StripTrailingSeparator(path_));
    {
        std::lock_guard<std::mutex> guard(foldersInUseLock);
        foldersInUse.erase(native);
    }
    boost::system::error_code ec;
    // remove_all does not follow links: a link inside is removed, not its target.
    boost::filesystem::remove_all(native, ec);
    RemoveLockFile(lock_, LockFileOf(native));
    platform::DropEndRemoval(native);
    platform::DropEndRemoval(LockFileOf(native));
}

std::size_t RemoveStaleUnpackFolders(const wxString& parent) {
    namespace fs = boost::filesystem;
    if (parent.empty()) return 0;
    const fs::path root(platform::ToNativePath(utility::StripTrailingSeparator(parent)));
    boost::system::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) return 0;
    // The names first: removing while listing would upset the listing.
    std::vector<std::string> folders;
    std::vector<std::string> lockFiles;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_status status = fs::symlink_status(it->path(), ec);
        if (ec) break;
        const std::size_t suffix = std::string(kLockFileSuffix).size();
        if (IsUuidName(name) && fs::is_directory(status)) {
            folders.push_back(name);
        } else if (name.size() == kUuidLength + suffix && name.compare(kUuidLength, suffix, kLockFileSuffix) == 0 &&
                   IsUuidName(name.substr(0, kUuidLength)) && fs::is_regular_file(status)) {
            lockFiles.push_back(name.substr(0, kUuidLength));
        }
    }
    std::size_t removed = 0;
    for (const std::string& name : folders) {
        if (RemoveIfStale(root / name)) ++removed;
    }
    // Lock files whose folder is gone (or was never made).
    for (const std::string& name : lockFiles) {
        const fs::file_status status = fs::symlink_status(root / name, ec);
        if (status.type() == fs::file_not_found) RemoveIfStale(root / name);
    }
    return removed;
}

void RemoveUnpackFoldersInUse() {
    std::lock_guard<std::mutex> guard(foldersInUseLock);
    for (const std::string& folder : foldersInUse) {
        boost::system::error_code ec;
        boost::filesystem::remove_all(folder, ec);
        boost::filesystem::remove(LockFileOf(folder), ec);
    }
}

}  // namespace orvane
