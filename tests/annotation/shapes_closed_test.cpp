// Circle, ellipse and rectangle: handles, hit zones with and without a fill,
// drags (including drags across the centre or the opposite edge), drawing.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/ellipse.h"
#include "annotation/shapes/rectangle.h"
#include "annotation/shapes_support.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::CodeListener;
using shapetest::kContentPair;
using shapetest::PenStyle;

namespace {

std::vector<Point> Handles(const Node& node) { return node.GetHandlePoints(); }

// The box of every point of the figures drawn.
Rect DrawnBox(const RecordingContext& gc) {
    std::vector<Point> points;
    for (const Op& op : gc.Figures()) {
        for (const Point& p : op.Points()) points.push_back(p);
    }
    return BoundingRect(points);
}

}  // namespace

// Deflate shrinks the rect by dx on the left and right and by dy on the top and bottom only when 2
// * dx is less than the width and 2 * dy is less than the height. Otherwise the whole rect stays
// as it was. The last case fails on height alone (2 * 1 is not less than 2), so the width is kept
// as well.
TEST(Rect, DeflateKeepsARectangleTooSmallForTheBand) {
    struct Case {
        Rect rect;
        double dx, dy;
        Rect expected;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 8), 2, 1, Rect(2, 1, 6, 6)},
        {Rect(0, 0, 4, 4), 3, 3, Rect(0, 0, 4, 4)},  // 2 * 3 is not less than 4
        {Rect(0, 0, 6, 6), 3, 1, Rect(0, 0, 6, 6)},  // exactly twice the width: unchanged
        {Rect(0, 0, 10, 2), 1, 1, Rect(0, 0, 10, 2)},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        r.Deflate(c.dx, c.dy);
        EXPECT_EQ(r, c.expected) << c.rect.width << "x" << c.rect.height << " by " << c.dx << "," << c.dy;
    }
}

TEST(Circle, ConstructorsSetRadiusHandlesAndTypeWord) {
    // The radius is the distance from the centre to the given point: (3, 4) away gives 5. Handles
    // run top, right, bottom, left.
    const Circle fromPoint("c", Point(10, 10), Point(13, 14));
    EXPECT_DOUBLE_EQ(fromPoint.GetRadius(), 5.0);
    EXPECT_EQ(Handles(fromPoint), (std::vector<Point>{{10, 5}, {15, 10}, {10, 15}, {5, 10}}));
    EXPECT_EQ(fromPoint.GetTypeWord(), "circle");
    EXPECT_EQ(fromPoint.GetId(), "c");

    const Circle atOrigin("o", 2.0);
    EXPECT_EQ(Handles(atOrigin), (std::vector<Point>{{0, -2}, {2, 0}, {0, 2}, {-2, 0}}));
    // A negative radius is kept as given, and GetRadius reports its magnitude.
    const Circle negative("n", Point(1, 1), -3.0);
    EXPECT_DOUBLE_EQ(negative.GetRadius(), 3.0);
    EXPECT_DOUBLE_EQ(negative.GetSignedRadius(), -3.0);
    EXPECT_EQ(negative.GetPoint(0), Point(1, 1));
    EXPECT_EQ(negative.GetPointCount(), 1);
    // The circle stores one point, its centre, and that count can't change.
    EXPECT_TRUE(negative.HasFixedPointCount());
}

TEST(Circle, HitZoneDependsOnTheFill) {
    // Radius 10 at the origin, pen width 0: the tolerance is 3.
    struct Case {
        Point point;
        bool filled, hit;
    };
    // Without a fill, only the band where the distance from the centre lies strictly between 7 and
    // 13 is hit. With a fill, anything nearer than 13 is hit.
    const Case cases[] = {
        {{0, 0}, true, true},     {{0, 0}, false, false},   // centre: only a filled circle
        {{9, 0}, false, true},    {{9, 0}, true, true},     // one unit inside the outline
        {{12.9, 0}, false, true}, {{12.9, 0}, true, true},  // just inside the tolerance outside
        {{13, 0}, false, false},  {{13, 0}, true, false},   // at the tolerance: plain comparison
        {{0, 6.9}, false, false}, {{0, 7.1}, false, true},  // inner edge of the band
    };
    for (const Case& c : cases) {
        Circle circle("c", 10.0);
        circle.SetStyle(PenStyle(0, c.filled));
        EXPECT_EQ(circle.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y << " filled " << c.filled;
    }
    Circle hidden("c", 10.0);
    hidden.SetStyle(PenStyle(0, true));
    hidden.SetVisible(false);
    // An invisible circle is missed even at the centre of its fill.
    EXPECT_FALSE(hidden.HitTest(Point(0, 0)));
}

TEST(Circle, DragsMoveTheSignedRadius) {
    struct Case {
        int index;
        Point delta;
        double signedRadius;
    };
    // Each side handle changes the radius along its own axis only. The top handle starts at (0,
    // -5); moving it by (0, 20) puts it at (0, 15), so the signed radius becomes -15. The right
    // handle moved by (3, 9) lands at x 8, giving 8. The left handle moved by (4, 0) lands at x
    // -1, giving 1. Index 7 matches no handle and keeps 5, yet the drag still notifies and returns
    // 7.
    const Case cases[] = {
        {Circle::kTop, {0, 20}, -15}, {Circle::kTop, {0, -2}, 7}, {Circle::kRight, {3, 9}, 8},
        {Circle::kBottom, {9, 3}, 8}, {Circle::kLeft, {4, 0}, 1}, {7, {4, 4}, 5},
    };
    for (const Case& c : cases) {
        Circle circle("c", Point(0, 0), 5.0);
        CodeListener heard(circle);
        EXPECT_EQ(circle.DragHandle(c.index, c.delta), c.index);
        EXPECT_DOUBLE_EQ(circle.GetSignedRadius(), c.signedRadius) << "index " << c.index;
        EXPECT_EQ(circle.GetCentre(), Point(0, 0));
        EXPECT_EQ(heard.codes, kContentPair);
    }
    // Dragged past the centre: the handles lie mirrored, the drawing uses |r|.
    Circle circle("c", Point(50, 50), 5.0);
    // The top handle moves from (50, 45) by 20 to (50, 65), making the signed radius -15.
    circle.DragHandle(Circle::kTop, Point(0, 20));
    EXPECT_EQ(circle.GetHandle(Circle::kTop), Point(50, 65));
    RecordingContext gc;
    DrawingContext dc(&gc);
    circle.Draw(dc);
    // One filled-path figure is drawn with the odd-even rule; its box from 35 to 65 is a radius of
    // 15 about x 50.
    ASSERT_EQ(gc.Figures().size(), 1u);
    EXPECT_EQ(gc.Figures()[0].kind, Op::kDraw);
    EXPECT_EQ(gc.Figures()[0].fillRule, wxODDEVEN_RULE);
    const Rect box = DrawnBox(gc);
    EXPECT_NEAR(box.x, 35, 1e-6);
    EXPECT_NEAR(box.width, 30, 1e-6);
}

TEST(Circle, SetPointMovesTheCentreAndSetCentreAndPointNotifies) {
    Circle circle("c", Point(0, 0), 5.0);
    CodeListener heard(circle);
    // SetPoint at index 3 moves the centre, and the right handle follows, 5 to its right.
    circle.SetPoint(3, Point(10, 0));
    EXPECT_EQ(circle.GetCentre(), Point(10, 0));
    EXPECT_EQ(circle.GetHandle(Circle::kRight), Point(15, 0));
    circle.SetCentreAndPoint(Point(1, 1), Point(1, 4));
    // The new radius is the distance from (1, 1) to (1, 4), which is 3.
    EXPECT_DOUBLE_EQ(circle.GetRadius(), 3.0);
    // Two ContentChanging/ContentChanged pairs are heard across the two calls.
    EXPECT_EQ(heard.codes, (std::vector<int>{Node::ContentChanging, Node::ContentChanged, Node::ContentChanging,
                                             Node::ContentChanged}));
}

TEST(Ellipse, HitZoneSqueezesTheEllipseIntoACircle) {
    struct Case {
        Rect box;
        Point point;
        bool filled, hit;
    };
    // As the cases show, the point is squeezed into the box's circle. Box 40 by 20 has centre (20,
    // 10) and half-height 10, so x offsets are halved. With tolerance 3, (45, 10) has offset 25,
    // halved to 12.5, which is under 13 and hits; (47, 10) gives 13.5 and misses. (20, -4) is 14
    // from the centre and misses. A negative box is normalised first, and a zero-width box is hit
    // only within 3 of its centre.
    const Case cases[] = {
        {{0, 0, 40, 20}, {20, 10}, true, true},      {{0, 0, 40, 20}, {20, 10}, false, false},  // centre
        {{0, 0, 40, 20}, {40, 10}, true, true},      {{0, 0, 40, 20}, {40, 10}, false, true},   // right end
        {{0, 0, 40, 20}, {20, 0}, false, true},      {{0, 0, 40, 20}, {20, -4}, false, false},  // top
        {{0, 0, 40, 20}, {45, 10}, true, true},      {{0, 0, 40, 20}, {47, 10}, true, false},   // x halved
        {{0, 0, -40, -20}, {-40, -10}, false, true},                                            // a dragged-over box
        {{0, 0, 0, 20}, {0, 10}, false, true},       {{0, 0, 0, 20}, {0, 14}, false, false},    // flat: from the centre
    };
    for (const Case& c : cases) {
        Ellipse ellipse("e", c.box.TopLeft(), c.box.width, c.box.height);
        ellipse.SetStyle(PenStyle(0, c.filled));
        EXPECT_EQ(ellipse.HitTest(c.point), c.hit)
            << c.box.width << "x" << c.box.height << " at " << c.point.x << "," << c.point.y << " filled " << c.filled;
    }
}

TEST(Ellipse, DragsResizeAboutTheFixedCentre) {
    struct Case {
        int index;
        Point delta;
        Rect stored;  // x, y, width, height as stored
    };
    // The centre (20, 10) stays put, the opposite edge mirrors the dragged one, and only the delta
    // along the handle's axis counts. Top by 2 gives y 2 and height 16. Right by 5 gives width 50,
    // so x becomes -5. Bottom by -15 moves the bottom edge to 5, past the centre; the top mirrors
    // to 15 and the height is stored as -10. Index 4 leaves the box as it was but still notifies.
    const Case cases[] = {
        {Ellipse::kTop, {3, 2}, {0, 2, 40, 16}},
        {Ellipse::kRight, {5, 0}, {-5, 0, 50, 20}},
        {Ellipse::kBottom, {0, -15}, {0, 15, 40, -10}},
        {Ellipse::kLeft, {1, 7}, {1, 0, 38, 20}},
        {4, {9, 9}, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        Ellipse ellipse("e", Point(0, 0), 40, 20);
        CodeListener heard(ellipse);
        EXPECT_EQ(ellipse.DragHandle(c.index, c.delta), c.index);
        const Rect stored(ellipse.GetPoint(0).x, ellipse.GetPoint(0).y, ellipse.GetWidth(), ellipse.GetHeight());
        EXPECT_EQ(stored, c.stored) << "index " << c.index;
        EXPECT_EQ(ellipse.GetPosition(), Point(20, 10));
        EXPECT_EQ(heard.codes, kContentPair);
    }
    // A negative height: the box, the bounding box and the drawing use the
    // normalised box.
    Ellipse ellipse("e", Point(0, 0), 40, 20);
    ellipse.DragHandle(Ellipse::kBottom, Point(0, -15));
    // Normalising turns y 15 with height -10 into y 5 with height 10, and the bounding box is that
    // box under the given shift.
    EXPECT_EQ(ellipse.GetNormalizedBox(), Rect(0, 5, 40, 10));
    const AffineTransform shift(1, 0, 0, 1, 100, 0);
    EXPECT_EQ(ellipse.GetBoundingBox(&shift), Rect(100, 5, 40, 10));
    RecordingContext gc;
    DrawingContext dc(&gc);
    ellipse.Draw(dc);
    const Rect drawn = DrawnBox(gc);
    EXPECT_NEAR(drawn.y, 5, 1e-6);
    EXPECT_NEAR(drawn.height, 10, 1e-6);
}

TEST(Ellipse, CornersNormaliseAndHandlesSitAtTheEdgeMiddles) {
    // Corners given in either order are stored as the minimum corner, then the maximum. Handles
    // sit at the middles of the edges, in the order top, right, bottom, left.
    Ellipse ellipse("e", Point(40, 20), Point(0, 0));
    EXPECT_EQ(ellipse.GetTypeWord(), "ellipse");
    EXPECT_EQ(Handles(ellipse), (std::vector<Point>{{20, 0}, {40, 10}, {20, 20}, {0, 10}}));
    EXPECT_EQ(ellipse.GetPoint(0), Point(0, 0));
    EXPECT_EQ(ellipse.GetPoint(1), Point(40, 20));
    CodeListener heard(ellipse);
    // SetCorners normalises as well: (5, 9) and (1, 1) give the box (1, 1, 4, 8).
    ellipse.SetCorners(Point(5, 9), Point(1, 1));
    EXPECT_EQ(ellipse.GetNormalizedBox(), Rect(1, 1, 4, 8));
    EXPECT_EQ(heard.codes, kContentPair);
}

TEST(Rectangle, CornerDragsHandOverToTheHandleUnderThePointer) {
    struct Case {
        int index;
        Point delta;
        Rect box;
        int answer;
    };
    // Corner indices are 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left. The dragged
    // corner moves by the delta, the box is normalised, and the answer is the handle now under the
    // pointer. Top-left by (15, 0) reaches (15, 0), past the right edge at 10, so the box spans x
    // 10 to 15 and that corner is now top-right, 1. Top-right by (-15, 15) reaches (-5, 15) and
    // becomes bottom-left, 3. A collapsed box puts all corners at one point, and the first, 0, is
    // taken.
    const Case cases[] = {
        {Rectangle::kTopLeft, {15, 0}, {10, 0, 5, 10}, 1},  // past the right edge
        {Rectangle::kTopLeft, {2, 3}, {2, 3, 8, 7}, 0},
        {Rectangle::kTopRight, {-15, 15}, {-5, 10, 5, 5}, 3},  // past both edges
        {Rectangle::kBottomRight, {1, 1}, {0, 0, 11, 11}, 2},
        {Rectangle::kBottomLeft, {0, -20}, {0, -10, 10, 10}, 0},
        {Rectangle::kTopLeft, {10, 10}, {10, 10, 0, 0}, 0},  // collapsed: the first equal handle
        {9, {4, 4}, {0, 0, 10, 10}, 9},
    };
    for (const Case& c : cases) {
        Rectangle rectangle("r", Point(0, 0), Point(10, 10));
        CodeListener heard(rectangle);
        EXPECT_EQ(rectangle.DragHandle(c.index, c.delta), c.answer) << "index " << c.index;
        EXPECT_EQ(rectangle.GetBox(), c.box) << "index " << c.index;
        if (c.index < 4) {
            // SetCorners' own pair nests inside the drag's.
            EXPECT_EQ(heard.codes, (std::vector<int>{Node::ContentChanging, Node::ContentChanging, Node::ContentChanged,
                                                     Node::ContentChanged}));
        } else {
            // Index 9 moves nothing and returns itself, with a single pair.
            EXPECT_EQ(heard.codes, kContentPair);
        }
    }
}

TEST(Rectangle, UnfilledIsHitOnlyNearItsEdges) {
    struct Case {
        Rect box;
        Point point;
        bool filled, hit;
    };
    // With tolerance 3, an unfilled rectangle is hit between the box grown by 3 and the box shrunk
    // by 3. The outer bound includes -3 on the left but not 23 on the right. The 4 by 4 box can't
    // be shrunk by 3 (see Deflate above), so the inner box is the whole box and no point inside it
    // is hit, while (-1, 2) in the outer band is.
    const Case cases[] = {
        {{0, 0, 20, 20}, {10, 10}, true, true},  {{0, 0, 20, 20}, {10, 10}, false, false},
        {{0, 0, 20, 20}, {2, 10}, false, true},  {{0, 0, 20, 20}, {-3, 10}, false, true},  // left edge inclusive
        {{0, 0, 20, 20}, {23, 10}, true, false}, {{0, 0, 20, 20}, {22.9, 10}, false, true},
        {{0, 0, 4, 4}, {2, 2}, false, false},  // too small for a band: nothing inside is hit
        {{0, 0, 4, 4}, {-1, 2}, false, true},
    };
    for (const Case& c : cases) {
        Rectangle rectangle("r", c.box.TopLeft(), c.box.BottomRight());
        rectangle.SetStyle(PenStyle(0, c.filled));  // tolerance 3
        EXPECT_EQ(rectangle.HitTest(c.point), c.hit)
            << c.box.width << " at " << c.point.x << "," << c.point.y << " filled " << c.filled;
    }
}

TEST(Rectangle, EmptyConstructorHasNoHandlesAndAFlatOneIsDrawnAsALine) {
    Rectangle empty("r");
    // A rectangle built from a name alone has no corners and so no handles.
    EXPECT_EQ(empty.GetHandleCount(), 0);
    EXPECT_EQ(empty.GetTypeWord(), "rectangle");

    RecordingContext gc;
    DrawingContext dc(&gc);
    Rectangle flat("f", Point(0, 5), Point(30, 5));
    flat.Draw(dc);
    Rectangle full("b", Point(0, 0), Point(30, 5));
    full.Draw(dc);
    const auto figures = gc.Figures();
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].kind, Op::kStroke);
    // A zero-height rectangle is recorded as a stroke between its two corners instead of a
    // filled-path figure.
    EXPECT_EQ(figures[0].Points(), (std::vector<Point>{{0, 5}, {30, 5}}));
    EXPECT_EQ(figures[1].kind, Op::kDraw);
    EXPECT_EQ(full.GetPosition(), Point(15, 2.5));
    // FindHandle matches (30, 5), the bottom-right corner, index 2, and misses a point one unit
    // off.
    EXPECT_EQ(full.FindHandle(Point(30, 5)), 2);
    EXPECT_EQ(full.FindHandle(Point(31, 5)), -1);
}

TEST(ClosedShapes, SetPointOfABoxShapeChangesAndSendsNothing) {
    std::vector<std::unique_ptr<Drawable>> shapes;
    shapes.emplace_back(new Ellipse("e", Point(0, 0), Point(10, 10)));
    shapes.emplace_back(new Rectangle("r", Point(0, 0), Point(10, 10)));
    for (auto& shape : shapes) {
        CodeListener heard(*shape);
        // SetPoint on an ellipse or a rectangle neither changes the stored corners nor notifies.
        shape->SetPoint(0, Point(5, 5));
        shape->SetPoint(1, Point(50, 50));
        EXPECT_TRUE(heard.codes.empty()) << shape->GetTypeWord();
        EXPECT_EQ(shape->GetPoint(0), Point(0, 0));
        EXPECT_EQ(shape->GetPoint(1), Point(10, 10));
    }
}

TEST(ClosedShapes, AssignCopiesOnlyFromTheSameClassAndClonesKeepTheGeometry) {
    Circle circle("c", Point(1, 2), 3.0);
    Ellipse ellipse("e", Point(0, 0), 8, 4);
    Rectangle rectangle("r", Point(0, 0), Point(6, 6));

    Circle target("t", 1.0);
    // Assigning from another class leaves the target untouched, so the radius stays 1.
    target.Assign(ellipse);
    EXPECT_DOUBLE_EQ(target.GetRadius(), 1.0);
    target.Assign(circle);
    EXPECT_EQ(target.GetCentre(), Point(1, 2));
    // After assigning the circle, the top handle sits 3 above the centre (1, 2).
    EXPECT_EQ(target.GetHandle(Circle::kTop), Point(1, -1));

    Rectangle box("b");
    box.Assign(circle);
    // The rectangle built from a name alone keeps no handles after the ignored Assign and gains
    // four from the real rectangle's.
    EXPECT_EQ(box.GetHandleCount(), 0);
    box.Assign(rectangle);
    EXPECT_EQ(box.GetBox(), Rect(0, 0, 6, 6));
    EXPECT_EQ(box.GetHandleCount(), 4);

    Ellipse oval("o");
    oval.Assign(rectangle);
    // The ellipse built from a name alone keeps its empty box when handed a rectangle.
    EXPECT_EQ(oval.GetNormalizedBox(), Rect(0, 0, 0, 0));
    oval.Assign(ellipse);
    EXPECT_EQ(oval.GetNormalizedBox(), Rect(0, 0, 8, 4));

    std::unique_ptr<Node> copies[] = {std::unique_ptr<Node>(circle.Clone()), std::unique_ptr<Node>(ellipse.Clone()),
                                      std::unique_ptr<Node>(rectangle.Clone())};
    // Clones keep the dynamic type, so each cast succeeds, and they keep the geometry.
    EXPECT_DOUBLE_EQ(dynamic_cast<Circle&>(*copies[0]).GetRadius(), 3.0);
    EXPECT_EQ(dynamic_cast<Ellipse&>(*copies[1]).GetNormalizedBox(), Rect(0, 0, 8, 4));
    EXPECT_EQ(dynamic_cast<Rectangle&>(*copies[2]).GetBox(), Rect(0, 0, 6, 6));
    EXPECT_EQ(copies[2]->GetHandlePoints(), rectangle.GetHandlePoints());
}
