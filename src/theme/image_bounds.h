#pragma once
// Sizes that theme images may announce. The archive is a data file beside the
// program; a member whose header announces an image far larger than any
// interface picture is refused before the decoder allocates for it.

#include <cstddef>

#include <wx/bitmap.h>

namespace theme {

// The largest width or height a theme image may have.
inline constexpr int kMaxImageSide = 8192;

// The width and height the header of PNG or GIF data announces (for a GIF its
// logical screen); false when the bytes do not begin like data of the type.
[[nodiscard]] bool AnnouncedImageSize(const unsigned char* data, std::size_t length, wxBitmapType type, int& width,
                                      int& height);

// Whether data of the type may be decoded: its header is read and announces
// a size of at most kMaxImageSide each way.
bool AcceptableImageData(const unsigned char* data, std::size_t length, wxBitmapType type);

}  // namespace theme
