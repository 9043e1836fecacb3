#include "image/bitmap_reversal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

void ReverseWords(std::uint32_t* row, int count) {
    int a = 0;
    int b = count;
#if defined(__SSE2__)
    // Four pixels from each end at a time, each group turned round.
    for (; b - a >= 8; a += 4, b -= 4) {
        const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + a));
        const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + a), _mm_shuffle_epi32(back, 0x1B));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + b - 4), _mm_shuffle_epi32(front, 0x1B));
    }
#endif
    std::reverse(row + a, row + b);
}

void ReversePixels(unsigned char* row, int count, int bytes) {
    if (bytes == 4) {
        // Rows of a memory surface are aligned to words; others go bytewise.
        if (reinterpret_cast<std::uintptr_t>(row) % alignof(std::uint32_t) == 0) {
            ReverseWords(reinterpret_cast<std::uint32_t*>(row), count);
            return;
        }
    }
    for (int a = 0, b = count - 1; a < b; ++a, --b) {
        std::swap_ranges(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
    }
}

bool Reverse(const Rows& rows, bool reverseRows, bool reverseColumns) {
    if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0 || rows.bytes <= 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * rows.bytes;
    std::vector<unsigned char> spare;
    if (reverseRows) spare.resize(rowBytes);
    auto rowAt = [&](int y) {
        return rows.top + y * rows.stride;
    };
    if (reverseRows) {
        for (int a = 0, b = rows.height - 1; a < b; ++a, --b) {
            std::memcpy(spare.data(), rowAt(a), rowBytes);
            std::memcpy(rowAt(a), rowAt(b), rowBytes);
            std::memcpy(rowAt(b), spare.data(), rowBytes);
            if (reverseColumns) {
                ReversePixels(rowAt(a), rows.width, rows.bytes);
                ReversePixels(rowAt(b), rows.width, rows.bytes);
            }
        }
        // The middle row of an odd height stays where it is.
        if (reverseColumns && rows.height % 2 == 1) ReversePixels(rowAt(rows.height / 2), rows.width, rows.bytes);
        return true;
    }
    if (reverseColumns) {
        for (int y = 0; y < rows.height; ++y) ReversePixels(rowAt(y), rows.width, rows.bytes);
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
