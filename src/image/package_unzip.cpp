#include "image/package_unzip.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "image/package_files.h"
#include "platform/end_removals.h"
#include "platform/folder_handle.h"
#include "platform/paths.h"
#include "platform/tree_removal.h"
#include "utility/files.h"
#include "utility/zip_directory.h"
#include "utility/zip_names.h"

namespace orvane {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// Longer or deeper member names are refused: none of ours comes near them, and
// every element of a name costs a test while unpacking.
constexpr std::size_t kMaxMemberNameLength = 1024;
constexpr std::size_t kMaxMemberDepth = 32;

// The elements of a member's name in native form.
std::vector<std::string> NativeElements(const wxArrayString& elements) {
    std::vector<std::string> native;
    native.reserve(elements.size());
    for (const wxString& element : elements) native.push_back(platform::ToNativePath(element));
    return native;
}

class Extractor {
public:
    Extractor(const platform::FolderHandle& folder, std::vector<wxString>* written, const UnzipLimits& limits,
              const UnzipStop& stop, const utility::ZipDirectory* directory)
        : folder_(folder), written_(written), limits_(limits), stop_(stop), directory_(directory) {
        if (directory_ == nullptr) complete_ = false;  // the members' types are not known
    }

    // False ends the extraction.
    bool Member(wxZipInputStream& zip, const wxZipEntry& entry) {
        if (Stopped() || ++members_ > limits_.maxMembers) return Fail();
        const wxString name = entry.GetName(wxPATH_UNIX);
        const wxString raw = entry.GetInternalName();
        if (!IsSafeMemberName(name) || !IsSafeMemberName(raw) || !AsRecorded(entry)) return Skip();
        const std::vector<std::string> elements = NativeElements(wxStringTokenize(name, "/", wxTOKEN_STRTOK));
        if (elements.empty()) return Skip();
        platform::FolderHandle below;
        if (entry.IsDir()) {
            if (!OpenFolderBelow(elements, elements.size(), below)) complete_ = false;
            return true;
        }
        // Many writers store no entries for folders: the member's folders are made on its way.
        if (!OpenFolderBelow(elements, elements.size() - 1, below)) return Skip();
        const platform::FolderHandle& in = elements.size() == 1 ? folder_ : below;
        const std::string& leaf = elements.back();
        platform::EntryKind kind = platform::EntryKind::Other;
        if (in.GetKind(leaf, kind) && kind == platform::EntryKind::Link) return Skip();
        // Side files count only at the top level, where the scan looks for them.
        const std::uint64_t sideLimit = elements.size() == 1 ? GetSideFileLimit(name) : 0;
        const wxFileOffset declared = entry.GetSize();
        if (sideLimit > 0 && declared != wxInvalidOffset && static_cast<std::uint64_t>(declared) > sideLimit) {
            return Skip();
        }
        return CopyFile(zip, entry, in, leaf, name, sideLimit);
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

    // Opens the folder that elements[0, count) name below the unpack folder,
    // each level relative to the one above and never through a link, making
    // each that is missing; false when one is a link or no folder, or cannot
    // be made. The unpack folder itself (count 0) is not opened again.
    bool OpenFolderBelow(const std::vector<std::string>& elements, std::size_t count, platform::FolderHandle& below) {
        platform::FolderHandle level;
        for (std::size_t i = 0; i < count; ++i) {
            const platform::FolderHandle& above = i == 0 ? folder_ : level;
            platform::FolderHandle next;
            if (!next.OpenBelow(above, elements[i])) {
                {
                    // Nothing more is made once the program's end has removed the unpack folders.
                    const platform::KeptPathCreation creating;
                    if (!creating.Allowed()) return false;
                    // Made here by this call or another meanwhile: opened below either way.
                    static_cast<void>(above.MakeFolder(elements[i]));
                }
                if (!next.OpenBelow(above, elements[i])) return false;
            }
            level = std::move(next);
        }
        below = std::move(level);
        return true;
    }

    // Copies the member's data; a side file that grows past its limit (its
    // declared size may lie) is removed and skipped, and the extraction goes on.
    bool CopyFile(wxZipInputStream& zip, const wxZipEntry& entry, const platform::FolderHandle& in,
                  const std::string& leaf, const wxString& name, std::uint64_t sideLimit) {
        if (!zip.OpenEntry(const_cast<wxZipEntry&>(entry)) || !zip.IsOk()) return Fail();
        platform::FileWriterIn out;
        {
            // As for folders: nothing more once the end has removed the unpack folders.
            const platform::KeptPathCreation creating;
            if (!creating.Allowed() || !out.Open(in, leaf)) return Fail();
        }
        Forget(name);  // until this member is written whole
        const auto drop = [&] {
            // The file goes next, however its closing went; from the folder that holds it.
            static_cast<void>(out.Close());
            static_cast<void>(platform::RemoveTreeAt(in.Descriptor(), leaf.c_str()));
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

    // The unpack folder, held open: every member is made and removed below it.
    const platform::FolderHandle& folder_;
    std::vector<wxString>* written_;
    UnzipLimits limits_;
    const UnzipStop& stop_;
    const utility::ZipDirectory* directory_;
    std::size_t members_ = 0;
    std::uint64_t total_ = 0;
    bool complete_ = true;
};

}  // namespace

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
                  const UnzipLimits& limits, const UnzipStop& stop) {
    // Opened once: whatever its path, or a path below it, leads to
    // meanwhile, the members go into this folder and no further.
    platform::FolderHandle unpacked;
    if (folder.empty() || !unpacked.Open(platform::ToNativePath(utility::StripTrailingSeparator(folder)))) return false;
    return UnzipPackage(archive, unpacked, written, limits, stop);
}

bool UnzipPackage(const wxString& archive, const platform::FolderHandle& unpacked, std::vector<wxString>* written,
                  const UnzipLimits& limits, const UnzipStop& stop) {
    wxLogNull quiet;  // failures are answered, not logged
    if (archive.empty() || !unpacked.IsOpen() || !wxFileName::FileExists(archive)) return false;
    wxFFileInputStream file(archive);
    if (!file.IsOk()) return false;
    // Names in the local code page; one that does not decode so is read as Latin-1.
    utility::ZipNameConverter names(wxConvLocal);
    wxZipInputStream zip(file, names);
    if (!zip.IsOk()) return false;

    utility::ZipDirectory directory;
    const bool recorded = directory.Read(archive, limits.maxMembers, stop);
    Extractor extractor(unpacked, written, limits, stop, recorded ? &directory : nullptr);
    for (;;) {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry) break;
        if (!extractor.Member(zip, *entry)) return false;
    }
    // The entries ended by an error rather than at the archive's end.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) extractor.Incomplete();
    return extractor.Complete();
}

}  // namespace orvane
