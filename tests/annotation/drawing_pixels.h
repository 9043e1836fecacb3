#pragma once
// Pixel probes: drawing through the path the viewer uses (a memory device
// context over a 24-bit bitmap, a wxGCDC over it, an annotation drawing context
// over its graphics context), then a look at a few pixels. Tests assert on
// single pixels or small neighbourhoods, never on whole images, so anti-aliasing
// and font differences between machines do not matter.

#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "annotation/drawing_context.h"

namespace drawtest {

class PixelCanvas {
public:
    // A white canvas of the given size, with a drawing context ready over it.
    PixelCanvas(int width, int height);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    annotation::DrawingContext& Context() { return *context_; }
    wxGraphicsContext* Graphics() { return gcdc_->GetGraphicsContext(); }
    // Ends the drawing (drawing context, graphics DC and memory DC go) and answers
    // the picture. Later calls answer the same picture.
    const wxImage& Image();

private:
    wxBitmap bitmap_;
    std::unique_ptr<wxMemoryDC> memory_;
    std::unique_ptr<wxGCDC> gcdc_;
    std::unique_ptr<annotation::DrawingContext> context_;
    wxImage image_;
};

// A solid pen and brush of one colour; a pen of the given width.
annotation::Style SolidStyle(const wxColour& colour, int penWidth = 1);
// A pen of one colour and no fill.
annotation::Style OutlineStyle(const wxColour& colour, int penWidth = 1);

// True when the pixel lies within `tolerance` of the colour in each channel.
bool PixelIs(const wxImage& image, int x, int y, const wxColour& colour, int tolerance = 40);
// True when the pixel is clearly not white (something was drawn there).
bool Inked(const wxImage& image, int x, int y);
// True when some pixel within `radius` of (x, y) is inked.
bool InkNear(const wxImage& image, int x, int y, int radius = 1);
// How many pixels of the rectangle are inked (for "nothing at all was drawn here").
int InkCount(const wxImage& image, int x, int y, int width, int height);
// "(r, g, b)" of a pixel, for failure messages.
std::string Describe(const wxImage& image, int x, int y);

}  // namespace drawtest
