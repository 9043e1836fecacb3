// Multi-point shapes: the point list and its handle and centroid invariants,
// the polyline's segments (hit and drawn) and the free-hand line's frame.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/defaults.h"
#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes_support.h"
#include "annotation/state.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::CodeListener;
using shapetest::kContentPair;
using shapetest::PenStyle;

namespace {

// Builds a shape one AppendPoint call at a time. The template parameter lets the same helper build
// a Freehand.
template <class T = PolyLine>
std::unique_ptr<T> Through(const std::vector<Point>& points) {
    auto shape = std::make_unique<T>();
    for (const Point& p : points) shape->AppendPoint(p);
    return shape;
}

// The invariants every change keeps: one handle per point, position at the centroid.
void ExpectInvariants(const MultiPointShape& shape, const char* what) {
    EXPECT_EQ(shape.GetHandlePoints(), shape.GetPoints()) << what;
    // The position is compared only when there are points; an empty shape's centroid of (0, 0) is
    // checked on its own.
    if (shape.GetPointCount() > 0) {
        EXPECT_EQ(shape.GetPosition(), shape.GetCentroid()) << what;
    }
}

}  // namespace

TEST(MultiPointShape, AppendKeepsHandlesAndCentroid) {
    auto line = Through({{0, 0}, {10, 0}, {10, 10}});
    ExpectInvariants(*line, "append");
    // The centroid of (0, 0), (10, 0) and (10, 10) is (20 / 3, 10 / 3).
    EXPECT_NEAR(line->GetPosition().x, 20.0 / 3.0, 1e-12);
    EXPECT_NEAR(line->GetPosition().y, 10.0 / 3.0, 1e-12);
    EXPECT_EQ(line->GetTypeWord(), "polyline");
    EXPECT_TRUE(line->Has(Node::FlagPolyline));
    EXPECT_FALSE(line->HasFixedPointCount());

    // Appending one of its own points, many times over so the vector grows.
    for (int i = 0; i < 20; ++i) line->AppendPoint(line->GetPoints()[1]);
    // The appended value comes from the very vector being grown, yet the last point still reads
    // (10, 0).
    EXPECT_EQ(line->GetPoints().back(), Point(10, 0));
    ExpectInvariants(*line, "self append");
    // 3 + 20 = 23 points, so index 22 is the last one. Index -1 and index 23 give null, and
    // GetPoint out of range gives (0, 0).
    EXPECT_EQ(line->GetPointAt(22), &line->GetPoints()[22]);
    EXPECT_EQ(line->GetPointAt(-1), nullptr);
    EXPECT_EQ(line->GetPointAt(23), nullptr);
    EXPECT_EQ(line->GetPoint(23), Point(0, 0));
}

TEST(MultiPointShape, ChangesOfThePointList) {
    struct Case {
        const char* name;
        std::function<bool(PolyLine&)> change;  // answers the operation's result (true for void ones)
        std::vector<Point> points;
        std::vector<int> codes;
        bool result;
    };
    const std::vector<Point> start = {{0, 0}, {10, 0}, {10, 10}};
    const Case cases[] = {
        {"set last",
         [](PolyLine& s) {
             // For SetPoint, -1 picks the last point, unlike GetPointAt, where -1 gives null.
             return s.SetPoint(-1, {5, 5}), true;
         },
         {{0, 0}, {10, 0}, {5, 5}},
         kContentPair,
         true},
        {"set first",
         [](PolyLine& s) {
             return s.SetPoint(0, {1, 1}), true;
         },
         {{1, 1}, {10, 0}, {10, 10}},
         kContentPair,
         true},
        {"set out of range",
         [](PolyLine& s) {
             // An index past the end leaves the points as they are but still sends the content
             // pair.
             return s.SetPoint(7, {5, 5}), true;
         },
         start, kContentPair, true},
        {"drag",
         [](PolyLine& s) {
             // The drag adds the offset (2, 3) to point 1, giving (12, 3), and returns the handle
             // index.
             return s.DragHandle(1, {2, 3}) == 1;
         },
         {{0, 0}, {12, 3}, {10, 10}},
         kContentPair,
         true},
        {"drag past the points",
         [](PolyLine& s) {
             // A handle past the last point returns its index unchanged and sends no notice.
             return s.DragHandle(3, {2, 3}) == 3;
         },
         start,
         {},
         true},
        {"remove middle", [](PolyLine& s) { return s.RemovePoint(1); }, {{0, 0}, {10, 10}}, kContentPair, true},
        {"remove last", [](PolyLine& s) { return s.RemovePoint(-1); }, {{0, 0}, {10, 0}}, kContentPair, true},
        {"remove out of range", [](PolyLine& s) { return s.RemovePoint(3); }, start, {}, false},
        {"remove below -1", [](PolyLine& s) { return s.RemovePoint(-2); }, start, {}, false},
        {"append a list",
         [](PolyLine& s) {
             return s.AppendPoints({{20, 10}, {20, 0}}), true;
         },
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}},
         kContentPair,
         true},
        {"append its own points",
         [](PolyLine& s) { return s.AppendPoints(s.GetPoints()), true; },
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 0}, {10, 10}},
         kContentPair,
         true},
        {"append its own handles",
         [](PolyLine& s) { return s.AppendPoints(s.GetHandlePoints()), true; },
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 0}, {10, 10}},
         kContentPair,
         true},
        {"append an empty list", [](PolyLine& s) { return s.AppendPoints({}), true; }, start, {}, true},
    };
    // Each case starts from the same three points with a fresh listener, and the invariants are
    // checked after each change.
    for (const Case& c : cases) {
        auto shape = Through(start);
        CodeListener heard(*shape);
        EXPECT_EQ(c.change(*shape), c.result) << c.name;
        EXPECT_EQ(shape->GetPoints(), c.points) << c.name;
        EXPECT_EQ(heard.codes, c.codes) << c.name;
        ExpectInvariants(*shape, c.name);
    }
    PolyLine empty;
    CodeListener heard(empty);
    // On an empty shape, setting the last point, removing it or dragging handle 0 all do nothing
    // and send no notice.
    empty.SetPoint(-1, Point(1, 1));
    EXPECT_FALSE(empty.RemovePoint(-1));
    EXPECT_EQ(empty.DragHandle(0, Point(1, 1)), 0);
    EXPECT_TRUE(heard.codes.empty());
    EXPECT_EQ(empty.GetCentroid(), Point(0, 0));
}

// A list appended at once ends exactly where appending its points one by one
// does: the same points, handles and position, to the last bit.
TEST(MultiPointShape, AppendingAListEndsAsAppendingEachPoint) {
    std::vector<Point> points;
    // A thousand points with inexact fractions, so any difference in summation order would show in
    // the last bits of the position compared below.
    for (int i = 0; i < 1000; ++i) points.emplace_back(0.1 * i + 1.0 / 3.0, std::sin(i * 0.37) * 1e3);
    auto oneByOne = Through(points);
    PolyLine atOnce;
    atOnce.AppendPoints(points);
    EXPECT_EQ(atOnce.GetPoints(), oneByOne->GetPoints());
    EXPECT_EQ(atOnce.GetHandlePoints(), oneByOne->GetHandlePoints());
    EXPECT_EQ(atOnce.GetPosition(), oneByOne->GetPosition());
}

TEST(MultiPointShape, CopiesAndAssignmentsCarryPointsAndClosedFlag) {
    auto source = Through({{1, 1}, {2, 2}});
    source->SetClosed(true);
    std::unique_ptr<Node> clone(source->Clone());
    auto& copy = dynamic_cast<PolyLine&>(*clone);
    EXPECT_EQ(copy.GetPoints(), source->GetPoints());
    // The closed flag is carried through Clone and Assign along with the points.
    EXPECT_TRUE(copy.IsClosed());
    ExpectInvariants(copy, "clone");

    PolyLine target;
    Freehand hand;
    hand.AppendPoint(Point(9, 9));
    target.Assign(*source);
    EXPECT_EQ(target.GetPoints(), source->GetPoints());
    EXPECT_TRUE(target.IsClosed());
    hand.Assign(*source);  // a free-hand line takes only a free-hand line
    // The free-hand line keeps its own single point after being assigned from a plain polyline.
    EXPECT_EQ(hand.GetPoints(), std::vector<Point>{Point(9, 9)});
}

TEST(PolyLine, HitTestFollowsTheSegmentsSquareEnded) {
    auto line = Through({{0, 0}, {10, 0}, {10, 10}});
    line->SetStyle(PenStyle(0, true));  // tolerance 3
    struct Case {
        Point point;
        bool hit;
    };
    const Case cases[] = {
        {{5, 2}, true},  {{5, 3}, true},  {{5, 3.1}, false}, {{-3, 0}, true},  {{-3.5, 0}, false},
        {{12, 5}, true}, {{5, 5}, false}, {{10, 13}, true},  {{13, 13}, true},  // corner of the grown box
    };
    for (const Case& c : cases) EXPECT_EQ(line->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

    auto single = Through({{0, 0}});
    // A single point has no segment, so nothing hits it.
    EXPECT_FALSE(single->HitTest(Point(0, 0)));
    line->Suppress(true);
    EXPECT_FALSE(line->HitTest(Point(5, 0)));
}

TEST(PolyLine, DrawsStrokedSegmentsOrACrossForOnePoint) {
    RecordingContext gc;
    DrawingContext dc(&gc);
    auto line = Through({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    line->SetStyle(PenStyle(2, true));
    dc.SetStyle(line->GetStyle());
    line->Draw(dc);
    auto figures = gc.Figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].kind, Op::kStroke);  // never filled, even with a brush
    // The four points, ending back at (0, 0), go out in one stroke in their own order.
    EXPECT_EQ(figures[0].Points(), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));

    RecordingContext one;
    DrawingContext oneDc(&one);
    // At scale 3 the point (5, 5) lands at (15, 15). Arms of 3 each way around it show the cross
    // is sized in device pixels, not local units.
    oneDc.Concat(AffineTransform(3, 0, 0, 3, 0, 0));
    Through({{5, 5}})->Draw(oneDc);
    auto cross = one.OfKind(Op::kStroke);
    ASSERT_GE(cross.size(), 2u);
    EXPECT_EQ(cross[0].Points(), (std::vector<Point>{{12, 15}, {18, 15}}));  // 3 device pixels each way

    RecordingContext none;
    DrawingContext noneDc(&none);
    PolyLine().Draw(noneDc);
    // An empty shape and a shape with a non-finite point both draw nothing.
    Through({{0, 0}, {std::numeric_limits<double>::infinity(), 0}})->Draw(noneDc);
    EXPECT_TRUE(none.Figures().empty());
}

// A long self-crossing polyline reaches the graphics context in short runs
// (one path of it would cost the backend more than the square of its
// segments): each run takes up where the last ended, and all of them pass
// through every point in order.
TEST(PolyLine, ALongZigzagIsStrokedInShortRuns) {
    std::vector<Point> points;
    // The points alternate between x = 0 and x = 3000, climbing by 0.25 each time, so the segments
    // cross one another throughout.
    for (int i = 0; i < 10000; ++i) points.emplace_back(i % 2 == 0 ? 0 : 3000, i * 0.25);
    auto line = std::make_unique<PolyLine>();
    line->AppendPoints(points);
    line->SetStyle(PenStyle(2, false));
    RecordingContext gc;
    DrawingContext dc(&gc);
    dc.SetStyle(line->GetStyle());
    line->Draw(dc);
    const auto strokes = gc.OfKind(Op::kStroke);
    // Every figure is a stroke, and there is more than one, so the line was split into runs.
    ASSERT_EQ(gc.Figures().size(), strokes.size());
    ASSERT_GT(strokes.size(), 1u);
    std::vector<Point> through = strokes[0].Points();
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const std::vector<Point> run = strokes[i].Points();
        // A run of at most kStrokeRun segments has at most kStrokeRun + 1 points.
        ASSERT_LE(run.size(), DrawingContext::kStrokeRun + 1) << "run " << i;
        if (i == 0) continue;
        // Each run starts on the point where the previous one ended. Its first point is dropped
        // when joining, so the joined list can be compared to the original.
        ASSERT_EQ(run.front(), through.back()) << "run " << i;
        through.insert(through.end(), run.begin() + 1, run.end());
    }
    EXPECT_EQ(through, points);
}

TEST(Freehand, ShowsADashedFrameAndNoGrabbableHandles) {
    auto hand = Through<Freehand>({{0, 0}, {20, 5}, {10, 10}});
    EXPECT_EQ(hand->GetTypeWord(), "freehand");
    EXPECT_TRUE(hand->Has(Node::FlagPolyline));
    // No handle can be grabbed, even exactly on a point.
    EXPECT_EQ(hand->HitTestHandle(Point(0, 0)), -1);
    std::unique_ptr<Node> copy(hand->Clone());
    EXPECT_EQ(copy->GetTypeWord(), "freehand");
    EXPECT_NE(dynamic_cast<Freehand*>(copy.get()), nullptr);

    Style style = PenStyle(4, false);
    style.pen.SetColour(wxColour(255, 0, 0));
    hand->SetStyle(style);
    hand->SetState(new StateNS);
    // With a state set and the shape selected, rendering adds the frame after the line.
    hand->Select(true);
    RecordingContext gc;
    DrawingContext dc(&gc);
    hand->Render(dc);
    auto figures = gc.Figures();
    ASSERT_EQ(figures.size(), 2u);  // the line, then the frame; no handle markers
    EXPECT_DOUBLE_EQ(figures[0].pen.width, 4.0);
    EXPECT_EQ(figures[1].kind, Op::kDraw);
    // The frame bounds the points' box (0, 0) to (20, 10). It is drawn one pixel wide and
    // long-dashed in the shape's own pen colour, while the line keeps its width of 4.
    EXPECT_EQ(BoundingRect(figures[1].Points()), Rect(0, 0, 20, 10));
    EXPECT_DOUBLE_EQ(figures[1].pen.width, 1.0);
    EXPECT_EQ(figures[1].pen.style, wxPENSTYLE_LONG_DASH);
    EXPECT_EQ(figures[1].pen.colour, wxColour(255, 0, 0));

    // Not selected: no frame.
    hand->Select(false);
    RecordingContext plain;
    DrawingContext plainDc(&plain);
    hand->Render(plainDc);
    EXPECT_EQ(plain.Figures().size(), 1u);
}
