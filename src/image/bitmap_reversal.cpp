#include "image/bitmap_reversal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane {

namespace {

// A shown picture's pixel rows as they lie in memory: 32-bit words, each row
// aligned to a word.
constexpr std::ptrdiff_t kPixelBytes = 4;
struct Rows {
    unsigned char* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// Every pixel of row a goes to the mirrored place in row b and back: the two
// rows of a half turn in one pass (a == b turns one row round).
void ReverseWordsBetween(std::uint32_t* a, std::uint32_t* b, int count) {
    int i = 0;
    int j = count;
    if (a == b) {
#if defined(__SSE2__)
        // Four pixels from each end at a time, each group turned round.
        for (; j - i >= 8; i += 4, j -= 4) {
            const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_shuffle_epi32(back, 0x1B));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + j - 4), _mm_shuffle_epi32(front, 0x1B));
        }
#endif
        std::reverse(a + i, a + j);
        return;
    }
#if defined(__SSE2__)
    for (; j - i >= 4; i += 4) {
        const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + count - 4 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_shuffle_epi32(back, 0x1B));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + count - 4 - i), _mm_shuffle_epi32(front, 0x1B));
    }
#endif
    for (; i < count; ++i) std::swap(a[i], b[count - 1 - i]);
}

bool Reverse(const Rows& rows, bool reverseRows, bool reverseColumns) {
    if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * kPixelBytes;
    auto rowAt = [&](int y) {
        return rows.top + y * rows.stride;
    };
    auto wordsAt = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(rowAt(y));
    };
    if (!reverseRows) {
        if (reverseColumns) {
            for (int y = 0; y < rows.height; ++y) ReverseWordsBetween(wordsAt(y), wordsAt(y), rows.width);
        }
        return true;
    }
    for (int a = 0, b = rows.height - 1; a < b; ++a, --b) {
        if (reverseColumns) {
            ReverseWordsBetween(wordsAt(a), wordsAt(b), rows.width);
        } else {
            std::swap_ranges(rowAt(a), rowAt(a) + rowBytes, rowAt(b));
        }
    }
    // The middle row of an odd height stays where it is.
    if (reverseColumns && rows.height % 2 == 1) {
        ReverseWordsBetween(wordsAt(rows.height / 2), wordsAt(rows.height / 2), rows.width);
    }
    return true;
}

// Places every pixel of `from` in `to` as the geometry asks: mirrored first
// (x -> width-1-x), then turned clockwise by quarter turns; `to` has the
// turned size. Tile by tile, so that the rows
// written across stay in the cache.
void Place(const Rows& from, const Rows& to, bool mirror, int turns) {
    const int w = from.width;
    const int h = from.height;
    const std::ptrdiff_t b = kPixelBytes;
    const std::ptrdiff_t s = to.stride;
    // The mirrored column of x is m0 + sx * x.
    const std::ptrdiff_t m0 = mirror ? w - 1 : 0;
    const std::ptrdiff_t sx = mirror ? -1 : 1;
    std::ptrdiff_t origin = 0;
    std::ptrdiff_t stepX = 0;
    std::ptrdiff_t stepY = 0;
    switch (turns & 3) {
        case 0:  // (mx, y)
            origin = m0 * b;
            stepX = sx * b;
            stepY = s;
            break;
        case 1:  // (h-1-y, mx)
            origin = (h - 1) * b + m0 * s;
            stepX = sx * s;
            stepY = -b;
            break;
        case 2:  // (w-1-mx, h-1-y)
            origin = (w - 1 - m0) * b + (h - 1) * s;
            stepX = -sx * b;
            stepY = -s;
            break;
        default:  // (y, w-1-mx)
            origin = (w - 1 - m0) * s;
            stepX = -sx * s;
            stepY = b;
            break;
    }
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < h; y0 += kTile) {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const unsigned char* in = from.top + y * from.stride + x0 * b;
                unsigned char* out = to.top + origin + y * stepY + x0 * stepX;
                for (int x = x0; x < x1; ++x, in += b, out += stepX) std::memcpy(out, in, kPixelBytes);
            }
        }
    }
}

// Calls use(rows) with the picture's pixel rows, changing them; false
// without pixels.
template <class Use>
bool WithRows(ShownPicture& picture, const Use& use) {
    const wxSize size = picture.GetSize();
    return picture.WriteRows([&](unsigned char* top, std::ptrdiff_t stride) {
        Rows rows;
        rows.top = top;
        rows.stride = stride;
        rows.width = size.x;
        rows.height = size.y;
        return use(rows);
    });
}

}  // namespace

bool ReversePictureInPlace(ShownPicture& picture, bool reverseRows, bool reverseColumns) {
    if (!picture.IsOk()) return false;
    if (!reverseRows && !reverseColumns) return true;
    return WithRows(picture, [&](const Rows& rows) { return Reverse(rows, reverseRows, reverseColumns); });
}

bool PlacePictureTurned(const ShownPicture& from, ShownPicture& to, bool mirror, int quarterTurns) {
    if (!from.IsOk()) return false;
    const wxSize fromSize = from.GetSize();
    const wxSize size = quarterTurns % 2 != 0 ? wxSize(fromSize.y, fromSize.x) : fromSize;
    // Every pixel is written: a picture that nobody else holds is reused as it is.
    if (!to.Prepare(size)) return false;
    return from.ReadRows([&](const unsigned char* top, std::ptrdiff_t stride) {
        Rows in;
        in.top = const_cast<unsigned char*>(top);  // only read
        in.stride = stride;
        in.width = fromSize.x;
        in.height = fromSize.y;
        return WithRows(to, [&](const Rows& out) {
            Place(in, out, mirror, quarterTurns);
            return true;
        });
    });
}

}  // namespace orvane
