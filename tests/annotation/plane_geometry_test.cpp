// Plane geometry: the worked examples of each function as tables, the
// degenerate inputs, the Bezier segment and the Catmull-Rom construction.

#include "annotation/plane_geometry.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace annotation {
namespace {

constexpr double kPi = 3.141592653589793;

void ExpectPoint(const Point& actual, const Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

TEST(PlaneGeometry, PerpendicularFoot) {
    struct Case {
        Point a, b, p, foot;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {5, 5}, {5, 5}},      // on the line
        {{0, 0}, {10, 10}, {0, 10}, {5, 5}},     // diagonal
        {{3, 0}, {3, 10}, {7, 9}, {3, 9}},       // vertical
        {{0, 4}, {10, 4}, {7, 9}, {7, 4}},       // horizontal
        {{2, 2}, {2, 2}, {7, 9}, {2, 2}},        // a point, not a line
        {{0, 0}, {1, 3}, {10, 0}, {1, 3}},       // steeper than 45 degrees
        {{0, 0}, {3, 1}, {0, 10}, {3, 1}},       // flatter than 45 degrees
        {{0, 0}, {10, 10}, {20, 20}, {20, 20}},  // on the line, beyond the segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p (" << c.p.x << ", " << c.p.y << ")");
        ExpectPoint(PerpendicularFoot(c.a, c.b, c.p), c.foot);
    }
}

TEST(PlaneGeometry, PerpendicularFootStaysFiniteWhereTheRatioIsNot) {
    // A point on a nearly flat line: its y equals the line's y at its x
    // exactly, while the line's x at its y is off by rounding far beyond the
    // fuzzy tolerance. The ratio of the squared distances is then x / 0, and
    // the two-projection formula would answer inf / inf.
    const Point a(1000, 1000), b(1001000, 1001);
    const double x = 1000.5;
    const Point onLine(x, (x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y);
    const Point foot = PerpendicularFoot(a, b, onLine);
    ASSERT_TRUE(std::isfinite(foot.x) && std::isfinite(foot.y));
    ExpectPoint(foot, onLine, 1e-6);

    // Coordinates whose squares overflow: inf / inf as well.
    const Point far = PerpendicularFoot(Point(0, 0), Point(1, 2), Point(1e200, 0));
    ASSERT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
    EXPECT_NEAR(far.x / 2e199, 1.0, 1e-12);
    EXPECT_NEAR(far.y / 4e199, 1.0, 1e-12);
}

TEST(PlaneGeometry, PerpendicularOffset) {
    struct Case {
        Point a, b;
        double d;
        Point expected;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 4, {10, 4}},  // below a horizontal line
        {{0, 0}, {10, 0}, -4, {10, -4}},
        {{0, 0}, {0, 10}, 4, {4, 10}},  // right of a vertical line
        {{0, 0}, {0, 10}, -4, {-4, 10}},
        {{0, 0}, {10, 10}, std::sqrt(2.0), {9, 11}},  // larger y
        {{0, 0}, {10, 10}, -std::sqrt(2.0), {11, 9}},
        {{0, 0}, {10, -10}, std::sqrt(2.0), {11, -9}},  // larger y on a rising line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " b (" << c.b.x << ", " << c.b.y << ")");
        ExpectPoint(PerpendicularOffset(c.a, c.b, c.d), c.expected);
    }
}

TEST(PlaneGeometry, SignedAngleCountsCounterClockwiseOnTheScreen) {
    struct Case {
        Point v, a, b;
        double radians;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, kPi / 2},  // b below v on the screen
        {{0, 0}, {0, 1}, {1, 0}, -kPi / 2},
        {{5, 5}, {6, 4}, {6, 6}, kPi / 2},  // a up-right, b down-right
        {{0, 0}, {-1, 1}, {1, -1}, -kPi},
        {{0, 0}, {1, 0}, {1, 0}, 0.0},              // a == b
        {{0, 0}, {0, 0}, {1, 0}, 0.0},              // a == v
        {{0, 0}, {1, 0}, {0, 0}, 0.0},              // b == v
        {{0, 0}, {-1, 1}, {-1, -1}, -3 * kPi / 2},  // not normalised
        {{0, 0}, {-1, -1}, {-1, 1}, 3 * kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a (" << c.a.x << ", " << c.a.y << ") b (" << c.b.x << ", " << c.b.y << ")");
        EXPECT_NEAR(SignedAngle(c.v, c.a, c.b), c.radians, 1e-12);
    }
}

TEST(PlaneGeometry, DistancesAndLineFunctions) {
    EXPECT_DOUBLE_EQ(DistanceToLine(Point(3, 4), Point(0, 0), Point(0, 0)), 5.0);  // to the point
    EXPECT_DOUBLE_EQ(DistanceToLine(Point(7, 9), Point(3, 0), Point(3, 10)), 4.0);
    EXPECT_DOUBLE_EQ(DistanceToLine(Point(7, 9), Point(0, 4), Point(10, 4)), 5.0);
    EXPECT_NEAR(DistanceToLine(Point(0, 10), Point(0, 0), Point(10, 10)), 10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(DistanceToLine(Point(0, 10), Point(-10, -10), Point(20, 20)), 10 / std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(SquaredDistanceXY(1, 2, 4, 6), 25.0);
    EXPECT_DOUBLE_EQ(Slope(Point(0, 0), Point(2, 6)), 3.0);
    EXPECT_DOUBLE_EQ(LineXAtY(Point(0, 0), Point(2, 6), 3), 1.0);
    EXPECT_DOUBLE_EQ(LineYAtX(Point(0, 0), Point(2, 6), 1), 3.0);
    EXPECT_TRUE(std::isinf(Slope(Point(1, 0), Point(1, 5))));  // unguarded by design
    ExpectPoint(ExtendBeyond(Point(0, 0), Point(3, 4), 5), Point(6, 8));
    EXPECT_DOUBLE_EQ(Abs(-2.5), 2.5);
}

TEST(PlaneGeometry, PointAlongLineAndBeyond) {
    struct Case {
        Point a, b;
        double d;
        Point along;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 5, {15, 0}}, {{0, 0}, {10, 0}, -5, {5, 0}}, {{0, 0}, {10, 0}, 0, {10, 0}},
        {{10, 0}, {0, 0}, 5, {-5, 0}}, {{0, 0}, {0, 10}, 5, {0, 15}}, {{0, 10}, {0, 0}, -4, {0, 4}},
        {{0, 0}, {3, 4}, 5, {6, 8}},   {{0, 0}, {3, 4}, -5, {0, 0}},  {{0, 0}, {4, 3}, -10, {-4, -3}},
        {{5, 5}, {5, 5}, 3, {5, 5}},  // a == b: b
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " b (" << c.b.x << ", " << c.b.y << ")");
        ExpectPoint(PointAlongLine(c.a, c.b, c.d), c.along);
    }
    ExpectPoint(PointBeyond(Point(0, 0), Point(10, 0), -3), Point(10, 0));  // d <= 0: b
    ExpectPoint(PointBeyond(Point(0, 0), Point(3, 4), 5), Point(6, 8));
}

TEST(PlaneGeometry, IsNearSegmentHasSquareEnds) {
    struct Case {
        Point p;
        bool near;
    };
    const Point a(0, 0), b(10, 0);
    const Case cases[] = {
        {{5, 2}, true},      {{12, 0}, true},  // inside the box grown by the tolerance
        {{14, 0}, false},    {{5, 3}, true},   // equality counts
        {{5, 3.01}, false},  {{-3, 3}, true},  // the corner of the grown box: square, not rounded
        {{-3.01, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNearSegment(c.p, a, b, 3.0), c.near) << "(" << c.p.x << ", " << c.p.y << ")";
    }
    // A diagonal: the band around the line, cut by the box.
    EXPECT_TRUE(IsNearSegment(Point(6, 4), Point(0, 0), Point(10, 10), 1.5));
    EXPECT_FALSE(IsNearSegment(Point(7, 3), Point(0, 0), Point(10, 10), 1.5));
    EXPECT_FALSE(IsNearSegment(Point(14, 14), Point(0, 0), Point(10, 10), 3.0));  // on the line, past the box
}

TEST(PlaneGeometry, BetweenAndClassification) {
    EXPECT_TRUE(IsBetween(Point(0, 0), Point(5, 0), Point(10, 0)));
    EXPECT_TRUE(IsBetween(Point(10, 0), Point(5, 0), Point(0, 0)));
    EXPECT_FALSE(IsBetween(Point(0, 0), Point(5, 0), Point(3, 0)));
    EXPECT_FALSE(IsBetween(Point(0, 0), Point(0, 0), Point(10, 0)));                  // p == a
    EXPECT_TRUE(IsBetween(Point(2, 0), Point(2, 5), Point(7, 9)));                    // shared x: y alone decides
    EXPECT_TRUE(IsBetween(Point(0, 0), Point(5, 100), Point(10, -50)));               // x alone decides
    EXPECT_DOUBLE_EQ(DistanceIfBetween(Point(0, 0), Point(3, 0), Point(3, 4)), 0.0);  // b shares a's x: not beyond it
    EXPECT_DOUBLE_EQ(DistanceIfBetween(Point(0, 0), Point(3, 1), Point(6, 5)), 5.0);

    struct Case {
        Point r;
        int expected;
    };
    const Case cases[] = {{{5, 5}, 0}, {{0, 0}, 0}, {{20, 20}, 1}, {{-5, -5}, -1}, {{20, 5}, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyAlongSegment(Point(0, 0), Point(10, 10), c.r), c.expected) << c.r.x << ", " << c.r.y;
    }
}

TEST(PlaneGeometry, IntersectLines) {
    ExpectPoint(IntersectLines(Point(0, 0), Point(10, 10), Point(0, 10), Point(10, 0)), Point(5, 5));
    ExpectPoint(IntersectLines(Point(3, 0), Point(3, 1), Point(0, 0), Point(1, 2)), Point(3, 6));  // first vertical
    ExpectPoint(IntersectLines(Point(0, 4), Point(1, 4), Point(0, 0), Point(1, 2)), Point(2, 4));  // first horizontal
    ExpectPoint(IntersectLines(Point(0, 0), Point(1, 2), Point(3, 0), Point(3, 1)), Point(3, 6));  // second vertical
    ExpectPoint(IntersectLines(Point(0, 0), Point(1, 2), Point(0, 4), Point(1, 4)), Point(2, 4));  // second horizontal
    ExpectPoint(IntersectLines(Point(0, 1), Point(1, 2), Point(0, 4), Point(1, 2)), Point(1, 2));

    struct Parallel {
        Point p1, p2, q1, q2;
    };
    const Parallel parallels[] = {
        {{1, 0}, {1, 5}, {4, 0}, {4, 9}},  // both vertical
        {{0, 1}, {5, 1}, {0, 4}, {9, 4}},  // both horizontal
        {{0, 0}, {1, 2}, {5, 0}, {6, 2}},  // equal slopes
        {{0, 0}, {1, 2}, {0, 0}, {2, 4}},  // the same line
    };
    for (const Parallel& c : parallels) {
        try {
            IntersectLines(c.p1, c.p2, c.q1, c.q2);
            ADD_FAILURE() << "no exception for parallel lines";
        } catch (const std::range_error& error) {
            EXPECT_EQ(std::string(error.what()), "parallel lines make no angle!");
        }
    }
}

TEST(BezierSegment, EvaluationAndSubdivision) {
    const double values[] = {0, 1, 2, 3};
    EXPECT_DOUBLE_EQ(DeCasteljau(values, 3, 0.5), 1.5);
    EXPECT_DOUBLE_EQ(DeCasteljau(values, 0, 0.7), 0.0);
    EXPECT_DOUBLE_EQ(DeCasteljau(values, 1, 0.25), 0.25);

    const BezierSegment curve(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    ExpectPoint(curve.PointAt(0.0), Point(0, 0));
    ExpectPoint(curve.PointAt(1.0), Point(10, 0));
    ExpectPoint(curve.PointAt(0.5), Point(5, 7.5));
    BezierSegment left, right;
    curve.Split(0.5, left, right);
    EXPECT_EQ(left.GetDegree(), 3);
    ExpectPoint(left.GetControlPoint(0), Point(0, 0));
    ExpectPoint(left.GetControlPoint(3), curve.PointAt(0.5));
    ExpectPoint(right.GetControlPoint(0), curve.PointAt(0.5));
    ExpectPoint(right.GetControlPoint(3), Point(10, 0));
    // Each half retraces its part of the curve.
    for (double t : {0.1, 0.3, 0.8}) {
        ExpectPoint(left.PointAt(t), curve.PointAt(t / 2));
        ExpectPoint(right.PointAt(t), curve.PointAt(0.5 + t / 2));
    }
    // An uneven split.
    curve.Split(0.25, left, right);
    ExpectPoint(right.PointAt(0.0), curve.PointAt(0.25));
    ExpectPoint(left.PointAt(0.5), curve.PointAt(0.125));

    // The tangent: the derivative over the degree.
    ExpectPoint(curve.GetTangent(0.0), Point(0, 10));
    ExpectPoint(curve.GetTangent(0.5), Point(5, 0));
    ExpectPoint(BezierSegment(Point(1, 1), Point(1, 1), Point(1, 1), Point(1, 1)).GetTangent(0.3), Point(0, 0));

    EXPECT_EQ(curve.GetControlBox(), Rect(0, 0, 10, 10));
}

TEST(BezierSegment, LowerDegreesAndRefusedOnes) {
    const double xs[] = {0, 4, 1, 2, 3};
    const double ys[] = {0, 2, 1, 2, 3};
    const BezierSegment line(xs, ys, 2);
    EXPECT_EQ(line.GetDegree(), 1);
    ExpectPoint(line.PointAt(0.25), Point(1, 0.5));
    ExpectPoint(line.GetTangent(0.9), Point(4, 2));
    EXPECT_EQ(line.GetControlBox(), Rect(0, 0, 4, 2));
    EXPECT_EQ(line.GetControlPoint(2), Point(0, 0));  // beyond the degree
    BezierSegment left, right;
    line.Split(0.5, left, right);
    EXPECT_EQ(left.GetDegree(), 1);
    ExpectPoint(left.GetControlPoint(1), Point(2, 1));

    const BezierSegment point(xs, ys, 1);
    EXPECT_EQ(point.GetDegree(), 0);
    ExpectPoint(point.PointAt(0.6), Point(0, 0));
    ExpectPoint(point.GetTangent(0.6), Point(0, 0));

    // Five control values (degree 4) do not fit the evaluation: refused.
    const BezierSegment quartic(xs, ys, 5);
    EXPECT_EQ(quartic.GetDegree(), 3);
    ExpectPoint(quartic.PointAt(0.5), Point(0, 0));
    const BezierSegment none(xs, ys, 0);
    EXPECT_EQ(none.GetDegree(), 3);
    const BezierSegment missing(nullptr, ys, 2);
    EXPECT_EQ(missing.GetDegree(), 3);
    EXPECT_TRUE(std::isnan(DeCasteljau(xs, 4, 0.5)));
    EXPECT_TRUE(std::isnan(DeCasteljau(xs, -1, 0.5)));
    double l[5] = {9, 9, 9, 9, 9}, r[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(SubdivideCoefficients(xs, 4, 0.5, l, r));
    EXPECT_DOUBLE_EQ(l[0], 9.0);
    EXPECT_DOUBLE_EQ(r[0], 9.0);
}

TEST(BezierSegment, CompareRects) {
    struct Case {
        Rect a, b;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, 2},   // equal: b inside a
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 2},     // b inside a
        {{2, 2, 3, 3}, {0, 0, 10, 10}, 3},     // a inside b
        {{0, 0, 10, 10}, {20, 0, 5, 5}, 0},    // apart in x
        {{0, 0, 10, 10}, {0, 20, 5, 5}, 0},    // apart in y
        {{0, 0, 10, 10}, {10, 0, 10, 10}, 0},  // touching edges count as apart
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1},   // overlapping
        {{0, 0, 10, 10}, {2, -5, 3, 30}, 1},   // b inside in x, a inside in y
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareRects(c.a, c.b), c.expected)
            << "(" << c.a.x << ", " << c.a.y << ", " << c.a.width << ", " << c.a.height << ") vs (" << c.b.x << ", "
            << c.b.y << ", " << c.b.width << ", " << c.b.height << ")";
    }
}

TEST(BezierSegment, IntersectsRect) {
    const BezierSegment arch(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    struct Case {
        Rect rect;
        int expected;
    };
    const Case cases[] = {
        {{50, 50, 5, 5}, 0},    // far away
        {{-1, -1, 12, 12}, 2},  // holds every control point
        {{4, 6, 2, 3}, 1},      // around the top of the arch (y 7.5 at x 5)
        {{4, 0, 2, 3}, 0},      // under the arch, inside the control box
        {{8.5, 0, 3, 3}, 1},    // across the right foot
        {{-5, -5, -2, 20}, 0},  // negative width
        {{0, 0, 10, -1}, 0},    // negative height
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arch.IntersectsRect(c.rect), c.expected)
            << "(" << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", " << c.rect.height << ")";
    }
    // A rectangle of no size on the curve can never hold a piece's box; the
    // depth limit ends the search.
    const BezierSegment straight(Point(0, 0), Point(5, 0), Point(15, 0), Point(20, 0));
    EXPECT_EQ(straight.IntersectsRect(Rect(10, 0, 0, 0)), 0);
    EXPECT_EQ(arch.IntersectsRect(Rect(5, 7.5, 0, 0)), 0);
    EXPECT_EQ(straight.IntersectsRect(Rect(9, -1, 2, 2)), 1);
}

TEST(PlaneGeometry, ClipSegmentToRect) {
    struct Case {
        double x0, y0, x1, y1;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 2, 2, 2},     {-5, 5, 5, 5, 1},   {-5, 20, 5, 20, 0},
        {5, 5, 15, 5, 1},    {-5, 0, -5, 10, 0},  // parallel to the left edge, outside it
        {5, -5, 5, 5, 1},                         // vertical, entering through the top
        {2, 2, 2, 2, 2},                          // a point inside
        {12, 2, 12, 2, 0},                        // a point outside
        {-5, -5, 15, 15, 1},                      // through the whole rectangle
        {11, -2, 20, 8, 0},                       // beside a corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipSegmentToRect(c.x0, c.y0, c.x1, c.y1, 0, 0, 10, 10), c.expected)
            << "(" << c.x0 << ", " << c.y0 << ")-(" << c.x1 << ", " << c.y1 << ")";
    }
}

TEST(CatmullRom, ControlPointsThroughThePoints) {
    struct Case {
        std::vector<Point> points;
        std::vector<Point> controls;
    };
    const Case cases[] = {
        {{{0, 0}, {6, 12}}, {{0, 0}, {1, 2}, {5, 10}, {6, 12}}},
        {{{0, 0}, {6, 0}, {6, 6}}, {{0, 0}, {1, 0}, {5, -1}, {6, 0}, {7, 1}, {6, 5}, {6, 6}}},
        {{{0, 0}, {6, 0}, {12, 6}, {12, 12}},
         {{0, 0}, {1, 0}, {4, -1}, {6, 0}, {8, 1}, {11, 4}, {12, 6}, {13, 8}, {12, 11}, {12, 12}}},
    };
    for (const Case& c : cases) {
        std::vector<Point> controls;
        EXPECT_TRUE(AppendCatmullRomBezier(c.points, controls));
        ASSERT_EQ(controls.size(), 3 * (c.points.size() - 1) + 1);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.points.size() << " points, control " << i);
            ExpectPoint(controls[i], c.controls[i], 1e-12);
        }
        // Walked backwards, the same curve comes out backwards.
        std::vector<Point> backwards;
        ASSERT_TRUE(AppendCatmullRomBezier(c.points.rbegin(), c.points.rend(),
                                           [&](const Point& p) { backwards.push_back(p); }));
        ASSERT_EQ(backwards.size(), controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            ExpectPoint(backwards[i], controls[controls.size() - 1 - i], 1e-12);
        }
    }
}

TEST(CatmullRom, FewerThanTwoPointsAreRefused) {
    std::vector<Point> target{Point(7, 7)};
    EXPECT_FALSE(AppendCatmullRomBezier(std::vector<Point>{}, target));
    EXPECT_FALSE(AppendCatmullRomBezier(std::vector<Point>{Point(1, 1)}, target));
    EXPECT_EQ(target.size(), 1u);  // nothing appended
    // Appending keeps what the target held.
    EXPECT_TRUE(AppendCatmullRomBezier(std::vector<Point>{Point(0, 0), Point(6, 6)}, target));
    EXPECT_EQ(target.size(), 5u);
    ExpectPoint(target[0], Point(7, 7));
}

TEST(PlaneGeometry, PointArithmetic) {
    Point p(1, 2);
    p += Point(3, 4);
    ExpectPoint(p, Point(4, 6));
    ExpectPoint(p + Point(1, 1), Point(5, 7));
    ExpectPoint(p - Point(1, 1), Point(3, 5));
    ExpectPoint(ZeroPoint(), Point(0, 0));
    ExpectPoint(RectCentre(Rect(2, 4, 6, 10)), Point(5, 9));
}

}  // namespace
}  // namespace annotation
