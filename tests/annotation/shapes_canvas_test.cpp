// Shapes under a canvas that mirrors and turns the image, drawn as the viewer
// draws them (handles hidden, memory DC, Cairo): what is painted where the
// canvas maps a shape is what picking finds there.

#include <gtest/gtest.h>

#include "annotation/canvas.h"
#include "annotation/drawing_pixels.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/rectangle.h"

using namespace annotation;

namespace {

Style Pen(const wxColour& colour, int width, bool filled) {
    Style style;
    style.pen = wxPen(colour, width);
    if (filled) style.brush = wxBrush(colour);
    return style;
}

}  // namespace

TEST(ShapesOnACanvas, PaintedWhereTheyArePicked) {
    Node content;
    auto* circle = new Circle("c", Point(40, 30), 10.0);
    circle->SetStyle(Pen(wxColour(255, 0, 0), 1, true));
    auto* line = new PolyLine;
    line->AppendPoint(Point(100, 20));
    line->AppendPoint(Point(180, 20));
    line->SetStyle(Pen(wxColour(0, 0, 255), 3, false));
    auto* box = new Rectangle("r", Point(10, 60), Point(60, 90));
    box->SetStyle(Pen(wxColour(0, 160, 0), 2, false));
    auto* implant = new Implant;
    implant->SetCalibration(Calibration(1.0, 1.0));  // 18 by 10 pixels
    implant->SetTransform(AffineTransform(1, 0, 0, 1, 150, 70));
    implant->SetStyle(Pen(wxColour(0, 0, 0), 1, false));
    for (Node* node :
         {static_cast<Node*>(circle), static_cast<Node*>(line), static_cast<Node*>(box), static_cast<Node*>(implant)}) {
        ASSERT_TRUE(content.AddChild(node));
    }

    Canvas canvas(&content);
    canvas.SetSize(Point(200, 100));
    canvas.SetMirrored(true);
    canvas.SetRotation(1);
    const AffineTransform& view = canvas.GetTransform();
    auto at = [&view](double x, double y) {
        return view.MapPoint(Point(x, y));
    };

    drawtest::PixelCanvas pixels(100, 200);
    pixels.Context().SetHideHandles(true);
    canvas.Render(pixels.Context());
    const wxImage& image = pixels.Image();
    auto px = [](const Point& p) {
        return wxPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    };

    struct Probe {
        Point image;  // in image pixels
        const Node* picked;
        bool inked;
    };
    const Probe probes[] = {
        {{40, 30}, circle, true},                               // a filled circle's centre
        {{140, 20}, line, true},     {{140, 24}, line, false},  // within the tolerance, not painted
        {{35, 60}, box, true},                                  // the top edge of an unfilled box
        {{35, 75}, nullptr, false},                             // its inside
        {{150, 61}, implant, true},                             // the implant's head edge
        {{120, 50}, nullptr, false},
    };
    for (const Probe& p : probes) {
        const wxPoint device = px(at(p.image.x, p.image.y));
        EXPECT_EQ(canvas.PickGlobal(at(p.image.x, p.image.y)), p.picked) << p.image.x << "," << p.image.y;
        if (p.inked) {
            EXPECT_TRUE(drawtest::InkNear(image, device.x, device.y, 1))
                << drawtest::Describe(image, device.x, device.y);
        } else {
            EXPECT_FALSE(drawtest::Inked(image, device.x, device.y)) << drawtest::Describe(image, device.x, device.y);
        }
    }
    const wxPoint centre = px(at(40, 30));
    EXPECT_TRUE(drawtest::PixelIs(image, centre.x, centre.y, wxColour(255, 0, 0)))
        << drawtest::Describe(image, centre.x, centre.y);
}
