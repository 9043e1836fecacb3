#pragma once
// A small in-memory device-independent bitmap with nearest-neighbour
// resampling, and the relief picture drawn from an 8-bit grey image: the grey
// levels of a reduced, smoothed copy shown as heights in an oblique view on a
// white base frame.

#include <cstdint>

namespace proc2d {

struct Dib {
    std::uint16_t fileType = 19778;  // "BM"
    std::uint32_t fileSize = 0;      // pixel offset + image size
    std::uint32_t reserved = 0;
    std::uint32_t pixelOffset = 0;  // 1078 for 8 bits per pixel, 54 for 24
    // The information header.
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;  // stride x height
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
    // Rows in memory order, zeroed at creation (owned; freed by FreeDib).
    unsigned char* pixels = nullptr;
};

// 8 or 24 bits per pixel only; null for an empty size or when memory is short.
Dib* CreateDib(int width, int height, int bitsPerPixel);
void FreeDib(Dib* dib);
// Bytes per row, a multiple of 4.
int DibStride(const Dib* dib);

// Copies a source rectangle into a destination rectangle, nearest neighbour.
// Flag 1 mirrors the rows, flag 2 the columns. 8, 16 and 24 bits per pixel;
// false for other depths, for empty rectangles and when memory is short.
inline constexpr int kResampleMirrorRows = 1;
inline constexpr int kResampleMirrorColumns = 2;
[[nodiscard]] bool ResampleDib(unsigned char* destination, int destinationStride, int destinationX, int destinationY,
                               int destinationWidth, int destinationHeight, const unsigned char* source,
                               int sourceStride, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                               int bitsPerPixel, int flags);

// Nearest-neighbour index tables (Bresenham): stretching a source of size a
// over b entries (a <= b), and shrinking b source positions into a entries (a < b).
void MakeStretchTable(int* out, int sourceSize, int destinationSize);
void MakeShrinkTable(int* out, int destinationSize, int sourceSize);

// The relief picture of an 8-bit source for a target size; null when the
// reduced image would be smaller than 4 in either direction.
Dib* MakeReliefDib(const Dib* source, int targetWidth, int targetHeight);

// (n + 3) rounded down to a multiple of 4.
int AlignTo4(int n);
double MaxOf(double a, double b);

}  // namespace proc2d
