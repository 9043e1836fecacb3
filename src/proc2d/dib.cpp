/*
 * Builds zero-filled bitmaps, copies pixel rectangles through nearest-neighbour index tables, and
 * draws the relief picture. CreateDib allocates the record and its pixels, which FreeDib releases
 * together. DibStride recomputes the padded row length that the resampler and the relief drawing
 * use to address rows. ResampleDib fills a column table and a row table with MakeShrinkTable or
 * MakeStretchTable, then copies one pixel per table pair. MakeReliefDib resamples an 8-bit source
 * into a padded buffer, box-smooths it into a second buffer, and projects the smoothed heights
 * onto a third bitmap that it returns.
 */
#include "proc2d/dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace proc2d {

// Rounds up to the next multiple of 4: 5 gives 8, and 8 stays 8.
int AlignTo4(int n) { return (n + 3) & ~3; }

double MaxOf(double a, double b) { return a > b ? a : b; }

Dib* CreateDib(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24) return nullptr;
    if (width < 1 || height < 1) return nullptr;
    // The row length is computed in 64 bits so a huge width cannot overflow before the size check;
    // width 5 at 8 bits gives 8 bytes, width 3 at 24 bits gives 12.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * (bitsPerPixel / 8) + 3) & ~std::int64_t{3};
    const std::int64_t imageSize = stride * height;
    // The header records the size in 32 bits.
    if (imageSize <= 0 || imageSize > 0x7fffffff - 1078) return nullptr;
    Dib* dib = new (std::nothrow) Dib;
    if (dib == nullptr) return nullptr;
    // The trailing () value-initialises, so every pixel starts at 0; MakeReliefDib relies on this
    // for the border rows and columns it never writes.
    dib->pixels = new (std::nothrow) unsigned char[static_cast<std::size_t>(imageSize)]();
    if (dib->pixels == nullptr) {
        delete dib;
        return nullptr;
    }
    dib->width = width;
    dib->height = height;
    dib->bitsPerPixel = static_cast<std::uint16_t>(bitsPerPixel);
    dib->imageSize = static_cast<std::uint32_t>(imageSize);
    // 8-bit pictures are described with a 256-entry palette that this record does not hold.
    dib->pixelOffset = bitsPerPixel == 8 ? 14 + 40 + 1024 : 14 + 40;
    // This sum cannot wrap, because imageSize was held to at most 0x7fffffff minus 1078, the
    // larger of the two offsets (14 + 40 + 1024 palette bytes).
    dib->fileSize = dib->pixelOffset + dib->imageSize;
    return dib;
}

// Null is ignored; pixels and record are released with delete[] and delete, so the Dib must come
// from CreateDib.
void FreeDib(Dib* dib) {
    if (dib == nullptr) return;
    delete[] dib->pixels;
    delete dib;
}

int DibStride(const Dib* dib) { return (dib->width * (dib->bitsPerPixel / 8) + 3) & ~3; }

// Bresenham walk: error starts at 2a - b, and each step either advances the source index (error +=
// 2(a - b)) or not (error += 2a). Source 2 over 4 entries gives a = 1, b = 3, error -1, 1, -3, -1,
// so the table is 0, 0, 1, 1; equal sizes give the identity table.
void MakeStretchTable(int* out, int sourceSize, int destinationSize) {
    if (destinationSize < 1) return;
    const int a = sourceSize - 1;
    const int b = destinationSize - 1;
    int error = 2 * a - b;
    int index = 0;
    out[0] = 0;
    for (int k = 1; k < destinationSize; ++k) {
        if (error >= 0) {
            ++index;
            error += 2 * (a - b);
        } else {
            error += 2 * a;
        }
        // The cap keeps every index inside the source, and at 0 when the source size is 0 or less.
        out[k] = std::min(index, std::max(sourceSize - 1, 0));
    }
}

// Each time the error is non-negative, the current source position becomes the next entry. 4
// positions into 2 entries gives a = 1, b = 3, error -1 then 1, so position 2 is taken and the
// table is 0, 2.
void MakeShrinkTable(int* out, int destinationSize, int sourceSize) {
    if (destinationSize < 1) return;
    const int a = destinationSize - 1;
    const int b = sourceSize - 1;
    int error = 2 * a - b;
    int next = 1;
    out[0] = 0;
    for (int position = 1; position < sourceSize && next < destinationSize; ++position) {
        if (error >= 0) {
            out[next++] = position;
            error += 2 * (a - b);
        } else {
            error += 2 * a;
        }
    }
    // A table the walk did not fill (never for a < b) repeats its last entry.
    for (; next < destinationSize; ++next) out[next] = out[next - 1];
}

bool ResampleDib(unsigned char* destination, int destinationStride, int destinationX, int destinationY,
                 int destinationWidth, int destinationHeight, const unsigned char* source, int sourceStride,
                 int sourceX, int sourceY, int sourceWidth, int sourceHeight, int bitsPerPixel, int flags) {
    // Pixels are copied as bitsPerPixel / 8 whole bytes. Neither rectangle is checked against its
    // buffer, so callers must keep both inside.
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24) return false;
    if (destination == nullptr || source == nullptr) return false;
    if (destinationWidth < 1 || destinationHeight < 1 || sourceWidth < 1 || sourceHeight < 1) return false;
    const int bytes = bitsPerPixel / 8;

    // Same size without mirroring is a plain row-by-row copy that needs no index tables.
    if (destinationWidth == sourceWidth && destinationHeight == sourceHeight && flags == 0) {
        for (int i = 0; i < destinationHeight; ++i) {
            std::memcpy(destination + static_cast<std::ptrdiff_t>(destinationY + i) * destinationStride +
                            static_cast<std::ptrdiff_t>(destinationX) * bytes,
                        source + static_cast<std::ptrdiff_t>(sourceY + i) * sourceStride +
                            static_cast<std::ptrdiff_t>(sourceX) * bytes,
                        static_cast<std::size_t>(destinationWidth) * bytes);
        }
        return true;
    }

    std::vector<int> columns;
    std::vector<int> rows;
    // vector::resize reports allocation failure by throwing, which becomes a false result here.
    try {
        columns.resize(static_cast<std::size_t>(destinationWidth));
        rows.resize(static_cast<std::size_t>(destinationHeight));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An equal size takes the stretch table, which is then the identity, so mirroring alone still
    // copies every pixel once.
    if (destinationWidth < sourceWidth) {
        MakeShrinkTable(columns.data(), destinationWidth, sourceWidth);
    } else {
        MakeStretchTable(columns.data(), sourceWidth, destinationWidth);
    }
    if (destinationHeight < sourceHeight) {
        MakeShrinkTable(rows.data(), destinationHeight, sourceHeight);
    } else {
        MakeStretchTable(rows.data(), sourceHeight, destinationHeight);
    }

    for (int i = 0; i < destinationHeight; ++i) {
        // Mirroring rows writes destination row i at the opposite end of the rectangle while
        // reading the same source row.
        const int targetRow =
            (flags & kResampleMirrorRows) ? destinationY + destinationHeight - 1 - i : destinationY + i;
        unsigned char* out = destination + static_cast<std::ptrdiff_t>(targetRow) * destinationStride +
                             static_cast<std::ptrdiff_t>(destinationX) * bytes;
        const unsigned char* in = source + static_cast<std::ptrdiff_t>(sourceY + rows[i]) * sourceStride;
        for (int j = 0; j < destinationWidth; ++j) {
            const int targetColumn = (flags & kResampleMirrorColumns) ? destinationWidth - 1 - j : j;
            std::memcpy(out + static_cast<std::ptrdiff_t>(targetColumn) * bytes,
                        in + static_cast<std::ptrdiff_t>(sourceX + columns[j]) * bytes,
                        static_cast<std::size_t>(bytes));
        }
    }
    return true;
}

namespace {

// Byte-per-pixel access to an 8-bit Dib: At does no bounds check, while Span clips.
class ReliefCanvas {
public:
    explicit ReliefCanvas(Dib* dib) : dib_(dib), stride_(DibStride(dib)) {}
    unsigned char& At(int x, int y) { return dib_->pixels[static_cast<std::ptrdiff_t>(y) * stride_ + x]; }
    // Fills columns first..last of a row, leaving out what lies off the picture.
    void Span(int row, int first, int last, int minimumColumn) {
        // Off-picture rows are dropped; minimumColumn 1 keeps column 0 unpainted, 0 does not.
        if (row < 0 || row >= dib_->height) return;
        first = std::max(first, minimumColumn);
        last = std::min(last, dib_->width - 1);
        for (int column = first; column <= last; ++column) At(column, row) = 255;
    }

private:
    Dib* dib_;
    int stride_;
};

}  // namespace

Dib* MakeReliefDib(const Dib* source, int targetWidth, int targetHeight) {
    if (source == nullptr || source->pixels == nullptr || source->bitsPerPixel != 8) return nullptr;
    if (targetWidth < 1 || targetHeight < 1) return nullptr;
    const int W = source->width;
    const int H = source->height;
    // d is the larger of the two factors that fit W + H, the extent of the oblique view, into each
    // target side. A 400 by 400 source for a 200 by 200 target gives d = 4 and n = m = 100.
    float d = std::max(static_cast<float>(W + H) / static_cast<float>(targetWidth),
                       static_cast<float>(W + H) / static_cast<float>(targetHeight));
    if (d < 1.0f) d = 1.0f;
    const int n = static_cast<int>(static_cast<float>(W) / d);
    const int m = static_cast<int>(static_cast<float>(H) / d);
    if (n < 4 || m < 4) return nullptr;

    // a holds the n by m copy at offset (1, 1), leaving row 0 and column 0 at zero. With n = m =
    // 100, wi = hi = h0 = 97, k0 = e = 48, and c is 219 by 173.
    Dib* a = CreateDib(n + 1, m + 1, 8);
    Dib* b = CreateDib(n - 1, m - 1, 8);
    const int wi = n - 3;
    const int hi = m - 3;
    const int h0 = (wi + hi) / 2;
    const int k0 = wi / 2;
    const int e = hi / 2;
    Dib* c = CreateDib(wi + hi + 25, h0 + 76, 8);
    // Any failure releases all three buffers; FreeDib ignores the null ones.
    if (a == nullptr || b == nullptr || c == nullptr ||
        !ResampleDib(a->pixels, DibStride(a), 1, 1, n, m, source->pixels, DibStride(source), 0, 0, W, H, 8, 0)) {
        FreeDib(a);
        FreeDib(b);
        FreeDib(c);
        return nullptr;
    }

    ReliefCanvas smooth(b);
    ReliefCanvas reduced(a);
    // The mean stored at (x, y) covers a's pixels x..x+2 and y..y+2, centred on reduced pixel (x,
    // y); row 0 and column 0 of b stay zero.
    for (int y = 1; y <= m - 3; ++y) {
        for (int x = 1; x <= n - 3; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) sum += reduced.At(x + dx, y + dy);
            }
            smooth.At(x, y) = static_cast<unsigned char>(sum / 9);
        }
    }

    // The white base frame.
    ReliefCanvas picture(c);
    // Most spans are 12 columns wide, and the edges shift two columns per row, the slope at which
    // a step in x or y moves the projection.
    for (int r = 0; r <= k0; ++r) picture.Span(r, hi + 12 + 2 * r, hi + 23 + 2 * r, 0);
    for (int r = 0; r <= e; ++r) picture.Span(r, hi + 1 - 2 * r, hi + 12 - 2 * r, 1);
    for (int r = e; r <= h0; ++r) picture.Span(r, 2 * r - hi, 2 * r - hi + 11, 1);
    for (int t = 0; t <= 5; ++t) picture.Span(h0 + t, 2 * h0 - hi + 2 * t, 2 * h0 - hi + 12, 0);
    for (int r = k0; r <= h0; ++r) picture.Span(r, hi + 2 * wi + 13 - 2 * r, hi + 2 * wi + 24 - 2 * r, 0);
    for (int t = 0; t <= 5; ++t) {
        picture.Span(h0 + t, hi + 2 * (wi - h0) + 13, hi + 2 * (wi - h0) + 24 - 2 * t, 0);
    }
    for (int r = h0 + 1; r <= h0 + 6; ++r) picture.Span(r, wi + 12, wi + 13, 0);

    // The heights, front to back, with the smoothed copy as the horizon buffer.
    for (int y = 1; y <= hi; ++y) {
        for (int x = 1; x <= wi; ++x) {
            // Heights are rounded down to multiples of 4, because each picture row stands for 4
            // grey levels.
            const int v = smooth.At(x, y) & ~3;
            // (x - 1, y - 1) projects to the same picture column one row earlier, so its stored
            // value is the horizon this point must rise above.
            const int f = smooth.At(x - 1, y - 1) & ~3;
            if (v < f) {
                // This point's base lies one picture row further, so storing f - 4 keeps the
                // horizon at the same picture row for the next point on the diagonal.
                smooth.At(x, y) = static_cast<unsigned char>(f > 0 ? f - 4 : 0);
                continue;
            }
            for (int level = f; level <= v; level += 4) {
                // Levels reach at most 252, so rows stay at or below h0 + 63 and columns between
                // 13 and hi + wi + 11, inside c.
                picture.At(hi + 12 + x - y, (x + y) / 2 + level / 4) = static_cast<unsigned char>(level);
            }
            smooth.At(x, y) = static_cast<unsigned char>(v);
        }
    }

    // Only c is returned; the caller frees it with FreeDib.
    FreeDib(a);
    FreeDib(b);
    return c;
}

}  // namespace proc2d
