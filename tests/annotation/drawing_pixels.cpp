/*
 * Builds the pixel canvas as a chain: a 24-bit bitmap selected into a memory device context and
 * cleared to white, a wxGCDC over that, and an annotation drawing context over the wxGCDC's
 * graphics context. Image tears the chain down and converts the bitmap once. The probes read
 * single pixels with bounds checks, and they treat a pixel as inked when any channel is below 200.
 */
#include "annotation/drawing_pixels.h"

#include <cstdlib>
#include <sstream>

#include <wx/brush.h>
#include <wx/pen.h>

namespace drawtest {

PixelCanvas::PixelCanvas(int width, int height) : bitmap_(width, height, 24) {
    // The memory DC must hold the bitmap before the wxGCDC is built on it, and the drawing context
    // needs the wxGCDC's graphics context, so this order is required.
    memory_ = std::make_unique<wxMemoryDC>(bitmap_);
    memory_->SetBackground(*wxWHITE_BRUSH);
    memory_->Clear();
    gcdc_ = std::make_unique<wxGCDC>(*memory_);
    context_ = std::make_unique<annotation::DrawingContext>(gcdc_->GetGraphicsContext());
}

// Finishing here tears the chain down in order even when a test never asked for the picture.
PixelCanvas::~PixelCanvas() { Image(); }

const wxImage& PixelCanvas::Image() {
    // A null context means the chain is already gone, so the cached picture is answered again.
    if (!context_) return image_;
    // Each layer is released before the one it was built on, and the bitmap is deselected from the
    // memory DC before it is converted.
    context_.reset();
    gcdc_.reset();
    memory_->SelectObject(wxNullBitmap);
    memory_.reset();
    image_ = bitmap_.ConvertToImage();
    return image_;
}

annotation::Style SolidStyle(const wxColour& colour, int penWidth) {
    annotation::Style style;
    style.pen = wxPen(colour, penWidth);
    style.brush = wxBrush(colour);
    return style;
}

annotation::Style OutlineStyle(const wxColour& colour, int penWidth) {
    annotation::Style style;
    style.pen = wxPen(colour, penWidth);
    return style;
}

bool PixelIs(const wxImage& image, int x, int y, const wxColour& colour, int tolerance) {
    // Coordinates outside the image answer false instead of reading out of range.
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
    return std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
}

bool Inked(const wxImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
    // One dark channel is enough, so rgb(255, 255, 199) counts as inked, while a light grey of 210
    // in every channel does not.
    return image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200;
}

bool InkNear(const wxImage& image, int x, int y, int radius) {
    // The square has a side of 2 * radius + 1, so the default radius of 1 checks 9 pixels;
    // neighbours off the image count as uninked.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (Inked(image, x + dx, y + dy)) return true;
        }
    }
    return false;
}

int InkCount(const wxImage& image, int x, int y, int width, int height) {
    int count = 0;
    // Parts of the rectangle that lie outside the image add nothing, because Inked answers false
    // there.
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) count += Inked(image, i, j) ? 1 : 0;
    }
    return count;
}

std::string Describe(const wxImage& image, int x, int y) {
    std::ostringstream out;
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) {
        out << "(" << x << ", " << y << ") outside";
    } else {
        out << "(" << x << ", " << y << ") = rgb(" << int(image.GetRed(x, y)) << ", " << int(image.GetGreen(x, y))
            << ", " << int(image.GetBlue(x, y)) << ")";
    }
    return out.str();
}

}  // namespace drawtest
