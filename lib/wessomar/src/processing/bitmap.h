// The bitmap blocks the library hands out: one allocation holding the
// describing header and the pixels, rows bottom-up and 4-byte aligned, row
// padding zeroed, released through the block's own release function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wessomar/wessomar.h"

namespace wessomar {

// A new block of width x height pixels at 8 (grey) or 24 (B, G, R) bits per
// pixel with the padding bytes of every row zeroed and the pixels themselves
// left for the caller to fill. Null for sizes below 1, other depths, or when
// the memory cannot be had.
WsmBitmapBlock* AllocateBitmap(int width, int height, int bitsPerPixel);

// Bytes per row of a bitmap of that width and depth (a multiple of 4).
std::size_t BitmapStride(int width, int bitsPerPixel);

// The first byte of picture row y, counted from the top (the last row in memory
// is the top row).
inline std::uint8_t* PictureRow(WsmBitmapBlock* block, int y) {
    return static_cast<std::uint8_t*>(block->info.bmBits) +
           static_cast<std::size_t>(block->info.bmHeight - 1 - y) * static_cast<std::size_t>(block->info.bmWidthBytes);
}

// Releases a block made by AllocateBitmap (what the block's release function does).
void ReleaseBitmap(WsmBitmapBlock* block);

// How many blocks are handed out and not yet released.
long LiveBitmapCount();

}  // namespace wessomar
