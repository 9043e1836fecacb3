// A shape rendered through a canvas onto a bitmap, as the image document
// renders its display bitmap: it must land on the image pixel it marks in the
// turned and mirrored picture.

#include <gtest/gtest.h>

#include "annotation/canvas.h"
#include "annotation/drawing_pixels.h"
#include "annotation/shape_doubles.h"

using namespace annotation;
using drawtest::Describe;
using drawtest::PixelCanvas;
using drawtest::PixelIs;

namespace {

// Fills the rectangle between its two points; no pen, so the fill is exact.
class Patch : public PointsDouble<Patch> {
public:
    Patch(const Point& from, const Point& to) : PointsDouble<Patch>({from, to}) {
        Style style;
        style.brush = wxBrush(*wxRED);
        SetStyle(style);
    }
    void Draw(DrawingContext& context) override {
        const Rect box = Rect::FromCorners(GetPoint(0), GetPoint(1));
        context.DrawRectangle(box);
    }
};

// Renders the content through a canvas of the image size, turned and mirrored,
// onto a bitmap of the turned size.
wxImage RenderTurned(Node& content, int turns, bool mirrored, int width = 100, int height = 50) {
    Canvas canvas;
    canvas.SetSize(Point(width, height));
    canvas.SetRotation(turns);
    canvas.SetMirrored(mirrored);
    EXPECT_TRUE(canvas.SetContent(&content));
    const bool odd = turns % 2 == 1;
    PixelCanvas picture(odd ? height : width, odd ? width : height);
    picture.Context().SetHideHandles(true);
    canvas.Render(picture.Context());
    canvas.RemoveChildren();
    return picture.Image();
}

}  // namespace

TEST(CanvasPixels, ShapeLandsOnItsPixelForEveryTurnAndMirror) {
    // The patch covers image pixels 10..11 by 5..6; its centre is (11, 6).
    struct Case {
        int turns;
        bool mirrored;
        int cx, cy;  // the centre in the rendered picture
    };
    const Case cases[] = {
        {0, false, 11, 6},  {0, true, 89, 6},  {1, false, 44, 11}, {1, true, 44, 89},
        {2, false, 89, 44}, {2, true, 11, 44}, {3, false, 6, 89},  {3, true, 6, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " turns, mirrored " << c.mirrored);
        Node content;
        ASSERT_TRUE(content.AddChild(new Patch(Point(10, 5), Point(12, 7))));
        const wxImage image = RenderTurned(content, c.turns, c.mirrored);
        // The four pixels around the centre are the patch's, the pixels two
        // beyond them are not.
        for (int dx : {-1, 0}) {
            for (int dy : {-1, 0}) {
                EXPECT_TRUE(PixelIs(image, c.cx + dx, c.cy + dy, *wxRED, 10)) << Describe(image, c.cx + dx, c.cy + dy);
            }
        }
        EXPECT_TRUE(PixelIs(image, c.cx + 2, c.cy, *wxWHITE, 10)) << Describe(image, c.cx + 2, c.cy);
        EXPECT_TRUE(PixelIs(image, c.cx, c.cy - 3, *wxWHITE, 10)) << Describe(image, c.cx, c.cy - 3);
    }
}

TEST(CanvasPixels, FirstPixelOfAQuarterTurnedImageIsColumn49) {
    Node content;
    ASSERT_TRUE(content.AddChild(new Patch(Point(0, 0), Point(1, 1))));
    const wxImage image = RenderTurned(content, 1, false);
    EXPECT_TRUE(PixelIs(image, 49, 0, *wxRED, 10)) << Describe(image, 49, 0);
    EXPECT_TRUE(PixelIs(image, 0, 0, *wxWHITE, 10)) << Describe(image, 0, 0);
    EXPECT_TRUE(PixelIs(image, 48, 0, *wxWHITE, 10)) << Describe(image, 48, 0);
}

TEST(CanvasPixels, ContentTransformsStackUnderTheCanvas) {
    // A group moved by (20, 10) holding a patch scaled by 2: image pixels 30..33
    // by 20..23 hold it; turned twice it sits at 66..69 by 26..29.
    Node content;
    auto* group = new Node;
    group->SetTransform(AffineTransform(1, 0, 0, 1, 20, 10));
    auto* patch = new Patch(Point(5, 5), Point(7, 7));
    patch->SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
    ASSERT_TRUE(group->AddChild(patch));
    ASSERT_TRUE(content.AddChild(group));
    const wxImage image = RenderTurned(content, 2, false);
    EXPECT_TRUE(PixelIs(image, 67, 27, *wxRED, 10)) << Describe(image, 67, 27);
    EXPECT_TRUE(PixelIs(image, 66, 26, *wxRED, 10)) << Describe(image, 66, 26);
    EXPECT_TRUE(PixelIs(image, 69, 29, *wxRED, 10)) << Describe(image, 69, 29);
    EXPECT_TRUE(PixelIs(image, 71, 27, *wxWHITE, 10)) << Describe(image, 71, 27);
}

TEST(CanvasPixels, AZeroScaledShapeLosesOnlyItself) {
    // A package's "transform" of all zeros on one shape must not end the
    // rendering of the shapes after it.
    Node content;
    auto* broken = new Patch(Point(0, 0), Point(5, 5));
    broken->SetTransform(AffineTransform(0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(content.AddChild(broken));
    ASSERT_TRUE(content.AddChild(new Patch(Point(40, 20), Point(44, 24))));
    const wxImage image = RenderTurned(content, 3, true);
    // (42, 22) mirrored is (58, 22), turned three times (22, 42).
    EXPECT_TRUE(PixelIs(image, 22, 42, *wxRED, 10)) << Describe(image, 22, 42);
}
