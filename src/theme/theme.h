#pragma once
// The process-wide store of the interface's images: read once at start-up
// from a tar archive whose members carry the names of the image table, kept
// decoded, and served by id. The busy animation is served as raw bytes, read
// afresh from the archive through the toolkit's virtual file system (which
// needs its archive handler, added at start-up).
//
// Used by the interface thread only; there is no lock.

#include <array>
#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <wx/image.h>
#include <wx/string.h>

#include "theme/image_raw_data.h"
#include "theme/image_table.h"

namespace theme {

class Theme {
public:
    // The singleton, made on first use and deleted at process exit.
    static Theme* Instance();

    // Keeps the path, writes the image table and, when a regular file exists at
    // the path, decodes the archive's members into their slots. A missing or
    // unreadable archive leaves the slots as they were; the answer is true in
    // every case.
    bool Load(const wxString& archivePath);

    // The image of the id; empty when the archive had none for it. An id
    // outside the table gives an empty image as well.
    const wxImage& GetImage(int id) const;

    // The bytes of the id's member, read now. Never null: on failure (no Load,
    // an id outside the table, no such member, a short read) the object is
    // empty and the failure is traced.
    boost::shared_ptr<ImageRawData> GetImageRawData(int id) const;

    const wxString& GetArchivePath() const { return archivePath_; }

    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

private:
    Theme() = default;
    void LoadArchive(const wxString& archivePath);

    wxString archivePath_;
    std::array<wxImage, kImageCount> images_;
};

// Reads the file at a virtual file system location ("<archive>#tar:<member>")
// into data and length. False when nothing can be opened, when the file has
// no stream, when its length is larger than the archive could hold or when
// fewer bytes arrive than the length announced. When the stream does not tell
// its length, nothing is read and the answer is true.
[[nodiscard]] bool ReadFileSystemFile(ImageRawData& data, std::uint32_t& length, const wxString& location);

}  // namespace theme
