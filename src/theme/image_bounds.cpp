#include "theme/image_bounds.h"

#include <algorithm>
#include <cstring>

namespace theme {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, chunk length, "IHDR", then width and height as big-endian 32-bit numbers.
constexpr std::size_t kPngWidthAt = 16;
constexpr std::size_t kPngHeaderLength = 24;
// "GIF87a" or "GIF89a", then the logical screen's width and height as little-endian 16-bit numbers.
constexpr std::size_t kGifWidthAt = 6;
constexpr std::size_t kGifHeaderLength = 10;

unsigned long BigEndian32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

// The size of the first image descriptor of GIF data; false when the data ends
// or turns out malformed before one.
bool FirstGifFrameSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    std::size_t at = kGifHeaderLength + 3;  // past the logical screen descriptor
    if (length < at) return false;
    const unsigned char flags = data[kGifHeaderLength];
    if (flags & 0x80) at += 3u * (2u << (flags & 0x07));  // the global colour table
    while (at < length) {
        const unsigned char introducer = data[at];
        if (introducer == 0x2C) {  // an image descriptor: left, top, width, height
            if (length < at + 9) return false;
            width = data[at + 5] | (data[at + 6] << 8);
            height = data[at + 7] | (data[at + 8] << 8);
            return true;
        }
        if (introducer != 0x21) return false;  // the trailer, or no GIF block
        at += 2;                               // introducer and label, then sub-blocks up to an empty one
        while (at < length && data[at] != 0) at += 1u + data[at];
        at += 1;
    }
    return false;
}

}  // namespace

bool AnnouncedImageSize(const unsigned char* data, std::size_t length, wxBitmapType type, int& width, int& height) {
    if (!data) return false;
    if (type == wxBITMAP_TYPE_PNG) {
        if (length < kPngHeaderLength || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0 ||
            std::memcmp(data + 12, "IHDR", 4) != 0) {
            return false;
        }
        const unsigned long w = BigEndian32(data + kPngWidthAt);
        const unsigned long h = BigEndian32(data + kPngWidthAt + 4);
        // PNG sizes are below 2^31; anything larger is no PNG.
        if (w > 0x7FFFFFFFUL || h > 0x7FFFFFFFUL) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (type == wxBITMAP_TYPE_GIF) {
        if (length < kGifHeaderLength || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) {
            return false;
        }
        width = data[kGifWidthAt] | (data[kGifWidthAt + 1] << 8);
        height = data[kGifWidthAt + 2] | (data[kGifWidthAt + 3] << 8);
        // The decoder lets the first frame enlarge the logical screen (later
        // frames must fit in it), so that frame's size counts as well.
        int frameWidth = 0;
        int frameHeight = 0;
        if (FirstGifFrameSize(data, length, frameWidth, frameHeight)) {
            width = std::max(width, frameWidth);
            height = std::max(height, frameHeight);
        }
        return true;
    }
    return false;
}

bool AcceptableImageData(const unsigned char* data, std::size_t length, wxBitmapType type) {
    int width = 0;
    int height = 0;
    return AnnouncedImageSize(data, length, type, width, height) && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace theme
