/*
 * Holds a processing-library bitmap handle together with a pointer to its pixel rows. The rows are
 * either the library's own block, read from the bitmap's description, or a new[] block that the
 * holder owns and frees. Attach and Release delete the held handle with DeleteObject. The two
 * conversions read bottom-up rows top first through PixelAddress: 8-bit pixels become grey, and
 * 24- or 32-bit pixels are read as blue, green, red.
 */
#include "proc2d/bitmap_bits.h"

#include <cstdint>

#include <wx/rawbmp.h>

namespace proc2d {

BitmapBits::~BitmapBits() { Release(); }

// The new handle is held before its description is read, so it is deleted later even when Attach
// fails.
bool BitmapBits::Attach(BitmapHandle bitmap) {
    // A block that is not the library's is left alone: nothing else could free it.
    if (bitmap_ != nullptr) static_cast<void>(DeleteObject(bitmap_));
    bitmap_ = bitmap;
    BitmapDescription description{};
    if (GetObject(bitmap, static_cast<int>(sizeof(description)), &description) == 0) {
        // Bits that belonged to the bitmap just deleted must not be read.
        if (!ownsBits_) {
            bits_ = nullptr;
            width_ = height_ = bytesPerRow_ = bitsPerPixel_ = 0;
        }
        return false;
    }
    width_ = description.bmWidth;
    height_ = description.bmHeight;
    bytesPerRow_ = description.bmWidthBytes;
    bitsPerPixel_ = description.bmBitsPixel;
    // Any owned block is freed before the pointer is moved to the library's bits, which are then
    // marked as not owned.
    FreeBits();
    bits_ = static_cast<unsigned char*>(description.bmBits);
    ownsBits_ = false;
    return true;
}

void BitmapBits::Release() {
    FreeBits();
    // A block that is not the library's is left alone: nothing else could free it.
    if (bitmap_ != nullptr) static_cast<void>(DeleteObject(bitmap_));
    bitmap_ = nullptr;
    bits_ = nullptr;
}

void BitmapBits::SetBits(unsigned char* bits, bool owns) {
    FreeBits();
    bits_ = bits;
    ownsBits_ = owns;
}

void BitmapBits::FreeBits() {
    if (ownsBits_) {
        delete[] bits_;
        bits_ = nullptr;
        ownsBits_ = false;
    }
}

// Row y from the top is memory row height − y − 1. With height 10, y = 0 is row 9. For 24-bit
// pixels, x = 3 lies 9 bytes into the row. The arithmetic is done in ptrdiff_t so that row offsets
// are not computed in int.
unsigned char* BitmapBits::PixelAddress(int x, int y) const {
    return bits_ + static_cast<std::ptrdiff_t>(height_ - y - 1) * bytesPerRow_ +
           static_cast<std::ptrdiff_t>(x) * (bitsPerPixel_ / 8);
}

unsigned char* BitmapBits::TopRowAddress() const {
    return bits_ + static_cast<std::ptrdiff_t>(height_ - 1) * bytesPerRow_;
}

bool BitmapBits::IsReadable() const {
    // The 64-bit product keeps a huge width times the pixel size from wrapping below the row
    // length.
    if (bits_ == nullptr || width_ < 1 || height_ < 1 || bitsPerPixel_ < 8 || bitsPerPixel_ % 8 != 0) return false;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width_) * (bitsPerPixel_ / 8);
    return bytesPerRow_ >= rowBytes;
}

bool BitmapToImage(const BitmapBits& bits, wxImage& image) {
    const int depth = bits.GetBitsPerPixel();
    // Depths other than 8, 24 and 32 bits, for example 16, are refused.
    if (!bits.IsReadable() || (depth != 8 && depth != 24 && depth != 32)) {
        image.Destroy();
        return false;
    }
    const int width = bits.GetWidth();
    const int height = bits.GetHeight();
    // The image is not cleared on creation, because every byte is written below.
    if (!image.Create(width, height, false)) {
        image.Destroy();
        return false;
    }
    unsigned char* out = image.GetData();
    const int step = depth / 8;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = bits.PixelAddress(0, y);
        // 8-bit values are used directly as grey levels; no palette is consulted.
        if (step == 1) {
            for (int x = 0; x < width; ++x) {
                const unsigned char v = in[x];
                *out++ = v;
                *out++ = v;
                *out++ = v;
            }
        } else {
            // With step 4, the fourth byte of each pixel is skipped.
            for (int x = 0; x < width; ++x, in += step) {
                *out++ = in[2];
                *out++ = in[1];
                *out++ = in[0];
            }
        }
    }
    return true;
}

bool BitmapToDisplayBitmap(const BitmapBits& bits, wxBitmap& bitmap) {
    // The bitmap is reset first, so every failure path leaves an invalid bitmap.
    bitmap = wxBitmap();
    const int depth = bits.GetBitsPerPixel();
    if (!bits.IsReadable() || (depth != 8 && depth != 24 && depth != 32)) return false;
    const int width = bits.GetWidth();
    const int height = bits.GetHeight();
    wxBitmap out(width, height, 24);
    if (!out.IsOk()) return false;
    {
        wxNativePixelData data(out);
        if (!data) return false;
        using Format = wxNativePixelFormat;
        // The channel offsets and pixel size come from the native format, so any native channel
        // order is written correctly.
        constexpr int kOutStep = Format::SizePixel;
        const int step = depth / 8;
        wxNativePixelData::Iterator rowStart(data);
        for (int y = 0; y < height; ++y) {
            unsigned char* out = rowStart.m_ptr;
            const unsigned char* in = bits.PixelAddress(0, y);
            if (step == 1) {
                for (int x = 0; x < width; ++x, out += kOutStep) {
                    const unsigned char v = in[x];
                    out[Format::RED] = v;
                    out[Format::GREEN] = v;
                    out[Format::BLUE] = v;
                }
            } else {
                for (int x = 0; x < width; ++x, in += step, out += kOutStep) {
                    out[Format::RED] = in[2];
                    out[Format::GREEN] = in[1];
                    out[Format::BLUE] = in[0];
                }
            }
            // Steps by the native row stride, which may include padding beyond width × pixel size.
            rowStart.OffsetY(data, 1);
        }
    }
    bitmap = out;
    return true;
}

}  // namespace proc2d
