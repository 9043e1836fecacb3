// The drawable base: its box from the handle points, its drawing sequence
// (style, shape, handles by state, centre marker) and its handle queries.

#include <memory>

#include <gtest/gtest.h>

#include "annotation/defaults.h"
#include "annotation/drawable.h"
#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shape_doubles.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;

namespace {

// Draws one line between its two points.
class Stroke : public PointsDouble<Stroke> {
public:
    Stroke() : PointsDouble<Stroke>({Point(0, 0), Point(10, 0)}) {}
    void Draw(DrawingContext& context) override { context.DrawLine(GetPoint(0), GetPoint(1)); }
};

Style PenOf(int width, const wxColour& colour = *wxBLACK) {
    Style style;
    style.pen = wxPen(colour, width);
    return style;
}

}  // namespace

TEST(Drawable, IsAnAtomicShapeWithHandlesEnabled) {
    drawtest::Blob shape;
    EXPECT_TRUE(shape.IsAtomic());
    EXPECT_TRUE(shape.HasHandlesEnabled());
    EXPECT_EQ(shape.AsDrawable(), &shape);
    EXPECT_EQ(shape.AsGroup(), nullptr);
    EXPECT_EQ(shape.AsComposite(), nullptr);
    EXPECT_EQ(shape.AsText(), nullptr);
    EXPECT_TRUE(shape.SetHandlesEnabled(false));
    EXPECT_FALSE(shape.HasHandlesEnabled());
    // IsText with a text annotation: the visitor's tests (they need the class).
}

TEST(Drawable, BoxIsTheHandlePointsAndTheDrawnBoxAddsTheMargin) {
    drawtest::Blob empty;
    EXPECT_EQ(empty.GetBoundingBox(), Rect(0, 0, 0, 0));

    Stroke stroke;
    stroke.SetPoint(1, Point(10, 4));
    EXPECT_EQ(stroke.GetBoundingBox(), Rect(0, 0, 10, 4));
    const AffineTransform doubled(2, 0, 0, 2, 1, 1);
    EXPECT_EQ(stroke.GetBoundingBox(&doubled), Rect(1, 1, 20, 8));

    // The margin: handle half size 5, handle pen 1, the pen width, and 1.
    stroke.SetStyle(PenOf(2));
    EXPECT_DOUBLE_EQ(stroke.GetDrawingMargin(), 9.0);
    EXPECT_EQ(stroke.GetDrawnBoundingBox(), Rect(-9, -9, 28, 22));
    EXPECT_EQ(stroke.GetDrawnBoundingBox(&doubled), Rect(-8, -8, 38, 26));
    // The toolkit's default pen reads as width -1.
    Stroke plain;
    EXPECT_DOUBLE_EQ(plain.GetDrawingMargin(), 6.0);
}

TEST(Drawable, HandleDrawerFollowsTheStateAndTheHandlesFlag) {
    struct Case {
        State* state;
        int advances;
        bool enabled;
        HandleDrawer expected;
    };
    const Case cases[] = {
        {new State, 0, true, nullptr},
        {new StateNS, 1, true, &DrawSquareHandle},
        {new StateNR, 1, true, &DrawRoundHandle},
        {new StateNSR, 2, true, &DrawRoundHandle},
        {new StateNS, 1, false, &DrawGreyHandle},
        {new StateNR, 1, false, &DrawGreyHandle},
        {new StateNS, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        Stroke shape;
        shape.SetState(c.state);
        for (int i = 0; i < c.advances; ++i) shape.Select(true);
        shape.SetHandlesEnabled(c.enabled);
        EXPECT_EQ(shape.GetHandleDrawer(), c.expected)
            << shape.GetState()->GetName() << " at " << shape.GetState()->GetValue() << ", enabled " << c.enabled;
    }
}

TEST(Drawable, HandleQueriesNeedHandlesEnabled) {
    Stroke shape;
    EXPECT_EQ(shape.HitTestHandle(Point(10, 1)), 1);
    EXPECT_EQ(shape.GetHandlesInRect(Rect(-1, -1, 5, 5)), std::vector<int>{0});
    shape.SetHandlesEnabled(false);
    EXPECT_EQ(shape.HitTestHandle(Point(10, 1)), -1);
    EXPECT_TRUE(shape.GetHandlesInRect(Rect(-1, -1, 5, 5)).empty());
}

TEST(Drawable, RenderDrawsShapeThenHandlesThenCentreMarker) {
    RecordingContext gc;
    DrawingContext dc(&gc);
    Stroke shape;
    shape.SetStyle(PenOf(3, *wxBLUE));
    shape.SetTransform(AffineTransform(2, 0, 0, 2, 5, 5));
    shape.SetState(new StateNS);
    shape.Select(true);
    shape.Set(Node::FlagCentreMarker, true);
    shape.SetPosition(Point(5, 0));
    shape.Render(dc);

    // Save, the line, one square per handle, the two lines of the cross, restore
    // (a pop and the base transform set again).
    ASSERT_GE(gc.ops.size(), 3u);
    EXPECT_EQ(gc.ops.front().kind, Op::kPush);
    EXPECT_EQ(gc.ops[gc.ops.size() - 2].kind, Op::kPop);
    EXPECT_EQ(gc.ops.back().kind, Op::kSetTransform);
    auto figures = gc.Figures();
    ASSERT_EQ(figures.size(), 5u);
    EXPECT_EQ(figures[0].kind, Op::kStroke);
    EXPECT_EQ(figures[0].pen.colour, *wxBLUE);  // the shape's own style
    EXPECT_DOUBLE_EQ(figures[0].pen.width, 3.0);
    auto line = figures[0].Points();
    EXPECT_EQ(line[0], Point(5, 5));  // mapped by the shape's transform
    EXPECT_EQ(line[1], Point(25, 5));
    EXPECT_EQ(figures[1].kind, Op::kDraw);
    EXPECT_EQ(figures[2].kind, Op::kDraw);
    // The cross: 5 device pixels over a scale of 2 is 2 units each way.
    EXPECT_EQ(figures[3].Points()[0], Point(11, 5));
    EXPECT_EQ(figures[3].Points()[1], Point(19, 5));
    EXPECT_EQ(figures[4].Points()[0], Point(15, 1));
    EXPECT_TRUE(dc.GetTransform().IsIdentity());

    // A context that hides handles draws the shape and the cross only.
    RecordingContext quiet;
    DrawingContext hiding(&quiet);
    hiding.SetHideHandles(true);
    shape.Render(hiding);
    EXPECT_EQ(quiet.Figures().size(), 3u);

    // A hidden or suppressed shape draws nothing at all.
    for (int variant = 0; variant < 2; ++variant) {
        RecordingContext none;
        DrawingContext context(&none);
        Stroke hidden;
        if (variant == 0)
            hidden.SetVisible(false);
        else
            hidden.Suppress(true);
        hidden.Render(context);
        EXPECT_TRUE(none.ops.empty());
    }
}
