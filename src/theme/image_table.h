#pragma once
// The built-in table of the theme's images: for each id from 0 to
// kImageCount - 1 the name of the archive member that holds it and the image
// type its data is decoded with. The table is empty until InitImageTable.

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/string.h>

namespace theme {

inline constexpr int kImageCount = 1074;

// One entry of the table.
struct ImageInfo {
    int id = -1;    // equal to the entry's index
    wxString name;  // the member's file name with its extension, e.g. "about_logo.png"
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
};

// The process-wide table, indexed by id.
extern std::vector<ImageInfo> imageTable;

// Sizes the table for every id and writes each entry in id order. Writing it
// again gives the same entries.
void InitImageTable();

// Writes entry id (the table must already hold it).
void SetImageInfo(int id, const wxString& name, wxBitmapType type);

// The lookup key of a member or table name: the name in 7-bit ASCII, every
// character above 127 replaced by "_", cut before the last "." (the whole name
// when it has none). "about_logo.png" gives "about_logo"; case is kept.
std::string ImageKey(const wxString& name);

// The name as 7-bit ASCII with "_" for every character above 127, extension kept.
std::string AsciiName(const wxString& name);

namespace detail {
// The member names in id order; the table is written from them.
extern const char* const kImageNames[kImageCount];
}  // namespace detail

}  // namespace theme
