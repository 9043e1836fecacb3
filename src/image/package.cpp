#include "image/package.h"

#include <memory>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "utility/files.h"
#include "utility/user_folders.h"
#include "utility/zip_names.h"

namespace orvane {

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;
constexpr std::size_t kCopyChunk = 64 * 1024;
// Longer or deeper member names are refused: none of ours comes near them, and
// every element of a name costs a test while unpacking.
constexpr std::size_t kMaxMemberNameLength = 1024;
constexpr std::size_t kMaxMemberDepth = 32;
// Attempts at a fresh unpack folder before giving up.
constexpr int kUnpackFolderAttempts = 16;

// Unix file types in the high half of a zip entry's external attributes.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSymbolicLink = 0120000;

bool IsSymbolicLinkMember(const wxZipEntry& entry) {
    return entry.IsMadeByUnix() && ((entry.GetExternalAttributes() >> 16) & kUnixTypeMask) == kUnixSymbolicLink;
}

// No element of the folders between the base and the member may be a link.
bool CrossesSymbolicLink(const wxString& base, const wxArrayString& elements, std::size_t count) {
    wxString path = base;
    for (std::size_t i = 0; i < count; ++i) {
        path = utility::JoinPath(path, elements[i]);
        if (platform::IsSymbolicLink(path)) return true;
    }
    return false;
}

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
    Extractor(const wxString& folder, std::vector<wxString>* written, const UnzipLimits& limits)
        : folder_(folder), written_(written), limits_(limits) {}

    // False ends the extraction.
    bool Member(wxZipInputStream& zip, const wxZipEntry& entry) {
        if (++members_ > limits_.maxMembers) return false;
        const wxString name = entry.GetName(wxPATH_UNIX);
        const wxString raw = entry.GetInternalName();
        if (!IsSafeMemberName(name) || !IsSafeMemberName(raw) || IsSymbolicLinkMember(entry)) {
            complete_ = false;  // not written; the others still are
            return true;
        }
        const wxArrayString elements = wxStringTokenize(name, "/", wxTOKEN_STRTOK);
        if (elements.empty()) {
            complete_ = false;
            return true;
        }
        if (entry.IsDir()) {
            if (!MakeFolderBelow(folder_, elements, elements.size())) complete_ = false;
            return true;
        }
        const wxString path = utility::JoinPath(folder_, name);
        if (CrossesSymbolicLink(folder_, elements, elements.size() - 1) || platform::IsSymbolicLink(path)) {
            complete_ = false;
            return true;
        }
        return CopyFile(zip, entry, path, name);
    }

    bool Complete() const { return complete_; }
    void Incomplete() { complete_ = false; }

private:
    bool CopyFile(wxZipInputStream& zip, const wxZipEntry& entry, const wxString& path, const wxString& name) {
        if (!zip.OpenEntry(const_cast<wxZipEntry&>(entry)) || !zip.IsOk()) return Fail();
        platform::FileWriter out;
        if (!out.Open(path)) return Fail();
        std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
        for (;;) {
            zip.Read(buffer.get(), kCopyChunk);
            const std::size_t got = zip.LastRead();
            if (got > 0) {
                total_ += got;
                if (total_ > limits_.maxTotalBytes || !out.Write(buffer.get(), got)) {
                    out.Close();
                    wxRemoveFile(path);
                    return Fail();
                }
            }
            if (zip.Eof()) break;
            if (!zip.IsOk() || got == 0) {
                out.Close();
                wxRemoveFile(path);
                return Fail();
            }
        }
        if (!out.Close()) return Fail();
        if (written_ != nullptr) {
            written_->erase(std::remove(written_->begin(), written_->end(), name), written_->end());
            written_->push_back(name);
        }
        return true;
    }

    bool Fail() {
        complete_ = false;
        return false;
    }

    wxString folder_;
    std::vector<wxString>* written_;
    UnzipLimits limits_;
    std::size_t members_ = 0;
    std::uint64_t total_ = 0;
    bool complete_ = true;
};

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

bool UnzipPackage(const wxString& archive, const wxString& folder, std::vector<wxString>* written,
                  const UnzipLimits& limits) {
    wxLogNull quiet;  // failures are answered, not logged
    if (archive.empty() || folder.empty() || !wxFileName::FileExists(archive)) return false;
    wxFFileInputStream file(archive);
    if (!file.IsOk()) return false;
    // Names in the local code page; one that does not decode so is read as Latin-1.
    utility::ZipNameConverter names(wxConvLocal);
    wxZipInputStream zip(file, names);
    if (!zip.IsOk()) return false;

    Extractor extractor(folder, written, limits);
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
        boost::system::error_code ec;
        // Only a folder this call created is ours.
        if (boost::filesystem::create_directory(platform::ToNativePath(candidate), ec) && !ec) {
            path_ = utility::EnsureTrailingSeparator(candidate);
            return;
        }
    }
}

UnpackFolder::~UnpackFolder() {
    if (path_.empty()) return;
    boost::system::error_code ec;
    // remove_all does not follow links: a link inside is removed, not its target.
    boost::filesystem::remove_all(platform::ToNativePath(utility::StripTrailingSeparator(path_)), ec);
}

}  // namespace orvane
