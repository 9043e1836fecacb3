#include "image/bitmap_reversal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/rawbmp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(BRINVALE_HAVE_CAIRO) && wxUSE_CAIRO && defined(__WXGTK3__)
#include <cairo.h>
#define BRINVALE_REVERSE_IN_CAIRO 1
#endif

namespace orvane {

namespace {

// Pixel rows as they lie in memory.
struct Rows {
    unsigned char* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int bytes = 0;  // a pixel's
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

// The same for pixels of any size.
void ReversePixelsBetween(unsigned char* a, unsigned char* b, int count, int bytes) {
    const bool words = bytes == 4 && reinterpret_cast<std::uintptr_t>(a) % alignof(std::uint32_t) == 0 &&
                       reinterpret_cast<std::uintptr_t>(b) % alignof(std::uint32_t) == 0;
    if (words) {
        // Rows of a memory surface are aligned to words.
        ReverseWordsBetween(reinterpret_cast<std::uint32_t*>(a), reinterpret_cast<std::uint32_t*>(b), count);
        return;
    }
    const int last = count - 1;
    for (int i = 0; i < (a == b ? count / 2 : count); ++i) {
        std::swap_ranges(a + i * bytes, a + (i + 1) * bytes, b + (last - i) * bytes);
    }
}

bool Reverse(const Rows& rows, bool reverseRows, bool reverseColumns) {
    if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0 || rows.bytes <= 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * rows.bytes;
    auto rowAt = [&](int y) {
        return rows.top + y * rows.stride;
    };
    if (!reverseRows) {
        if (reverseColumns) {
            for (int y = 0; y < rows.height; ++y) ReversePixelsBetween(rowAt(y), rowAt(y), rows.width, rows.bytes);
        }
        return true;
    }
    for (int a = 0, b = rows.height - 1; a < b; ++a, --b) {
        if (reverseColumns) {
            ReversePixelsBetween(rowAt(a), rowAt(b), rows.width, rows.bytes);
        } else {
            std::swap_ranges(rowAt(a), rowAt(a) + rowBytes, rowAt(b));
        }
    }
    // The middle row of an odd height stays where it is.
    if (reverseColumns && rows.height % 2 == 1) {
        unsigned char* middle = rowAt(rows.height / 2);
        ReversePixelsBetween(middle, middle, rows.width, rows.bytes);
    }
    return true;
}

#ifdef BRINVALE_REVERSE_IN_CAIRO
// Reverses the memory surface that the bitmap draws on, `done` telling
// whether that succeeded; false (nothing touched) when it has none.
bool ReverseSurface(wxBitmap& bitmap, bool reverseRows, bool reverseColumns, bool& done) {
    wxMemoryDC memory(bitmap);
    wxGCDC graphics(memory);
    wxGraphicsContext* context = graphics.GetGraphicsContext();
    if (context == nullptr) return false;
    auto* cairo = static_cast<cairo_t*>(context->GetNativeContext());
    if (cairo == nullptr) return false;
    cairo_surface_t* surface = cairo_get_target(cairo);
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_flush(surface);
    Rows rows;
    rows.top = cairo_image_surface_get_data(surface);
    rows.stride = cairo_image_surface_get_stride(surface);
    rows.width = cairo_image_surface_get_width(surface);
    rows.height = cairo_image_surface_get_height(surface);
    rows.bytes = 4;
    if (rows.width != bitmap.GetWidth() || rows.height != bitmap.GetHeight()) return false;
    done = Reverse(rows, reverseRows, reverseColumns);
    cairo_surface_mark_dirty(surface);
    return true;
}
#endif

}  // namespace

bool ReverseBitmapInPlace(wxBitmap& bitmap, bool reverseRows, bool reverseColumns) {
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return false;
    if (!reverseRows && !reverseColumns) return true;
#ifdef BRINVALE_REVERSE_IN_CAIRO
    bool done = false;
    if (ReverseSurface(bitmap, reverseRows, reverseColumns, done)) return done;
#endif
    // Elsewhere the bitmap's own pixel rows.
    wxNativePixelData data(bitmap);
    if (!data) return false;
    Rows rows;
    rows.top = reinterpret_cast<unsigned char*>(data.GetPixels().m_ptr);
    rows.stride = data.GetRowStride();
    rows.width = data.GetWidth();
    rows.height = data.GetHeight();
    rows.bytes = wxNativePixelFormat::SizePixel;
    return Reverse(rows, reverseRows, reverseColumns);
}

}  // namespace orvane
