/*
 * Scales a rectangle of one picture to a target size. The constructor prepares the whole picture
 * once as a graphics bitmap. Scale then draws it shifted and stretched into a clipped, opaque
 * target bitmap with nearest-neighbour sampling, and returns a null bitmap when that preparation
 * is missing.
 */
#include "app/bitmap_scaling.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace orvane {

namespace {

// The bitmaps made here are opaque.
constexpr int kOpaqueDepth = 24;

}  // namespace

PartScaler::PartScaler(const wxBitmap& picture) : picture_(picture) {
    if (picture_.IsOk()) {
        prepared_ =
            std::make_unique<wxGraphicsBitmap>(wxGraphicsRenderer::GetDefaultRenderer()->CreateBitmap(picture_));
    }
}

PartScaler::~PartScaler() = default;
PartScaler::PartScaler(PartScaler&&) noexcept = default;
PartScaler& PartScaler::operator=(PartScaler&&) noexcept = default;

wxBitmap PartScaler::Scale(const wxRect& source, const wxSize& target) const {
    if (!picture_.IsOk() || !prepared_ || source.width <= 0 || source.height <= 0 || target.x <= 0 || target.y <= 0) {
        return wxBitmap();
    }
    wxBitmap out(target.x, target.y, kOpaqueDepth);
    if (!out.IsOk()) return wxBitmap();
    wxMemoryDC dc(out);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) return wxBitmap();
    // Nearest-neighbour sampling reads one source pixel per target pixel,
    // whatever the size of the picture.
    gc->SetInterpolationQuality(wxINTERPOLATION_FAST);
    gc->SetAntialiasMode(wxANTIALIAS_NONE);
    // These are the scale factors per axis. For example, a 400 by 200 source shown at 800 by 100
    // gives sx 2 and sy 0.5, so picture pixel (x, y) lands at ((x - source.x) * 2, (y - source.y)
    // * 0.5).
    const double sx = static_cast<double>(target.x) / source.width;
    const double sy = static_cast<double>(target.y) / source.height;
    gc->Clip(0, 0, target.x, target.y);
    gc->DrawBitmap(*prepared_, -source.x * sx, -source.y * sy, picture_.GetWidth() * sx, picture_.GetHeight() * sy);
    // The context is released and the bitmap deselected before returning, so the drawing ends up
    // in out.
    gc.reset();
    dc.SelectObject(wxNullBitmap);
    return out;
}

}  // namespace orvane
