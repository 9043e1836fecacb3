/*
 * Keeps a view's picture in a reference-counted RGB24 image surface of the drawing library and
 * gives access to its pixel rows. Copies add a reference to the same surface, so Prepare reuses a
 * surface only when its reference count is one, and otherwise makes a new one and leaves the other
 * holders' pixels alone. Writers go through WriteRows or DrawOver, which flush before writing and
 * mark or flush after. Paint either hands the surface straight to a drawing-library context or
 * converts it through ToImage into a toolkit bitmap.
 */
#include "image/shown_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/graphics.h>

namespace orvane {

namespace {

// The drawing library's context behind a graphics context; null for any
// other renderer.
cairo_t* CairoOf(wxGraphicsContext* context) {
    // Compares the renderer's identity: only the drawing library's renderer has a native context
    // that is a cairo_t, so only then is the cast valid.
    if (context == nullptr || context->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return nullptr;
    return static_cast<cairo_t*>(context->GetNativeContext());
}

// Accepts only an image surface in the RGB24 format with addressable data, since WriteRows,
// ReadRows and ToImage treat the rows as 32-bit words; a failed creation answers an error surface,
// which the status test turns away.
bool IsWritableSurface(cairo_surface_t* surface) {
    return surface != nullptr && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 &&
           cairo_image_surface_get_data(surface) != nullptr;
}

}  // namespace

DisplayLike DisplayLikeOf(wxDC& dc) {
    cairo_t* cairo = CairoOf(dc.GetGraphicsContext());
    if (cairo == nullptr) return nullptr;
    // A one-pixel surface of the same kind: the display's own surface of this
    // paint goes when the paint ends.
    cairo_surface_t* like = cairo_surface_create_similar(cairo_get_target(cairo), CAIRO_CONTENT_COLOR, 1, 1);
    if (cairo_surface_status(like) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(like);
        return nullptr;
    }
    // The shared pointer owns the one reference that create_similar took, and drops it with
    // cairo_surface_destroy when its last holder goes.
    return DisplayLike(like, cairo_surface_destroy);
}

ShownPicture::ShownPicture(const ShownPicture& other)
    : surface_(other.surface_ != nullptr ? cairo_surface_reference(other.surface_) : nullptr),
      madeFor_(other.madeFor_) {}

// Copy, then move: the new reference is taken before Reset drops the old one.
ShownPicture& ShownPicture::operator=(const ShownPicture& other) {
    if (this != &other) {
        ShownPicture copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ShownPicture::ShownPicture(ShownPicture&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), madeFor_(std::exchange(other.madeFor_, nullptr)) {}

ShownPicture& ShownPicture::operator=(ShownPicture&& other) noexcept {
    if (this != &other) {
        // The old surface's reference is released before the other's is taken over, so none is
        // left dangling.
        Reset();
        surface_ = std::exchange(other.surface_, nullptr);
        madeFor_ = std::exchange(other.madeFor_, nullptr);
    }
    return *this;
}

ShownPicture::~ShownPicture() { Reset(); }

void ShownPicture::Reset() {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    madeFor_ = nullptr;
}

bool ShownPicture::Prepare(const wxSize& size, const DisplayLike& display) {
    if (size.x <= 0 || size.y <= 0) {
        Reset();
        return false;
    }
    // Reused only when unshared: after a copy the count is 2, so writing here would change the
    // copy's pixels too, and a new surface is made instead.
    if (surface_ != nullptr && GetSize() == size && madeFor_ == display.get() &&
        cairo_surface_get_reference_count(surface_) == 1) {
        return true;
    }
    // The old memory goes first: the new picture can take it.
    Reset();
    cairo_surface_t* made = display
                                ? cairo_surface_create_similar_image(display.get(), CAIRO_FORMAT_RGB24, size.x, size.y)
                                : cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
    // Reset has already run, so a failure leaves this object invalid rather than holding the old
    // picture.
    if (!IsWritableSurface(made)) {
        cairo_surface_destroy(made);
        return false;
    }
    surface_ = made;
    madeFor_ = display.get();
    return true;
}

wxSize ShownPicture::GetSize() const {
    if (surface_ == nullptr) return wxSize(0, 0);
    return wxSize(cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_));
}

bool ShownPicture::IsInDisplayMemory() const {
    return surface_ != nullptr && cairo_surface_get_device(surface_) != nullptr;
}

bool ShownPicture::WriteRows(const std::function<bool(unsigned char*, std::ptrdiff_t)>& write) {
    if (surface_ == nullptr) return false;
    // Waits for the display where it is still reading an earlier paint.
    cairo_surface_flush(surface_);
    const bool written = write(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_));
    // Marked changed whatever write answered, since it may have written some rows before answering
    // false.
    cairo_surface_mark_dirty(surface_);
    return written;
}

bool ShownPicture::ReadRows(const std::function<bool(const unsigned char*, std::ptrdiff_t)>& read) const {
    if (surface_ == nullptr) return false;
    cairo_surface_flush(surface_);
    return read(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_));
}

bool ShownPicture::DrawOver(const std::function<void(wxGraphicsContext&)>& draw) {
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    if (surface_ == nullptr || renderer == nullptr) return false;
    cairo_t* cairo = cairo_create(surface_);
    // The graphics context holds a reference of its own to the drawing context.
    std::unique_ptr<wxGraphicsContext> context(renderer->CreateContextFromNativeContext(cairo));
    cairo_destroy(cairo);
    if (!context) return false;
    // Lines fall on pixel centres, as on any device context of the toolkit's.
    context->EnableOffset(true);
    draw(*context);
    // The graphics context goes first, so its drawing is ended before the flush makes it visible
    // in the rows.
    context.reset();
    cairo_surface_flush(surface_);
    return true;
}

void ShownPicture::Paint(wxDC& dc, const wxPoint& at) const {
    if (surface_ == nullptr) return;
    const wxSize size = GetSize();
    if (cairo_t* cairo = CairoOf(dc.GetGraphicsContext())) {
        // Save and restore keep the device context's source and path as they were; the rectangle
        // limits the fill to the picture at its offset.
        cairo_save(cairo);
        cairo_set_source_surface(cairo, surface_, at.x, at.y);
        cairo_rectangle(cairo, at.x, at.y, size.x, size.y);
        cairo_fill(cairo);
        cairo_restore(cairo);
        return;
    }
    // A device context of another kind: through a bitmap of the toolkit's.
    const wxImage image = ToImage();
    if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), at.x, at.y, false);
}

ShownPicture ShownPicture::CopyInOrdinaryMemory() const {
    ShownPicture copy;
    if (surface_ == nullptr || !copy.Prepare(GetSize())) return copy;
    const int height = GetSize().y;
    const bool copied = ReadRows([&](const unsigned char* top, std::ptrdiff_t stride) {
        return copy.WriteRows([&](unsigned char* to, std::ptrdiff_t toStride) {
            // Both surfaces are RGB24 of the same width, so the shorter stride still covers each
            // row's pixels: 100 pixels need 400 bytes, even where one stride is padded beyond
            // that.
            const std::size_t bytes = static_cast<std::size_t>(std::min(stride, toStride));
            for (int y = 0; y < height; ++y) std::memcpy(to + y * toStride, top + y * stride, bytes);
            return true;
        });
    });
    // A copy whose pixels were not all written is no copy.
    if (!copied) copy.Reset();
    return copy;
}

wxImage ShownPicture::ToImage() const {
    if (surface_ == nullptr) return wxImage();
    const wxSize size = GetSize();
    // Three bytes a pixel and no alpha. The words are read in machine order, so the shifts take
    // red, green and blue whatever the byte order: 0x00336699 gives 0x33, 0x66, 0x99.
    wxImage image(size.x, size.y, false);
    unsigned char* out = image.GetData();
    const bool read = ReadRows([&](const unsigned char* top, std::ptrdiff_t stride) {
        for (int y = 0; y < size.y; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(top + y * stride);
            for (int x = 0; x < size.x; ++x, out += 3) {
                out[0] = static_cast<unsigned char>(row[x] >> 16);
                out[1] = static_cast<unsigned char>(row[x] >> 8);
                out[2] = static_cast<unsigned char>(row[x]);
            }
        }
        return true;
    });
    return read ? image : wxImage();
}

}  // namespace orvane
