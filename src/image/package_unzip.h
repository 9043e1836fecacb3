#pragma once
// Unpacking an image package (package_files.h) into a folder.
//
// Members are read through the toolkit's zip streams and written only below
// the folder they are unpacked into, opened once when the unpacking begins:
// every folder and file is made (and a member cut short removed) relative to
// the folder that holds it, each level opened without following a link, so
// a link swapped in meanwhile above or below is never written through. A
// member whose name is absolute, holds a ".." element, a drive prefix or a
// backslash, or would be written through a symbolic link (or is one) is not
// written, and the bytes and members
// unpacked are counted while inflating and limited. The toolkit drops a
// leading separator and rewrites a link's file type into a plain file's while
// reading, so both are taken from the archive's own central directory
// (utility::ZipDirectory). A side file larger than its limit is not unpacked.
//
// Threads: unpacking runs on the loader thread, in a document's Load; loads
// of several documents may unpack at once, each into its own folder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/folder_handle.h"

namespace orvane {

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
// end the extraction with false (a member cut short is removed); so does the
// program's end once it has removed what loads unpacked (platform/
// end_removals.h): nothing more is made after that. When
// `written` is given, it receives the names of the files written, in the
// order of their last writing.
[[nodiscard]] bool UnzipPackage(const wxString& archive, const wxString& folder,
                                std::vector<wxString>* written = nullptr, const UnzipLimits& limits = UnzipLimits(),
                                const UnzipStop& stop = UnzipStop());
// The same into a folder held open (an unpack folder's, UnpackFolder::Open):
// the members go into it, whatever any path leads to meanwhile.
[[nodiscard]] bool UnzipPackage(const wxString& archive, const platform::FolderHandle& folder,
                                std::vector<wxString>* written = nullptr, const UnzipLimits& limits = UnzipLimits(),
                                const UnzipStop& stop = UnzipStop());

// Whether a member name may be written below a folder: relative, in "/"
// form, without "." or ".." elements, backslashes, drive prefixes or control
// characters, at most 1024 characters long and 32 elements deep.
bool IsSafeMemberName(const wxString& name);

}  // namespace orvane
