// The mandibular canal: the worked two-point tube (centre line, width handle,
// the 73-point outline with its caps), the width handle's drag and its limits,
// the caches, handle grabbing, and the two ways of drawing.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_pixels.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/mandibular_canal.h"
#include "annotation/shapes_support.h"
#include "annotation/state.h"
#include "annotation/visitor.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::CodeListener;
using shapetest::PenStyle;

namespace {

std::unique_ptr<MandibularCanal> Canal(const std::vector<Point>& points, int penWidth) {
    auto canal = std::make_unique<MandibularCanal>();
    canal->SetStyle(PenStyle(penWidth, false));
    for (const Point& p : points) canal->AppendPoint(p);
    return canal;
}

void ExpectNear(const Point& actual, const Point& expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace

TEST(MandibularCanal, TwoPointTubeOfTheWorkedExample) {
    auto canal = Canal({{0, 0}, {100, 0}}, 10);
    EXPECT_EQ(canal->GetTypeWord(), "canal");
    const auto& centre = canal->GetCentrePath().GetPoints();
    ASSERT_EQ(centre.size(), 4u);
    const Point expectedCentre[] = {{0, 0}, {100.0 / 6, 0}, {500.0 / 6, 0}, {100, 0}};
    for (int i = 0; i < 4; ++i) ExpectNear(centre[i], expectedCentre[i], 1e-9, "centre " + std::to_string(i));
    ASSERT_EQ(canal->GetHandleCount(), 3);
    ExpectNear(canal->GetHandle(2), Point(0, -4.5), 1e-9, "width handle");

    std::vector<Point> left, right;
    canal->SampleSides(left, right);
    ASSERT_EQ(left.size(), 11u);
    ASSERT_EQ(right.size(), 11u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_NEAR(left[i].y, 5, 1e-9) << i;
        EXPECT_NEAR(right[i].y, -5, 1e-9) << i;
    }
    EXPECT_NEAR(left.front().x, 0, 1e-9);
    EXPECT_NEAR(left.back().x, 100, 1e-9);  // t just below 1

    // The outline: left side (31), end cap without its end (5), right side walked
    // backwards (31), start cap with its end (6).
    BezierPath& outline = canal->GetOutlinePath();
    const auto& o = outline.GetPoints();
    ASSERT_EQ(o.size(), 73u);
    EXPECT_TRUE(outline.IsClosed());
    EXPECT_EQ(outline.GetStyle().GetPenWidth(), 1);
    ExpectNear(o[0], Point(0, 5), 1e-9, "start of the left side");
    ExpectNear(o[30], Point(100, 5), 1e-9, "end of the left side");
    ExpectNear(o[33], Point(105, 0), 1e-9, "end cap bulges to positive x");
    ExpectNear(o[36], Point(100, -5), 1e-9, "start of the right side");
    ExpectNear(o[66], Point(0, -5), 1e-9, "end of the right side");
    ExpectNear(o[69], Point(-5, 0), 1e-9, "start cap bulges to negative x");
    ExpectNear(o[72], Point(0, 5), 1e-9, "back at the first left point");
    // The quarter-circle factor as stored.
    ExpectNear(o[31], Point(100 + 5 * 0.5522848380624821, 5), 1e-9, "cap control point");
}

TEST(MandibularCanal, WidthHandleDragSetsThePenWidthWithinItsLimits) {
    struct Case {
        Point target;  // where the width handle is dragged to
        int width;
        Point handle;  // where it sits afterwards
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{0, -9}, 20, {0, -9}},        {{0, -20}, 20, {0, -9}},  // asks for 44
        {{0, -2.25}, 5, {0, -2.25}},                             // 2 * 2.25 / 0.9
        {{0, -0.1}, 1, {0, -0.45}},                              // would truncate to 0: the thinnest pen instead
        {{1e300, 1e300}, 20, {0, -9}},                           // far beyond any int
        {{inf, 0}, 20, {0, -9}},
    };
    for (const Case& c : cases) {
        auto canal = Canal({{0, 0}, {100, 0}}, 10);
        CodeListener heard(*canal);
        const Point handle = canal->GetHandle(2);
        EXPECT_EQ(canal->DragHandle(2, Point(c.target.x - handle.x, c.target.y - handle.y)), 2);
        EXPECT_EQ(canal->GetStyle().GetPenWidth(), c.width) << c.target.x << "," << c.target.y;
        ExpectNear(canal->GetHandle(2), c.handle, 1e-9, "handle after the drag");
        EXPECT_EQ(heard.codes, (std::vector<int>{Node::StyleChanging, Node::StyleChanged}));
    }
    // Indices past the handles, or any on a canal without points, do nothing.
    auto canal = Canal({{0, 0}, {100, 0}}, 10);
    EXPECT_EQ(canal->DragHandle(3, Point(5, 5)), 3);
    EXPECT_EQ(canal->GetStyle().GetPenWidth(), 10);
    MandibularCanal empty;
    EXPECT_EQ(empty.DragHandle(0, Point(5, 5)), 0);
}

TEST(MandibularCanal, CachesFollowPointsAndStyle) {
    auto canal = Canal({{0, 0}, {50, 20}, {100, 0}}, 10);
    BezierPath* centre = &canal->GetCentrePath();
    canal->GetOutlinePath();
    EXPECT_TRUE(canal->IsCentreValid());
    EXPECT_TRUE(canal->IsOutlineValid());

    // A new pen width: the outline is rebuilt at the next use, the centre line
    // only restyled.
    canal->SetStyle(PenStyle(4, false));
    EXPECT_TRUE(canal->IsCentreValid());
    EXPECT_FALSE(canal->IsOutlineValid());
    EXPECT_EQ(&canal->GetCentrePath(), centre);
    EXPECT_EQ(canal->GetCentrePath().GetStyle().GetPenWidth(), 4);
    std::vector<Point> left, right;
    canal->SampleSides(left, right);
    EXPECT_EQ(canal->GetOutlinePath().GetPoints().front(), left.front());
    EXPECT_NEAR(Distance(left.front(), Point(0, 0)), 2.0, 1e-9);

    // A moved point: both dropped, each rebuilt at its next use. Handles follow
    // the points, then the width handle.
    canal->DragHandle(1, Point(0, 10));
    EXPECT_FALSE(canal->IsCentreValid());
    EXPECT_FALSE(canal->IsOutlineValid());
    EXPECT_NE(&canal->GetCentrePath(), centre);
    EXPECT_EQ(canal->GetCentrePath().GetPoints()[3], Point(50, 30));
    ASSERT_EQ(canal->GetHandleCount(), 4);
    EXPECT_EQ(canal->GetHandle(1), Point(50, 30));
    EXPECT_EQ(canal->GetPosition(), canal->GetCentroid());

    // Copies start without caches; assignments take the source's.
    MandibularCanal copy(*canal);
    EXPECT_EQ(copy.GetHandleCount(), 4);
    MandibularCanal assigned;
    canal->GetOutlinePath();
    assigned.Assign(*canal);
    EXPECT_TRUE(assigned.IsOutlineValid());
    EXPECT_EQ(assigned.GetOutlinePath().GetPoints(), canal->GetOutlinePath().GetPoints());
    EXPECT_EQ(assigned.GetHandlePoints(), canal->GetHandlePoints());
}

// Every change of the points only drops the paths: none is converted again
// until it is used, so a canal built point by point (as a document's canal
// once was) costs its points, not their square or cube. The width handle is
// placed at once all the same, where the rebuilt centre line puts it.
TEST(MandibularCanal, PointChangesLeaveBothPathsToTheirNextUse) {
    struct Case {
        std::string what;
        std::function<void(MandibularCanal&)> change;
    };
    const Case cases[] = {
        {"a point appended",
         [](MandibularCanal& c) {
             c.AppendPoint(Point(150, 40));
         }},
        {"points appended",
         [](MandibularCanal& c) {
             c.AppendPoints({Point(150, 40), Point(200, 0)});
         }},
        {"the first point dragged",
         [](MandibularCanal& c) {
             c.DragHandle(0, Point(-10, 30));
         }},
        {"the second point set",
         [](MandibularCanal& c) {
             c.SetPoint(1, Point(20, -40));
         }},
        {"the last point removed",
         [](MandibularCanal& c) {
             ASSERT_TRUE(c.RemovePoint(-1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto canal = Canal({{0, 0}, {50, 20}, {100, 0}}, 10);
        canal->GetCentrePath();
        canal->GetOutlinePath();
        c.change(*canal);
        EXPECT_FALSE(canal->IsCentreValid());
        EXPECT_FALSE(canal->IsOutlineValid());
        const int n = canal->GetPointCount();
        ASSERT_EQ(canal->GetHandleCount(), n + 1);
        const Point handle = canal->GetHandle(n);
        // The handle as the centre line gives it: beside its first point,
        // across the direction to its first control point.
        const std::vector<Point>& centre = canal->GetCentrePath().GetPoints();
        EXPECT_TRUE(canal->IsCentreValid());
        const Point v = centre[0] - centre[1];
        const double s = 10 * 0.5 / std::hypot(v.x, v.y) * MandibularCanal::kWidthHandleShare;
        ExpectNear(handle, Point(centre[0].x - s * v.y, centre[0].y + s * v.x), 1e-9, "width handle");
        EXPECT_EQ(canal->GetHandle(n), handle);
        for (int i = 0; i < n; ++i) EXPECT_EQ(canal->GetHandle(i), canal->GetPoint(i));
        EXPECT_EQ(canal->GetPosition(), canal->GetCentroid());
    }
}

TEST(MandibularCanal, OnePointCanalAndHits) {
    auto one = Canal({{7, 7}}, 10);
    EXPECT_EQ(one->GetHandlePoints(), (std::vector<Point>{{7, 7}, {0, 0}}));
    EXPECT_FALSE(one->HitTest(Point(7, 7)));
    RecordingContext gc;
    DrawingContext dc(&gc);
    one->Render(dc);
    EXPECT_TRUE(gc.Figures().empty());

    // The whole tube and 3 around it are hit (the tolerance of the centre line is
    // 3 plus half the pen width).
    auto canal = Canal({{0, 0}, {100, 0}}, 10);
    struct Case {
        Point probe;
        bool hit;
    };
    const Case cases[] = {{{50, 0}, true}, {{50, 7.5}, true}, {{50, -7.5}, true}, {{50, 9}, false}, {{112, 0}, false}};
    for (const Case& c : cases) EXPECT_EQ(canal->HitTest(c.probe), c.hit) << c.probe.x << "," << c.probe.y;
}

TEST(MandibularCanal, HandlesAreGrabbedWithinTheSameRadiusWhateverThePen) {
    for (int width : {1, 20}) {
        auto canal = Canal({{0, 0}, {100, 0}}, width);
        // 3.5 out: within 3 + 0.5, whatever the pen.
        EXPECT_EQ(canal->HitTestHandle(Point(0, 3.5)), 0) << width;
        EXPECT_EQ(canal->HitTestHandle(Point(100, 3.6)), -1) << width;
        canal->SetHandlesEnabled(false);
        EXPECT_EQ(canal->HitTestHandle(Point(0, 0)), -1) << width;
    }
}

TEST(MandibularCanal, DrawsTheWideLineOrTheThinOutlineByState) {
    auto canal = Canal({{0, 0}, {100, 0}}, 10);
    canal->SetState(new StateNS);
    canal->SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));

    RecordingContext plain;
    DrawingContext plainDc(&plain);
    canal->Render(plainDc);
    auto figures = plain.Figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_DOUBLE_EQ(figures[0].pen.width, 10.0);
    // The transform went to the graphics context, so the wide pen scales with it.
    EXPECT_EQ(figures[0].transform.m11, 2.0);
    EXPECT_EQ(figures[0].Points().back(), Point(100, 0));

    canal->Select(true);
    RecordingContext selected;
    DrawingContext selectedDc(&selected);
    selectedDc.SetHideHandles(true);
    canal->Render(selectedDc);
    figures = selected.Figures();
    // The outline, three handle squares (the width handle included), the
    // centre line. The outline has more curves than one stroke takes: it is
    // stroked in runs and closed by a line back to its start.
    ASSERT_GT(figures.size(), 5u);
    const std::size_t outline = figures.size() - 4;
    for (std::size_t i = 0; i < outline; ++i) {
        EXPECT_EQ(figures[i].kind, Op::kStroke) << i;
        EXPECT_DOUBLE_EQ(figures[i].pen.width, 1.0) << i;
        EXPECT_EQ(figures[i].transform.m11, 1.0) << i;  // thin lines keep their device width
        if (i > 0) {
            EXPECT_EQ(figures[i].Points().front(), figures[i - 1].Points().back()) << i;
        }
    }
    EXPECT_EQ(figures[0].Points().front(), Point(0, 10));
    EXPECT_EQ(figures[outline - 1].Points().back(), Point(0, 10));
    for (std::size_t i = outline; i < outline + 3; ++i) EXPECT_EQ(figures[i].kind, Op::kDraw) << i;
    EXPECT_EQ(figures.back().pen.style, wxPENSTYLE_USER_DASH);
    EXPECT_DOUBLE_EQ(figures.back().pen.width, 1.0);
    EXPECT_EQ(figures.back().Points().back(), Point(200, 0));
}

TEST(MandibularCanal, VisitsAsACanalThenAsADrawable) {
    struct Trace : Visitor {
        std::vector<std::string> seen;
        void VisitMandibularCanal(MandibularCanal& node) override {
            seen.push_back("canal");
            Visitor::VisitMandibularCanal(node);
        }
        void VisitDrawable(Drawable&) override { seen.push_back("drawable"); }
    } trace;
    MandibularCanal canal;
    canal.Accept(trace);
    EXPECT_EQ(trace.seen, (std::vector<std::string>{"canal", "drawable"}));
}

TEST(MandibularCanalPixels, SelectedCanalShowsItsOutlineAndNotItsInside) {
    auto canal = Canal({{20, 40}, {180, 40}}, 20);
    canal->SetStyle(PenStyle(20, false));
    drawtest::PixelCanvas wide(200, 80);
    wide.Context().SetHideHandles(true);
    canal->SetState(new StateNS);
    canal->Render(wide.Context());
    const wxImage& plain = wide.Image();
    EXPECT_TRUE(drawtest::Inked(plain, 100, 47)) << drawtest::Describe(plain, 100, 47);  // inside the wide pen

    canal->Select(true);
    drawtest::PixelCanvas thin(200, 80);
    thin.Context().SetHideHandles(true);
    canal->Render(thin.Context());
    const wxImage& image = thin.Image();
    EXPECT_TRUE(drawtest::InkNear(image, 100, 50, 1)) << drawtest::Describe(image, 100, 50);  // lower outline
    EXPECT_TRUE(drawtest::InkNear(image, 100, 30, 1)) << drawtest::Describe(image, 100, 30);  // upper outline
    EXPECT_FALSE(drawtest::Inked(image, 100, 45)) << drawtest::Describe(image, 100, 45);      // the tube's inside
    EXPECT_TRUE(drawtest::InkNear(image, 190, 40, 1)) << drawtest::Describe(image, 190, 40);  // end cap
}
