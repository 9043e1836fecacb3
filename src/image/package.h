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
// limited. (The toolkit drops a leading separator while reading, so an
// absolute name arrives relative and can only land below the folder.)

#include <cstdint>
#include <vector>

#include <wx/string.h>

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

// Limits of one unpacking.
struct UnzipLimits {
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;  // all members together
    std::size_t maxMembers = 4096;
};

// Extracts the archive's members into the folder, in archive order; a later
// member of the same name replaces the earlier one. Names are read in the
// local code page, or byte for byte as Latin-1 when they do not decode so. True when every member
// was written. A member whose name is not safe (see above) is skipped and
// makes the answer false; an archive that cannot be opened or read, a member
// that cannot be written, and passing a limit stop the extraction with false
// (a member cut short by a limit is removed). When `written` is given, it
// receives the names of the files written, in the order of their last writing.
bool UnzipPackage(const wxString& archive, const wxString& folder, std::vector<wxString>* written = nullptr,
                  const UnzipLimits& limits = UnzipLimits());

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
bool ScanPackageFolder(const wxString& folder, PackageFiles& files, const std::vector<wxString>* order = nullptr);

// A fresh folder of its own below a parent folder, removed with everything in
// it when the object goes.
class UnpackFolder {
public:
    // Makes a new folder with a random name below the parent; Ok() tells
    // whether that worked.
    explicit UnpackFolder(const wxString& parent);
    ~UnpackFolder();
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;

    bool Ok() const { return !path_.empty(); }
    // The folder, ending in a separator; empty when it could not be made.
    const wxString& GetPath() const { return path_; }

private:
    wxString path_;
};

}  // namespace orvane
