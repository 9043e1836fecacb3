#pragma once
// Holding one bitmap of the processing library while it is read, and its
// conversion into a toolkit image.

#include <wx/bitmap.h>
#include <wx/image.h>

#include "proc2d/library_bitmap.h"

namespace proc2d {

// Holds one library bitmap (owned: deleted by Release and by the destructor)
// and its description. Rows are stored bottom-up: the last row in memory is
// the top row of the picture.
class BitmapBits {
public:
    BitmapBits() = default;
    ~BitmapBits();
    BitmapBits(const BitmapBits&) = delete;
    BitmapBits& operator=(const BitmapBits&) = delete;

    // Deletes the bitmap held so far, holds the new one and reads its
    // description. False (the rest unchanged) when the description cannot be read.
    [[nodiscard]] bool Attach(BitmapHandle bitmap);
    // Frees owned bits and deletes the held bitmap.
    void Release();

    // Bits owned by the holder are allocated with new[].
    void SetBits(unsigned char* bits, bool owns);
    void FreeBits();

    // The pixel at (x, y), y counted from the top.
    unsigned char* PixelAddress(int x, int y) const;
    unsigned char* TopRowAddress() const;

    unsigned char* GetBits() const { return bits_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBytesPerRow() const { return bytesPerRow_; }
    int GetBitsPerPixel() const { return bitsPerPixel_; }
    // Step from one picture row to the next one down.
    int GetRowStep() const { return -bytesPerRow_; }
    BitmapHandle GetBitmap() const { return bitmap_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }
    void SetBytesPerRow(int bytesPerRow) { bytesPerRow_ = bytesPerRow; }
    void SetBitsPerPixel(int bitsPerPixel) { bitsPerPixel_ = bitsPerPixel; }

    // Bits present, a positive size and rows long enough for the depth.
    bool IsReadable() const;

private:
    unsigned char* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bytesPerRow_ = 0;
    int bitsPerPixel_ = 0;
    BitmapHandle bitmap_ = nullptr;
    bool ownsBits_ = false;
};

// The plain conversion into a 24-bit toolkit image, top row first: 8-bit
// pixels as grey, 24/32-bit as blue, green, red (a fourth byte skipped).
// False, with an empty image, for any other depth or an unreadable holder.
[[nodiscard]] bool BitmapToImage(const BitmapBits& bits, wxImage& image);

// The same conversion straight into a 24-bit toolkit bitmap: the pixels that
// BitmapToImage followed by wxBitmap(image, 24) give, without the image in
// between (one full-size buffer written instead of two). Interface thread
// only, like every toolkit bitmap. False, with an invalid bitmap, where
// BitmapToImage fails or when the bitmap cannot be made.
[[nodiscard]] bool BitmapToDisplayBitmap(const BitmapBits& bits, wxBitmap& bitmap);

}  // namespace proc2d
