#pragma once
// Image packages: zip archives holding one image, a thumbnail
// ("thumbnail.png") and up to three XML side files ("general.xml",
// "annotation.xml", "processing.xml"), and the folder they are unpacked into.
//
// Every load unpacks into a fresh folder of its own below the package folder
// and removes it after reading (UnpackFolder), so that files of one package,
// or of an earlier one, never mix with another package's. Members are read
// through the toolkit's zip streams and written only below that folder: a
// member whose name is absolute, holds a ".." element, a drive prefix or a
// backslash, or would be written through a symbolic link (or is one) is not
// written, and the bytes and members unpacked are counted while inflating and
// limited. The toolkit drops a leading separator and rewrites a link's file
// type into a plain file's while reading, so both are taken from the
// archive's own central directory (utility::ZipDirectory).
//
// A side file larger than any real package holds is not unpacked (and not
// read): reading what a hostile package inflates to would cost the loader
// many times its size in memory.
//
// An unpack folder is held, while it exists, by a lock on a file beside it
// ("<folder name>.lock"), so that a folder left behind by a viewer that was
// killed can be told from one that a running viewer uses
// (RemoveStaleUnpackFolders). On a file system that takes no locks, folders
// are made unlocked and the start-up leaves them all: there it cannot tell a
// folder in use from a stale one.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/file_lock.h"

namespace orvane {

// The name of the package folder in the user's local application-data folder.
inline constexpr const char* kPackageFolderName = "Arvenna Brin Vale Software";

// The names of the package's side files (compared whole and with case).
inline constexpr const char* kPresentationStateFile = "general.xml";
inline constexpr const char* kAnnotationFile = "annotation.xml";
inline constexpr const char* kProcessingStateFile = "processing.xml";
inline constexpr const char* kThumbnailFile = "thumbnail.png";

// The package folder of that name beside the application's user-local data
// folder, created when missing; ends in a separator (empty when the local
// application-data folder cannot be had).
wxString GetPackageFolder(const wxString& name);

// The largest side files taken, in bytes; a larger one is skipped like an
// unreadable one. Real packages stay far below them: a presentation state or
// a processing state is a few kilobytes of parameters, a thumbnail a small
// picture, and an annotation document of hundreds of drawn shapes well under
// a megabyte (one at every limit its reader keeps, about a megabyte). Parsing
// an annotation document takes some twenty times its size.
inline constexpr std::uint64_t kMaxPresentationStateBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxAnnotationBytes = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kMaxProcessingStateBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxThumbnailBytes = std::uint64_t{16} << 20;

// The largest size taken for a side file of that name (compared whole and
// with case); 0 for any other name.
std::uint64_t GetSideFileLimit(const wxString& name);

// Limits of one unpacking.
struct UnzipLimits {
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;  // all members together
    std::size_t maxMembers = 4096;
};

// Asked before each record of the archive's directory, each member and each
// block of a member: true stops the extraction (with false), and the member
// being written is removed.
using UnzipStop = std::function<bool()>;

// Extracts the archive's members into the folder, in archive order; a later
// member of the same name replaces the earlier one. Names are read in the
// local code page, or byte for byte as Latin-1 when they do not decode so.
// The folders on a member's way are made when the archive has no entries for
// them. True when every member was written. A member whose name is not safe
// (see above), that is a symbolic link, or that is a side file larger than
// its limit (at the top level) is skipped and makes the answer false; so
// does an archive whose central directory cannot be read here (its members
// are still written, as the toolkit reads them). An archive that cannot be
// opened or read, a member that cannot be written, passing a limit and a stop
// end the extraction with false (a member cut short is removed). When
// `written` is given, it receives the names of the files written, in the
// order of their last writing.
[[nodiscard]] bool UnzipPackage(const wxString& archive, const wxString& folder,
                                std::vector<wxString>* written = nullptr, const UnzipLimits& limits = UnzipLimits(),
                                const UnzipStop& stop = UnzipStop());

// Whether a member name may be written below a folder: relative, in "/"
// form, without "." or ".." elements, backslashes, drive prefixes or control
// characters, at most 1024 characters long and 32 elements deep.
bool IsSafeMemberName(const wxString& name);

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

// A fresh folder of its own below a parent folder, named by a random UUID,
// held by the lock on "<name>.lock" beside it, and removed with everything
// in it (and its lock file) when the object goes.
class UnpackFolder {
public:
    // Takes the lock on a new lock file, then makes the folder (unlocked
    // when the file system takes no locks); Ok() tells whether that worked.
    explicit UnpackFolder(const wxString& parent);
    ~UnpackFolder();
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;

    bool Ok() const { return !path_.empty(); }
    // The folder, ending in a separator; empty when it could not be made.
    const wxString& GetPath() const { return path_; }

private:
    wxString path_;
    platform::FileLock lock_;
};

// Removes, below the parent, every unpack folder (a real folder whose name
// is a UUID as UnpackFolder makes them) whose lock can be taken, that is,
// that no running viewer holds, and every such lock file left without its
// folder (a lock that the file system cannot take keeps both). Nothing else
// is touched and no link is followed: a link of such a name, a file, or a
// folder of any other name stays. Answers the number of folders removed. For
// the start of the viewer.
std::size_t RemoveStaleUnpackFolders(const wxString& parent);

// Removes the folders (and lock files) of this process's unpack folders that
// still exist: for the end of the viewer, when a load that still runs would
// otherwise leave its folder behind. Their objects stay valid.
void RemoveUnpackFoldersInUse();

}  // namespace orvane
