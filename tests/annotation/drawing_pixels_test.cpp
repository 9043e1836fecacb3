// The drawing context on the viewer's own drawing path (memory DC, wxGCDC,
// Cairo): a few pixels of each picture tell whether the figure landed where it
// should and whether a bad primitive took the rest of the rendering with it.

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_pixels.h"

using annotation::AffineTransform;
using annotation::Point;
using drawtest::Describe;
using drawtest::InkCount;
using drawtest::Inked;
using drawtest::InkNear;
using drawtest::PixelCanvas;
using drawtest::PixelIs;

TEST(DrawingPixels, LineIsScaledButItsPenIsNot) {
    PixelCanvas canvas(100, 60);
    auto& dc = canvas.Context();
    dc.SetStyle(drawtest::OutlineStyle(*wxBLACK, 1));
    dc.Concat(AffineTransform(4, 0, 0, 4, 0, 0));
    dc.DrawLine(2, 5, 20, 5);  // device: from (8, 20) to (80, 20)
    const wxImage& image = canvas.Image();
    EXPECT_TRUE(InkNear(image, 10, 20)) << Describe(image, 10, 20);
    EXPECT_TRUE(InkNear(image, 78, 20)) << Describe(image, 78, 20);
    EXPECT_FALSE(Inked(image, 90, 20)) << Describe(image, 90, 20);
    // One device pixel wide, not four: two pixels off the line is still white.
    EXPECT_FALSE(Inked(image, 40, 23)) << Describe(image, 40, 23);
    EXPECT_FALSE(Inked(image, 40, 17)) << Describe(image, 40, 17);
}

TEST(DrawingPixels, FilledAndUnfilledRectangles) {
    PixelCanvas canvas(100, 50);
    auto& dc = canvas.Context();
    dc.SetStyle(drawtest::SolidStyle(*wxBLUE));
    dc.DrawRectangle(10, 10, 30, 30);
    annotation::Style outline = drawtest::OutlineStyle(*wxRED);  // default (invalid) brush
    dc.SetStyle(outline);
    dc.DrawRectangle(60, 10, 30, 30);
    const wxImage& image = canvas.Image();
    EXPECT_TRUE(PixelIs(image, 25, 25, *wxBLUE)) << Describe(image, 25, 25);
    EXPECT_TRUE(PixelIs(image, 75, 25, *wxWHITE, 5)) << "an invalid brush fills nothing: " << Describe(image, 75, 25);
    EXPECT_TRUE(InkNear(image, 60, 25)) << Describe(image, 60, 25);
}

TEST(DrawingPixels, TextInTheDefaultFontLeavesInk) {
    PixelCanvas canvas(200, 60);
    auto& dc = canvas.Context();
    annotation::Style style;  // nothing chosen but the pen: the font is the default one
    style.pen = wxPen(*wxBLACK, 1);
    dc.SetStyle(style);
    double w = 0, h = 0;
    dc.GetTextExtent("Hello", &w, &h);
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 5);
    dc.DrawText("HHHH", 10, 10);
    const wxImage& image = canvas.Image();
    EXPECT_GT(InkCount(image, 10, 10, static_cast<int>(w) + 2, static_cast<int>(h) + 2), 10);
}

TEST(DrawingPixels, BadPrimitivesLoseOnlyThemselves) {
    // Each of these would put the Cairo context into its error state, after
    // which nothing more is drawn in that rendering. The line drawn after them
    // must still appear.
    PixelCanvas canvas(120, 60);
    auto& dc = canvas.Context();
    dc.SetStyle(drawtest::SolidStyle(*wxBLACK, 2));
    dc.DrawLine(10, 10, 110, 10);

    dc.Save();
    dc.Concat(AffineTransform(0, 0, 0, 0, 0, 0));  // a zero "transform" attribute
    dc.DrawRectangle(0, 0, 10, 10);
    dc.DrawText("lost", 0, 0);
    dc.ApplyTransform();
    dc.DrawLine(0, 0, 50, 50);
    dc.Restore();

    dc.Save();
    dc.Concat(AffineTransform(1, 2, 2, 4, 0, 0));  // singular
    dc.DrawEllipse(0, 0, 20, 20);
    dc.Restore();

    dc.DrawBitmap(wxBitmap(4, 4, 24), 0, 0, 0, 10);  // a zero-size bitmap
    for (int i = 0; i < 5; ++i) dc.Restore();        // restores without a save

    dc.DrawLine(10, 40, 110, 40);
    const wxImage& image = canvas.Image();
    EXPECT_TRUE(InkNear(image, 60, 10)) << Describe(image, 60, 10);
    EXPECT_TRUE(InkNear(image, 60, 40)) << "drawing after the bad primitives was lost: " << Describe(image, 60, 40);
    EXPECT_EQ(InkCount(image, 0, 15, 120, 20), 0);  // nothing of the lost primitives
}

TEST(DrawingPixels, DegenerateButFiniteFiguresDoNotStopTheRendering) {
    // Zero-sized figures are legal input (a circle of radius 0 read from a
    // package); the backend must keep drawing afterwards.
    PixelCanvas canvas(100, 40);
    auto& dc = canvas.Context();
    dc.SetStyle(drawtest::SolidStyle(*wxBLACK, 1));
    dc.DrawEllipse(10, 10, 0, 0);
    dc.DrawEllipse(10, 10, 0, 10);
    dc.DrawRoundedRectangle(10, 10, 0, 0, 3);
    dc.DrawRectangle(10, 10, 0, 0);
    dc.DrawText("", 0, 0);
    dc.DrawLine(10, 30, 90, 30);
    const wxImage& image = canvas.Image();
    EXPECT_TRUE(InkNear(image, 50, 30)) << Describe(image, 50, 30);
}
