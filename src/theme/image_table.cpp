/*
 * Fills the process-wide image table from the name list, with a GIF decoder for the two animation
 * ids and PNG for every other id. It also derives ASCII lookup keys from member names.
 */
#include "theme/image_table.h"

namespace theme {

std::vector<ImageInfo> imageTable;

namespace {

// The two animations; every other image is a PNG.
constexpr int kAnimationImageLoading = 3;
constexpr int kAnimationWaiting = 4;

wxBitmapType TypeOf(int id) {
    return id == kAnimationImageLoading || id == kAnimationWaiting ? wxBITMAP_TYPE_GIF : wxBITMAP_TYPE_PNG;
}

}  // namespace

void InitImageTable() {
    imageTable.resize(kImageCount);
    // Each entry's id equals its index, because SetImageInfo stores the id it is given.
    for (int id = 0; id < kImageCount; ++id) SetImageInfo(id, wxString::FromAscii(detail::kImageNames[id]), TypeOf(id));
}

void SetImageInfo(int id, const wxString& name, wxBitmapType type) {
    ImageInfo& info = imageTable[id];
    info.id = id;
    info.name = name;
    info.type = type;
}

std::string AsciiName(const wxString& name) {
    std::string ascii;
    ascii.reserve(name.length());
    // Each character maps to one byte, so "ü.png" gives "_.png".
    for (wxUniChar c : name) ascii.push_back(c.GetValue() > 127 ? '_' : static_cast<char>(c.GetValue()));
    return ascii;
}

std::string ImageKey(const wxString& name) {
    std::string key = AsciiName(name);
    // Only the last dot counts: "a.b.png" gives "a.b".
    std::string::size_type dot = key.rfind('.');
    if (dot != std::string::npos) key.erase(dot);
    return key;
}

}  // namespace theme
