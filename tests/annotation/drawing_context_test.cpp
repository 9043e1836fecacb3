// The drawing context against the recording graphics context: which primitive
// reaches the toolkit, mapped how, under which matrix and with which pen.

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_pixels.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/text.h"

using annotation::AffineTransform;
using annotation::DrawingContext;
using annotation::Point;
using drawtest::Op;
using drawtest::RecordingContext;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void ExpectPoint(const Point& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-9) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, y, 1e-9) << "y of (" << actual.x << ", " << actual.y << ")";
}

void ExpectTransform(const AffineTransform& t, const AffineTransform& expected) {
    EXPECT_NEAR(t.m11, expected.m11, 1e-9);
    EXPECT_NEAR(t.m12, expected.m12, 1e-9);
    EXPECT_NEAR(t.m21, expected.m21, 1e-9);
    EXPECT_NEAR(t.m22, expected.m22, 1e-9);
    EXPECT_NEAR(t.dx, expected.dx, 1e-9);
    EXPECT_NEAR(t.dy, expected.dy, 1e-9);
}

annotation::Style PenStyle(const wxColour& colour, int width) {
    annotation::Style style;
    style.pen = wxPen(colour, width);
    return style;
}

}  // namespace

TEST(DrawingContext, NewContextReadsTheBaseAndStartsNeutral) {
    RecordingContext gc(AffineTransform(2, 0, 0, 3, 10, 20));
    DrawingContext dc(&gc);
    ExpectTransform(dc.GetBaseTransform(), AffineTransform(2, 0, 0, 3, 10, 20));
    EXPECT_TRUE(dc.GetTransform().IsIdentity());
    EXPECT_FALSE(dc.GetHideHandles());
    EXPECT_TRUE(dc.GetFlipMarkedTexts());
    // The scale is the annotation transform's only: the base does not count.
    EXPECT_DOUBLE_EQ(dc.GetScaleX(), 1.0);
    EXPECT_DOUBLE_EQ(dc.GetScaleY(), 1.0);
    dc.Concat(AffineTransform(0, 2, -5, 0, 7, 7));  // a quarter turn with scales 2 and 5
    EXPECT_DOUBLE_EQ(dc.GetScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(dc.GetScaleY(), 5.0);
}

TEST(DrawingContext, LineIsMappedByTheCurrentTransformAndKeepsItsPenWidth) {
    RecordingContext gc(AffineTransform(1, 0, 0, 1, 100, 0));
    DrawingContext dc(&gc);
    dc.SetStyle(PenStyle(*wxRED, 3));
    dc.Concat(AffineTransform(4, 0, 0, 4, 0, 0));
    dc.Concat(AffineTransform(1, 0, 0, 1, 1, 2));  // acts first: (x + 1, y + 2), then times 4
    dc.DrawLine(Point(0, 0), Point(10, 5));

    auto strokes = gc.OfKind(Op::kStroke);
    ASSERT_EQ(strokes.size(), 1u);
    auto points = strokes[0].Points();
    ASSERT_EQ(points.size(), 2u);
    ExpectPoint(points[0], 4, 8);
    ExpectPoint(points[1], 44, 28);
    // The geometry is drawn under the graphics context's own (base) transform,
    // with the pen as given: the annotation scale does not widen it.
    ExpectTransform(strokes[0].transform, AffineTransform(1, 0, 0, 1, 100, 0));
    EXPECT_TRUE(strokes[0].pen.set);
    EXPECT_DOUBLE_EQ(strokes[0].pen.width, 3.0);
    EXPECT_EQ(strokes[0].pen.colour, *wxRED);
}

TEST(DrawingContext, FiguresAreDrawnWithTheOddEvenRuleAndFillRulesMap) {
    RecordingContext gc;
    DrawingContext dc(&gc);
    dc.Concat(AffineTransform(2, 0, 0, 2, 0, 0));
    dc.DrawRectangle(annotation::Rect(1, 1, 3, 2));
    dc.DrawEllipse(0, 0, 10, 4);
    dc.DrawRoundedRectangle(0, 0, 10, 10, 2);
    auto figures = gc.OfKind(Op::kDraw);
    ASSERT_EQ(figures.size(), 3u);
    for (const Op& op : figures) EXPECT_EQ(op.fillRule, wxODDEVEN_RULE);
    // The rectangle's corners, mapped by the scale of 2.
    auto corners = figures[0].Points();
    ASSERT_GE(corners.size(), 4u);
    ExpectPoint(corners[0], 2, 2);
    ExpectPoint(corners[2], 8, 6);
    // The ellipse is inscribed in its rectangle, mapped: every point through which
    // the path passes lies on the ellipse centred at (10, 4) with radii 10 and 4.
    int onCurve = 0;
    for (const drawtest::Segment& segment : figures[1].path) {
        if (segment.points.empty()) continue;
        const Point& end = segment.points.back();
        const double u = (end.x - 10) / 10, v = (end.y - 4) / 4;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-6) << end.x << ", " << end.y;
        ++onCurve;
    }
    EXPECT_GE(onCurve, 4);
    wxGraphicsPath path = dc.CreatePath();
    path.MoveToPoint(0, 0);
    path.AddLineToPoint(1, 0);
    path.AddLineToPoint(1, 1);
    dc.FillPath(path, 1);
    dc.FillPath(path, 0);
    dc.DrawPath(path, 7);
    auto fills = gc.OfKind(Op::kFill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].fillRule, wxODDEVEN_RULE);
    EXPECT_EQ(fills[1].fillRule, wxWINDING_RULE);
    EXPECT_EQ(gc.OfKind(Op::kDraw).back().fillRule, wxWINDING_RULE);
    ExpectPoint(fills[0].Points()[2], 2, 2);
}

// The zig-zag of `count` points, side to side 100 apart, 2 lower each point.
std::vector<Point> Zigzag(std::size_t count) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < count; ++i) points.emplace_back(i % 2 == 0 ? 0.0 : 100.0, 2.0 * i);
    return points;
}

// A chain of `curves` cubic curves: a start point and a triple per curve.
std::vector<Point> CurveChain(std::size_t curves) {
    std::vector<Point> points = {Point(0, 0)};
    for (std::size_t c = 0; c < curves; ++c) {
        points.emplace_back(30.0, 3.0 * c + 1);
        points.emplace_back(70.0, 3.0 * c + 2);
        points.emplace_back(c % 2 == 0 ? 100.0 : 0.0, 3.0 * c + 3);
    }
    return points;
}

std::vector<Point> Scaled(std::vector<Point> points, double factor) {
    for (Point& p : points) p = p * factor;
    return points;
}

// Whether the path handed over was closed.
bool Closes(const Op& op) {
    return std::any_of(op.path.begin(), op.path.end(),
                       [](const drawtest::Segment& s) { return s.kind == drawtest::Segment::kClose; });
}

// The points of the path up to its close (the backend begins a new subpath
// at the start point after a close).
std::vector<Point> PointsToClose(const Op& op) {
    std::vector<Point> points;
    for (const drawtest::Segment& s : op.path) {
        if (s.kind == drawtest::Segment::kClose) break;
        points.insert(points.end(), s.points.begin(), s.points.end());
    }
    return points;
}

// A long path goes to the backend in runs that share their end points and
// together pass through every point in order; a short one as one path, as
// before.
TEST(DrawingContext, LongPolylinesAndCurveChainsAreStrokedInRuns) {
    constexpr std::size_t kRun = DrawingContext::kStrokeRun;
    struct Case {
        const char* what;
        bool curves;
        std::size_t segments;  // lines or curves
        bool closed;
        bool filled;
        std::size_t strokes;  // expected stroke ops (a short curve chain: one draw op)
    };
    const Case cases[] = {
        {"a short polyline", false, 5, false, false, 1},
        {"a polyline of one run", false, kRun, false, false, 1},
        {"a polyline one past a run", false, kRun + 1, false, false, 2},
        {"a long zig-zag", false, 1000, false, true, (1000 + kRun - 1) / kRun},
        {"a curve chain of one run", true, kRun, true, true, 0},
        {"a curve chain one past a run", true, kRun + 1, false, false, 2},
        {"a long closed filled chain", true, 100, true, true, (100 + kRun - 1) / kRun + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetStyle(c.filled ? drawtest::SolidStyle(*wxRED, 2) : drawtest::OutlineStyle(*wxRED, 2));
        dc.Concat(AffineTransform(2, 0, 0, 2, 0, 0));
        const std::vector<Point> points = c.curves ? CurveChain(c.segments) : Zigzag(c.segments + 1);
        if (c.curves) {
            dc.DrawCurves(points, c.closed, DrawingContext::kOddEvenRule);
        } else {
            dc.StrokePolyline(points);
        }
        const std::vector<Point> mapped = Scaled(points, 2.0);
        if (c.curves && c.segments <= kRun) {
            // One path, filled and stroked as one, as DrawPath draws it.
            const auto figures = gc.Figures();
            ASSERT_EQ(figures.size(), 1u);
            EXPECT_EQ(figures[0].kind, Op::kDraw);
            EXPECT_EQ(PointsToClose(figures[0]), mapped);
            EXPECT_EQ(Closes(figures[0]), c.closed);
            continue;
        }
        // A long chain is filled once, as a whole, when the brush fills.
        const auto fills = gc.OfKind(Op::kFill);
        ASSERT_EQ(fills.size(), c.curves && c.filled ? 1u : 0u);
        if (!fills.empty()) {
            EXPECT_EQ(PointsToClose(fills[0]), mapped);
            EXPECT_EQ(fills[0].fillRule, wxODDEVEN_RULE);
            EXPECT_EQ(Closes(fills[0]), c.closed);
            EXPECT_EQ(gc.Figures().front().kind, Op::kFill);  // under the strokes
        }
        const auto strokes = gc.OfKind(Op::kStroke);
        ASSERT_EQ(strokes.size(), c.strokes);
        std::vector<Point> through = strokes[0].Points();
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const std::vector<Point> run = strokes[i].Points();
            const std::size_t perSegment = c.curves && !(c.closed && i + 1 == strokes.size()) ? 3 : 1;
            EXPECT_LE((run.size() - 1) / perSegment, kRun) << "run " << i;
            if (i == 0) continue;
            EXPECT_EQ(run.front(), through.back()) << "run " << i;
            through.insert(through.end(), run.begin() + 1, run.end());
        }
        // The closing line of a closed chain returns to its start.
        std::vector<Point> expected = mapped;
        if (c.closed) expected.push_back(mapped.front());
        EXPECT_EQ(through, expected);
    }
}

// What the runs paint is what one path paints: the same pixels inked.
TEST(DrawingContext, AZigzagStrokedInRunsPaintsWhatOnePathPaints) {
    const std::vector<Point> points = Zigzag(4 * DrawingContext::kStrokeRun + 3);
    drawtest::PixelCanvas runs(120, 160);
    runs.Context().SetStyle(drawtest::OutlineStyle(*wxBLUE, 3));
    runs.Context().Translate(10, 10);
    runs.Context().StrokePolyline(points);
    drawtest::PixelCanvas whole(120, 160);
    whole.Context().SetStyle(drawtest::OutlineStyle(*wxBLUE, 3));
    whole.Context().Translate(10, 10);
    wxGraphicsPath path = whole.Context().CreatePath();
    path.MoveToPoint(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) path.AddLineToPoint(points[i].x, points[i].y);
    whole.Context().StrokePath(path);
    const wxImage& a = runs.Image();
    const wxImage& b = whole.Image();
    int inked = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            ASSERT_EQ(drawtest::Inked(a, x, y), drawtest::Inked(b, x, y))
                << x << ", " << y << ": " << drawtest::Describe(a, x, y) << " against " << drawtest::Describe(b, x, y);
            inked += drawtest::Inked(a, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 1000);
}

TEST(DrawingContext, SaveAndRestorePairWithTheGraphicsContext) {
    RecordingContext gc(AffineTransform(1, 0, 0, 1, 5, 5));
    DrawingContext dc(&gc);
    dc.Concat(AffineTransform(1, 0, 0, 1, 3, 0));
    const AffineTransform before = dc.GetTransform();
    dc.Save();
    EXPECT_EQ(gc.Depth(), 1);
    dc.Concat(AffineTransform(2, 0, 0, 2, 0, 0));
    dc.Restore();
    EXPECT_EQ(gc.Depth(), 0);
    ExpectTransform(dc.GetTransform(), before);
    // Restoring a saved transform puts the graphics context back to the base.
    auto sets = gc.OfKind(Op::kSetTransform);
    ASSERT_EQ(sets.size(), 1u);
    ExpectTransform(sets[0].matrix, AffineTransform(1, 0, 0, 1, 5, 5));
}

TEST(DrawingContext, RestoreWithoutSaveKeepsTheTransformAndPopsNothing) {
    RecordingContext gc;
    gc.PushState();  // a state of the caller's, which the context must not pop
    DrawingContext dc(&gc);
    dc.Concat(AffineTransform(3, 0, 0, 3, 0, 0));
    dc.Restore();
    ExpectTransform(dc.GetTransform(), AffineTransform(3, 0, 0, 3, 0, 0));
    EXPECT_EQ(gc.Count(Op::kPop), 0);
    EXPECT_EQ(gc.Depth(), 1);
}

TEST(DrawingContext, ApplyTransformHandsTheCurrentTransformToTheGraphicsContext) {
    RecordingContext gc(AffineTransform(1, 0, 0, 1, 50, 0));
    DrawingContext dc(&gc);
    dc.Save();
    dc.Concat(AffineTransform(2, 0, 0, 2, 1, 1));
    dc.ApplyTransform();
    EXPECT_TRUE(dc.GetTransform().IsIdentity());
    ExpectTransform(gc.Current(), AffineTransform(2, 0, 0, 2, 51, 1));
    dc.DrawLine(0, 0, 1, 0);
    auto strokes = gc.OfKind(Op::kStroke);
    ASSERT_EQ(strokes.size(), 1u);
    ExpectPoint(strokes[0].Points()[1], 1, 0);  // mapped by the graphics context, not by the path
    ExpectTransform(strokes[0].transform, AffineTransform(2, 0, 0, 2, 51, 1));
    dc.Restore();
    ExpectTransform(gc.Current(), AffineTransform(1, 0, 0, 1, 50, 0));
}

TEST(DrawingContext, CrossHalfSizesAreDevicePixelsTruncated) {
    struct Case {
        double scale;
        double half;  // expected half length in the shape's units
    };
    for (const Case& c : {Case{1, 5}, Case{2, 2}, Case{0.5, 10}, Case{6, 0}}) {
        SCOPED_TRACE(c.scale);
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.Concat(AffineTransform(c.scale, 0, 0, c.scale, 0, 0));
        dc.DrawCross(Point(10, 20), 5, 5);
        auto strokes = gc.OfKind(Op::kStroke);
        ASSERT_EQ(strokes.size(), 2u);
        auto h = strokes[0].Points();
        auto v = strokes[1].Points();
        ExpectPoint(h[0], (10 - c.half) * c.scale, 20 * c.scale);
        ExpectPoint(h[1], (10 + c.half) * c.scale, 20 * c.scale);
        ExpectPoint(v[0], 10 * c.scale, (20 - c.half) * c.scale);
        ExpectPoint(v[1], 10 * c.scale, (20 + c.half) * c.scale);
    }
}

TEST(DrawingContext, CrossDrawsNothingUnderAZeroOrNonFiniteScale) {
    // Computed in doubles: an int conversion of 5 / 0 or 5 / NaN would be
    // undefined. Such a scale has no sensible cross.
    for (const AffineTransform& t : {AffineTransform(0, 0, 0, 1, 0, 0), AffineTransform(1, 0, 0, 0, 0, 0),
                                     AffineTransform(kNaN, 0, 0, 1, 0, 0), AffineTransform(kInf, 0, 0, 1, 0, 0)}) {
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetTransform(t);
        dc.DrawCross(Point(10, 10), 5, 5);
        EXPECT_TRUE(gc.Figures().empty()) << t.m11 << " " << t.m22;
    }
}

TEST(DrawingContext, UnusableTransformLosesOnlyItsOwnPrimitives) {
    const AffineTransform bad[] = {
        AffineTransform(0, 0, 0, 0, 0, 0),         // zero scale
        AffineTransform(1, 2, 2, 4, 0, 0),         // singular
        AffineTransform(1, 0, 0, 1, kNaN, 0),      // non-finite offset
        AffineTransform(kInf, 0, 0, 1, 0, 0),      // non-finite scale
        AffineTransform(1e200, 0, 0, 1e200, 0, 0)  // determinant overflows
    };
    wxBitmap bitmap(4, 4, 24);
    for (const AffineTransform& t : bad) {
        SCOPED_TRACE(testing::Message() << t.m11 << " " << t.m12 << " " << t.m21 << " " << t.m22 << " " << t.dx);
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetStyle(PenStyle(*wxBLUE, 1));
        dc.DrawLine(0, 0, 1, 1);  // before: drawn
        dc.Save();
        dc.Concat(t);
        dc.DrawLine(0, 0, 1, 1);
        dc.DrawRectangle(0, 0, 2, 2);
        dc.DrawEllipse(0, 0, 2, 2);
        dc.DrawText("lost", 0, 0);
        dc.DrawBitmap(bitmap, 0, 0, 4, 4);
        dc.DrawCross(Point(1, 1), 5, 5);
        double w = 99, h = 99;
        dc.GetTextExtent("abc", &w, &h);  // measured without the unusable matrix
        EXPECT_DOUBLE_EQ(w, 21.0);
        EXPECT_DOUBLE_EQ(h, 13.0);
        dc.ApplyTransform();
        dc.DrawLine(0, 0, 1, 1);  // the applied transform was unusable too
        dc.DrawText("lost", 0, 0, true);
        dc.Restore();
        dc.DrawLine(2, 2, 3, 3);  // after: drawn
        EXPECT_FALSE(gc.sawUnusableMatrix);
        EXPECT_EQ(gc.Count(Op::kText), 0);
        EXPECT_EQ(gc.Count(Op::kBitmap), 0);
        EXPECT_EQ(gc.Count(Op::kDraw), 0);
        auto strokes = gc.OfKind(Op::kStroke);
        ASSERT_EQ(strokes.size(), 2u);
        ExpectPoint(strokes[1].Points()[0], 2, 2);
    }
}

TEST(DrawingContext, PrimitivesWithNonFiniteCoordinatesAreSkipped) {
    RecordingContext gc;
    DrawingContext dc(&gc);
    wxBitmap bitmap(4, 4, 24);
    dc.DrawLine(0, kNaN, 1, 1);
    dc.DrawRectangle(0, 0, kInf, 1);
    dc.DrawEllipse(kNaN, 0, 1, 1);
    dc.DrawRoundedRectangle(0, 0, 1, 1, kNaN);
    dc.DrawText("x", kInf, 0);
    dc.DrawBitmap(bitmap, 0, 0, kNaN, 4);
    dc.DrawBitmap(bitmap, 0, 0, 0, 4);  // a zero size would scale the bitmap by 0
    EXPECT_TRUE(gc.Figures().empty());
    EXPECT_EQ(gc.Count(Op::kText), 0);
    EXPECT_EQ(gc.Count(Op::kBitmap), 0);
    dc.DrawLine(0, 0, 1, 1);
    EXPECT_EQ(gc.Count(Op::kStroke), 1);
}

TEST(DrawingContext, TextsAndBitmapsRunUnderBaseThenCurrent) {
    RecordingContext gc(AffineTransform(1, 0, 0, 1, 100, 200));
    DrawingContext dc(&gc);
    dc.SetStyle(PenStyle(*wxGREEN, 2));
    dc.Concat(AffineTransform(2, 0, 0, 2, 5, 0));
    dc.DrawText("label", 3, 4);
    dc.DrawBitmap(wxBitmap(8, 8, 24), 1, 2, 16, 16);
    auto texts = gc.OfKind(Op::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "label");
    EXPECT_DOUBLE_EQ(texts[0].x, 3);
    EXPECT_DOUBLE_EQ(texts[0].y, 4);
    // The current transform acts first, then the base.
    ExpectTransform(texts[0].transform, AffineTransform(2, 0, 0, 2, 105, 200));
    EXPECT_EQ(texts[0].font.colour, *wxGREEN);  // the font in the pen's colour
    auto bitmaps = gc.OfKind(Op::kBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    ExpectTransform(bitmaps[0].transform, AffineTransform(2, 0, 0, 2, 105, 200));
    EXPECT_DOUBLE_EQ(bitmaps[0].w, 16);
    // Each ran inside its own push and pop: the graphics context is back at the base.
    EXPECT_EQ(gc.Count(Op::kPush), 2);
    EXPECT_EQ(gc.Count(Op::kPop), 2);
    ExpectTransform(gc.Current(), AffineTransform(1, 0, 0, 1, 100, 200));

    // A direct text ignores the current transform, and is measured as it is
    // drawn; an ordinary one is measured under base, then current.
    dc.DrawText("direct", 1, 1, true);
    ExpectTransform(gc.OfKind(Op::kText).back().transform, AffineTransform(1, 0, 0, 1, 100, 200));
    double w = 0.0, h = 0.0;
    dc.GetDirectTextExtent("direct", &w, &h);
    ExpectTransform(gc.OfKind(Op::kExtent).back().transform, AffineTransform(1, 0, 0, 1, 100, 200));
    EXPECT_DOUBLE_EQ(w, 42.0);  // the recorder's 7 per character
    EXPECT_DOUBLE_EQ(h, 13.0);
    ExpectTransform(dc.GetGraphicsTransform(), AffineTransform(1, 0, 0, 1, 100, 200));
    dc.GetTextExtent("label", &w, &h);
    ExpectTransform(gc.OfKind(Op::kExtent).back().transform, AffineTransform(2, 0, 0, 2, 105, 200));
}

TEST(DrawingContext, TextExtentOutputsAreZeroedFirst) {
    RecordingContext gc;
    gc.writeExtents = false;  // as the backend does for a text it cannot measure
    DrawingContext dc(&gc);
    double w = 5, h = 5, d = 5, l = 5;
    dc.GetTextExtent("abc", &w, &h, &d, &l);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(l, 0.0);

    // An invalid font is never handed over: nothing is measured or drawn with it.
    gc.writeExtents = true;
    annotation::Style noFont = PenStyle(*wxBLACK, 1);
    noFont.font = wxFont();
    dc.SetStyle(noFont);
    const int extentsBefore = gc.Count(Op::kExtent);
    w = h = 5;
    dc.GetTextExtent("abc", &w, &h);
    dc.DrawText("abc", 0, 0);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(gc.Count(Op::kExtent), extentsBefore);
    EXPECT_EQ(gc.Count(Op::kText), 0);

    // Null outputs are allowed.
    dc.SetStyle(PenStyle(*wxBLACK, 1));
    dc.GetTextExtent("abcd", &w, nullptr);
    EXPECT_DOUBLE_EQ(w, 28.0);
}

TEST(DrawingContext, StyleReachesTheGraphicsContextWithInvalidBrushAsNoFill) {
    RecordingContext gc;
    DrawingContext dc(&gc);
    annotation::Style style;  // the toolkit's default pen and brush: both invalid
    dc.SetStyle(style);
    dc.DrawRectangle(0, 0, 4, 4);
    Op op = gc.OfKind(Op::kDraw).back();
    EXPECT_FALSE(op.pen.set);
    EXPECT_FALSE(op.brush.set);

    style.pen = wxPen(*wxRED, 2);
    style.brush = wxBrush(*wxBLUE);
    dc.SetStyle(style);
    dc.DrawRectangle(0, 0, 4, 4);
    op = gc.OfKind(Op::kDraw).back();
    EXPECT_TRUE(op.pen.set);
    EXPECT_EQ(op.pen.colour, *wxRED);
    EXPECT_TRUE(op.brush.set);
    EXPECT_EQ(op.brush.colour, *wxBLUE);

    style.brush = wxBrush(wxColour(0, 0, 255, 0));  // fully transparent colour: no fill either
    dc.SetStyle(style);
    dc.DrawRectangle(0, 0, 4, 4);
    EXPECT_FALSE(gc.OfKind(Op::kDraw).back().brush.set);

    dc.SetPenStyle(wxPENSTYLE_SHORT_DASH);
    EXPECT_EQ(dc.GetStyle().pen.GetStyle(), wxPENSTYLE_SHORT_DASH);
    dc.DrawLine(0, 0, 1, 1);
    Op line = gc.OfKind(Op::kStroke).back();
    EXPECT_EQ(line.pen.style, wxPENSTYLE_SHORT_DASH);
    EXPECT_EQ(line.pen.colour, *wxRED);
}

TEST(DrawingContext, WithoutGraphicsContextEverythingIsANoOp) {
    DrawingContext dc(nullptr);
    dc.SetStyle(PenStyle(*wxRED, 1));
    dc.Save();
    dc.Concat(AffineTransform(2, 0, 0, 2, 0, 0));
    dc.DrawLine(0, 0, 1, 1);
    dc.DrawText("x", 0, 0);
    dc.ApplyTransform();
    dc.Restore();
    double w = 1;
    dc.GetTextExtent("x", &w, nullptr);
    EXPECT_EQ(w, 0.0);
    EXPECT_TRUE(dc.GetTransform().IsIdentity());
    EXPECT_TRUE(dc.TransformPath(dc.CreatePath()).IsNull());
}

TEST(MeasuringContext, IsOneContextWithAValidFont) {
    wxGraphicsContext* gc = DrawingContext::GetMeasuringContext();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(DrawingContext::GetMeasuringContext(), gc);
    EXPECT_TRUE(DrawingContext::CreateMeasuringContext());
    DrawingContext dc(gc);  // never given a font: measures with the context's own
    double w = 0, h = 0;
    dc.GetTextExtent("Measure me", &w, &h);
    EXPECT_GT(w, 10.0);
    EXPECT_GT(h, 4.0);
}

TEST(MeasuringContext, ContextsOnSeveralThreadsEachMeasureInTheirOwnFont) {
    ASSERT_NE(DrawingContext::GetMeasuringContext(), nullptr);
    const wxString text = "The quick brown fox";
    auto styleOfSize = [](int points) {
        annotation::Style style;
        style.font = wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS));
        return style;
    };
    // Each context chose its font once; between its uses others choose theirs.
    DrawingContext small(DrawingContext::GetMeasuringContext());
    DrawingContext large(DrawingContext::GetMeasuringContext());
    small.SetStyle(styleOfSize(8));
    large.SetStyle(styleOfSize(30));
    double smallWidth = 0, largeWidth = 0;
    small.GetTextExtent(text, &smallWidth, nullptr);
    large.GetTextExtent(text, &largeWidth, nullptr);
    ASSERT_GT(largeWidth, smallWidth * 2);

    std::vector<int> mismatches(2, 0);
    auto measureMany = [&](DrawingContext* dc, double expected, int slot) {
        for (int i = 0; i < 200; ++i) {
            double w = 0;
            dc->GetTextExtent(text, &w, nullptr);
            if (std::abs(w - expected) > 0.5) ++mismatches[slot];
        }
    };
    std::thread worker(measureMany, &large, largeWidth, 1);
    measureMany(&small, smallWidth, 0);
    worker.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

// The graphics backend keeps a reference to the last font it was handed, and
// the next context to measure on the shared context, on whatever thread,
// drops it. A font of a node (which one thread uses without a lock) must never
// be that reference: after measuring, directly or through a text node, the
// font is referenced by its own holders alone.
TEST(MeasuringContext, KeepsNoReferenceToAFontItMeasuredWith) {
    ASSERT_NE(DrawingContext::GetMeasuringContext(), nullptr);
    const auto references = [](const wxFont& font) {
        return font.GetRefData()->GetRefCount();
    };
    annotation::Style style;
    style.font = wxFont(wxFontInfo(13).Family(wxFONTFAMILY_ROMAN));
    ASSERT_EQ(references(style.font), 1);
    {
        DrawingContext measuring(DrawingContext::GetMeasuringContext());
        measuring.SetStyle(style);
        double w = 0;
        measuring.GetTextExtent("measured", &w, nullptr);
        EXPECT_GT(w, 0.0);
    }
    EXPECT_EQ(references(style.font), 1);
    {
        annotation::Text text("a text node");
        text.SetStyle(style);
        EXPECT_GT(text.GetWidth(), 0.0);
    }
    EXPECT_EQ(references(style.font), 1);
}
