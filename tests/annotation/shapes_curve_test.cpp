// The Bezier path and the spline: the Catmull-Rom control points of the worked
// examples, the cached path and its rebuilds, hits along curves and closing
// lines, and what is drawn for each number of points.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_pixels.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/bezier_path.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes_support.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using drawtest::Segment;
using shapetest::PenStyle;

namespace {

template <class T>
std::unique_ptr<T> Through(const std::vector<Point>& points) {
    auto shape = std::make_unique<T>();
    for (const Point& p : points) shape->AppendPoint(p);
    return shape;
}

void ExpectPointsNear(const std::vector<Point>& actual, const std::vector<Point>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << what << " point " << i;
    }
}

}  // namespace

TEST(Spline, ControlPointsOfTheWorkedExamples) {
    struct Case {
        const char* name;
        std::vector<Point> through;
        std::vector<Point> controls;
    };
    const Case cases[] = {
        {"corner", {{0, 0}, {60, 0}, {60, 60}}, {{0, 0}, {10, 0}, {50, -10}, {60, 0}, {70, 10}, {60, 50}, {60, 60}}},
        {"two points", {{0, 0}, {60, 0}}, {{0, 0}, {10, 0}, {50, 0}, {60, 0}}},
        {"one point", {{5, 5}}, {}},
        {"coincident", {{3, 3}, {3, 3}, {3, 3}}, {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        auto spline = Through<Spline>(c.through);
        ExpectPointsNear(spline->GetBezierPath().GetPoints(), c.controls, c.name);
        EXPECT_FALSE(spline->GetBezierPath().IsClosed()) << c.name;
    }
    // The reversed form walks the points from the last to the first.
    BezierPath reversed;
    EXPECT_TRUE(AppendCatmullRomBezierReversed({{60, 60}, {60, 0}, {0, 0}}, reversed));
    ExpectPointsNear(reversed.GetPoints(), {{0, 0}, {10, 0}, {50, -10}, {60, 0}, {70, 10}, {60, 50}, {60, 60}},
                     "reversed");
    EXPECT_FALSE(AppendCatmullRomBezier(std::vector<Point>{{1, 1}}, reversed));
    EXPECT_EQ(reversed.GetPointCount(), 7);
}

TEST(Spline, PathIsCachedUntilThePointsChange) {
    auto spline = Through<Spline>({{0, 0}, {60, 0}, {60, 60}});
    EXPECT_EQ(spline->GetTypeWord(), "spline");
    EXPECT_TRUE(spline->Has(Node::FlagPolyline));
    EXPECT_FALSE(spline->IsPathValid());
    BezierPath* first = &spline->GetBezierPath();
    EXPECT_TRUE(spline->IsPathValid());
    EXPECT_EQ(&spline->GetBezierPath(), first);

    spline->DragHandle(2, Point(0, 30));
    EXPECT_FALSE(spline->IsPathValid());
    RecordingContext gc;
    DrawingContext dc(&gc);
    spline->Draw(dc);  // drawing rebuilds it
    EXPECT_TRUE(spline->IsPathValid());
    EXPECT_EQ(spline->GetBezierPath().GetPoints().back(), Point(60, 90));

    // A copy rebuilds its own; an assignment takes the source's cached path.
    Spline copy(*spline);
    EXPECT_FALSE(copy.IsPathValid());
    Spline assigned;
    assigned.Assign(*spline);
    EXPECT_TRUE(assigned.IsPathValid());
    EXPECT_NE(&assigned.GetBezierPath(), &spline->GetBezierPath());
    EXPECT_EQ(assigned.GetBezierPath().GetPoints(), spline->GetBezierPath().GetPoints());
    Spline fresh;
    fresh.Assign(copy);  // the source has no path yet
    EXPECT_FALSE(fresh.IsPathValid());
    EXPECT_EQ(fresh.GetBezierPath().GetPointCount(), 7);
}

TEST(Spline, DrawsCurveLineOrCrossByItsPointCount) {
    struct Case {
        std::vector<Point> points;
        std::vector<Segment::Kind> kinds;  // of the first figure
        int figures;
        Op::Kind kind;
    };
    const Case cases[] = {
        {{{0, 0}, {60, 0}, {60, 60}}, {Segment::kMove, Segment::kCurve, Segment::kCurve}, 1, Op::kDraw},
        {{{0, 0}, {60, 0}}, {Segment::kMove, Segment::kLine}, 1, Op::kStroke},
        {{{5, 5}}, {Segment::kMove, Segment::kLine}, 2, Op::kStroke},  // the two strokes of a cross
        {{}, {}, 0, Op::kStroke},
    };
    for (const Case& c : cases) {
        auto spline = Through<Spline>(c.points);
        spline->SetStyle(PenStyle(1, true));
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetStyle(spline->GetStyle());
        spline->Draw(dc);
        const auto figures = gc.Figures();
        ASSERT_EQ(static_cast<int>(figures.size()), c.figures) << c.points.size() << " points";
        if (figures.empty()) continue;
        EXPECT_EQ(figures[0].kind, c.kind);
        std::vector<Segment::Kind> kinds;
        for (const Segment& s : figures[0].path) kinds.push_back(s.kind);
        EXPECT_EQ(kinds, c.kinds) << c.points.size() << " points";
    }
    // Filled with a brush, the open curve is filled odd-even.
    auto spline = Through<Spline>({{0, 0}, {60, 0}, {60, 60}});
    spline->SetStyle(PenStyle(1, true));
    RecordingContext gc;
    DrawingContext dc(&gc);
    dc.SetStyle(spline->GetStyle());
    spline->Draw(dc);
    EXPECT_EQ(gc.Figures()[0].fillRule, wxODDEVEN_RULE);
    EXPECT_TRUE(gc.Figures()[0].brush.set);
}

// A long filled spline: its curve is filled once as a whole, then stroked in
// short runs of curves from its first point to its last.
TEST(Spline, ALongFilledSplineIsFilledWholeAndStrokedInShortRuns) {
    std::vector<Point> points;
    for (int i = 0; i < 1000; ++i) points.emplace_back(i % 2 == 0 ? 0 : 3000, i * 1.5);
    auto spline = std::make_unique<Spline>();
    spline->AppendPoints(points);
    spline->SetStyle(PenStyle(2, true));
    RecordingContext gc;
    DrawingContext dc(&gc);
    dc.SetStyle(spline->GetStyle());
    spline->Draw(dc);
    const auto figures = gc.Figures();
    ASSERT_GT(figures.size(), 2u);
    EXPECT_EQ(figures[0].kind, Op::kFill);
    EXPECT_EQ(figures[0].fillRule, wxODDEVEN_RULE);
    EXPECT_EQ(figures[0].Points(), spline->GetBezierPath().GetPoints());
    std::vector<Point> through = figures[1].Points();
    for (std::size_t i = 1; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].kind, Op::kStroke) << i;
        const std::vector<Point> run = figures[i].Points();
        ASSERT_LE(run.size(), 3 * DrawingContext::kStrokeRun + 1) << "run " << i;
        if (i == 1) continue;
        ASSERT_EQ(run.front(), through.back()) << "run " << i;
        through.insert(through.end(), run.begin() + 1, run.end());
    }
    EXPECT_EQ(through, spline->GetBezierPath().GetPoints());
}

TEST(Spline, HitsFollowTheCurveTheLineOrNothing) {
    struct Case {
        std::vector<Point> points;
        Point probe;
        bool hit;
    };
    const Case cases[] = {
        {{{0, 0}, {60, 0}, {60, 60}}, {30, -2}, true},   // near the curve, which bows upwards here
        {{{0, 0}, {60, 0}, {60, 60}}, {30, 20}, false},  // inside the bend, away from the curve
        {{{0, 0}, {60, 0}, {60, 60}}, {64, 30}, true},
        {{{0, 0}, {60, 0}}, {30, 2.9}, true},
        {{{0, 0}, {60, 0}}, {30, 3}, false},  // plain comparison with the tolerance
        {{{0, 0}, {60, 0}}, {64, 0}, false},  // outside the grown box
        {{{5, 5}}, {5, 5}, false},
    };
    for (const Case& c : cases) {
        auto spline = Through<Spline>(c.points);
        spline->SetStyle(PenStyle(0, false));  // tolerance 3
        EXPECT_EQ(spline->HitTest(c.probe), c.hit) << c.points.size() << " points at " << c.probe.x << "," << c.probe.y;
    }
    // The box of three or more points is the box of the control points.
    auto spline = Through<Spline>({{0, 0}, {60, 0}, {60, 60}});
    EXPECT_EQ(spline->GetBoundingBox(), Rect(0, -10, 70, 70));
    const AffineTransform shift(1, 0, 0, 1, 5, 5);
    EXPECT_EQ(spline->GetBoundingBox(&shift), Rect(5, -5, 70, 70));
}

TEST(BezierPath, IncompleteTriplesAndTheClosingLine) {
    auto five = Through<BezierPath>({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {99, 99}});
    EXPECT_EQ(five->GetSegmentCount(), 1);
    RecordingContext gc;
    DrawingContext dc(&gc);
    five->Draw(dc);
    ASSERT_EQ(gc.Figures().size(), 1u);
    EXPECT_EQ(gc.Figures()[0].path.size(), 2u);  // a move and one curve: the fifth point is ignored

    auto three = Through<BezierPath>({{0, 0}, {10, 10}, {20, 0}});
    three->SetStyle(PenStyle(0, false));
    RecordingContext nothing;
    DrawingContext nothingDc(&nothing);
    three->Draw(nothingDc);
    EXPECT_TRUE(nothing.Figures().empty());
    EXPECT_FALSE(three->HitTest(Point(10, 0)));
    three->SetClosed(true);
    EXPECT_TRUE(three->HitTest(Point(10, 0)));  // on the line from the first to the last point
    EXPECT_FALSE(three->HitTest(Point(10, 8)));

    std::unique_ptr<Node> copy(five->Clone());
    EXPECT_EQ(dynamic_cast<BezierPath&>(*copy).GetPoints(), five->GetPoints());
}

TEST(SplinePixels, CurvePassesThroughItsPointsOnTheViewersPath) {
    auto spline = Through<Spline>({{10, 50}, {50, 10}, {90, 50}});
    Style style;
    style.pen = wxPen(wxColour(0, 0, 0), 2);
    spline->SetStyle(style);
    drawtest::PixelCanvas canvas(100, 70);
    spline->Render(canvas.Context());
    const wxImage& image = canvas.Image();
    for (const Point& p : spline->GetPoints()) {
        EXPECT_TRUE(drawtest::InkNear(image, static_cast<int>(p.x), static_cast<int>(p.y), 2))
            << drawtest::Describe(image, static_cast<int>(p.x), static_cast<int>(p.y));
    }
    EXPECT_FALSE(drawtest::Inked(image, 50, 40)) << "an unfilled curve: " << drawtest::Describe(image, 50, 40);
}
