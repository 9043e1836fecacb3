/*
 * Pins the numeric rules of the geometry helpers so that code relying on them can be changed
 * safely. Doubles compare fuzzily by the exponent of their difference, and points build on that.
 * Rectangles hold points half-open but rectangles closed. Affine transforms prepend each new
 * operation, compose left to right in Multiply, and may leave a half-changed matrix when inversion
 * fails. Each case is traced with small numbers that can be checked by hand.
 */
#include "annotation/geometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace annotation {
namespace {

// The arguments follow the constructor's order, m11, m12, m21, m22, dx, dy, and each coefficient
// is compared to 1e-12.
void ExpectTransform(const AffineTransform& t, double m11, double m12, double m21, double m22, double dx, double dy) {
    EXPECT_NEAR(t.m11, m11, 1e-12);
    EXPECT_NEAR(t.m12, m12, 1e-12);
    EXPECT_NEAR(t.m21, m21, 1e-12);
    EXPECT_NEAR(t.m22, m22, 1e-12);
    EXPECT_NEAR(t.dx, dx, 1e-12);
    EXPECT_NEAR(t.dy, dy, 1e-12);
}

// Equality is relative to the values' size: for 1024 (exponent 10), a difference of 2^-39 is 2^-49
// relative, so the values are equal. Each case runs in both argument orders, so the comparison
// must be symmetric. NaN equals nothing, not even itself, and the two infinities are equal.
TEST(FuzzyComparison, ExponentBoundaryOfFortyEightBits) {
    struct Case {
        double a;
        double b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.0, 1.0 + std::ldexp(1.0, -50), true},
        {1.0, 1.0 + std::ldexp(1.0, -49), true},   // difference exponent -49: below -48
        {1.0, 1.0 + std::ldexp(1.0, -48), false},  // exactly -48 is not below
        {1.0, 1.0 + std::ldexp(1.0, -40), false},
        {1024.0, 1024.0 + std::ldexp(1.0, -39), true},  // relative: 2^-49 of the values
        {1024.0, 1024.0 + std::ldexp(1.0, -38), false},
        {1e-300, 0.0, false},  // zero has exponent -1023: only zero equals zero
        {0.0, -0.0, true},
        {std::numeric_limits<double>::denorm_min(), 0.0, false},
        {nan, nan, false},
        {nan, 1.0, false},
        {inf, inf, true},
        {inf, 1e308, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FuzzyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(FuzzyEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

// A difference of 2^-50 counts as equal, so neither strict order holds and both non-strict ones
// do. FuzzyCompare gives 0, or 1 or -1 for values that really differ.
TEST(FuzzyComparison, OrderingAgreesWithEquality) {
    const double a = 1.0;
    const double b = 1.0 + std::ldexp(1.0, -50);
    EXPECT_FALSE(FuzzyGreater(b, a));
    EXPECT_FALSE(FuzzyLess(a, b));
    EXPECT_TRUE(FuzzyGreaterOrEqual(a, b));
    EXPECT_TRUE(FuzzyLessOrEqual(b, a));
    EXPECT_EQ(FuzzyCompare(a, b), 0);
    EXPECT_EQ(FuzzyCompare(2.0, 1.0), 1);
    EXPECT_EQ(FuzzyCompare(1.0, 2.0), -1);
    // FuzzyMax answers b when the two are fuzzily equal.
    EXPECT_EQ(FuzzyMax(b, a), a);
    EXPECT_EQ(FuzzyMax(3.0, 2.0), 3.0);
}

// Point equality is fuzzy per coordinate: a difference of 2^-52 passes, 0.001 does not. IsNear is
// inclusive at exactly the tolerance.
TEST(PointTest, EqualityDistanceAndExtremes) {
    EXPECT_EQ(Point(1.0, 2.0), Point(1.0 + std::ldexp(1.0, -52), 2.0));
    EXPECT_NE(Point(1.0, 2.0), Point(1.0, 2.001));
    EXPECT_DOUBLE_EQ(Distance(Point(0, 0), Point(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(SquaredDistance(Point(0, 0), Point(3, 4)), 25.0);
    EXPECT_TRUE(Point(0, 0).IsNear(Point(3, 4), 5.0));  // the tolerance itself is near
    EXPECT_FALSE(Point(0, 0).IsNear(Point(3, 4), 4.999));
    EXPECT_EQ(Point(1, 2) * 3.0, Point(3, 6));
    EXPECT_EQ(PointMax(Point(1, 5), Point(2, 3)), Point(2, 5));
    EXPECT_EQ(PointMin(Point(1, 5), Point(2, 3)), Point(1, 3));
}

// Containment is half-open: x 10 to 15 and y 20 to 25 hold the left and top edges but not the
// right and bottom.
TEST(RectTest, PointContainmentExcludesRightAndBottomEdges) {
    const Rect r(10, 20, 5, 5);
    EXPECT_TRUE(r.Contains(Point(10, 20)));  // top-left corner
    EXPECT_TRUE(r.Contains(Point(14.9, 24.9)));
    EXPECT_FALSE(r.Contains(Point(15, 22)));  // right edge
    EXPECT_FALSE(r.Contains(Point(12, 25)));  // bottom edge
    EXPECT_FALSE(r.Contains(Point(9.99, 22)));
}

// For rectangles all edges count, but 2 + 8.5 = 10.5 goes past the right edge at 10.
TEST(RectTest, RectangleContainmentCountsAllEdges) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(r.Contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.Contains(Rect(2, 2, 8.5, 8)));
    EXPECT_FALSE(r.Contains(Rect(-1, 0, 5, 5)));
}

// FromCorners sorts the corners: x runs 2..5 and y 1..7. Only a rectangle with zero width and zero
// height is empty.
TEST(RectTest, FromCornersAndEmptiness) {
    EXPECT_EQ(Rect::FromCorners(Point(5, 1), Point(2, 7)), Rect(2, 1, 3, 6));
    EXPECT_TRUE(Rect(3, 4, 0, 0).IsEmpty());
    EXPECT_FALSE(Rect(3, 4, 0, 2).IsEmpty());  // a line is not empty
}

// An empty receiver takes the other rectangle whole. An empty other still adds its corner (0, 0),
// so (5, 5, 2, 2) grows to (0, 0, 7, 7).
TEST(RectTest, UnionWithEmptyRectangles) {
    Rect a(0, 0, 0, 0);
    a.Union(Rect(5, 5, 2, 2));
    EXPECT_EQ(a, Rect(5, 5, 2, 2));

    Rect b(5, 5, 2, 2);
    b.Union(Rect(0, 0, 0, 0));  // the empty other counts as its corner point
    EXPECT_EQ(b, Rect(0, 0, 7, 7));

    Rect c(0, 0, 2, 2);
    c.Union(Rect(-1, 1, 2, 5));
    EXPECT_EQ(c, Rect(-1, 0, 3, 6));
}

// With the transform, x maps by 2x + 1, giving -3..7 (width 10), and y maps by 3y + 1, giving
// -14..13 (height 27).
TEST(RectTest, BoundingRectangles) {
    EXPECT_EQ(BoundingRect(nullptr, 0), Rect(0, 0, 0, 0));
    EXPECT_EQ(BoundingRect(std::vector<Point>{}), Rect(0, 0, 0, 0));
    const std::vector<Point> points = {Point(3, 1), Point(-2, 4), Point(1, -5)};
    EXPECT_EQ(BoundingRect(points), Rect(-2, -5, 5, 9));
    AffineTransform scale(2, 0, 0, 3, 1, 1);
    EXPECT_EQ(BoundingRect(points, &scale), Rect(-3, -14, 10, 27));
    AffineTransform quarter;
    quarter.RotateDegrees(90);
    // A turned rectangle's bounds: (0,0)-(4,2) turned clockwise lies in x -2..0, y 0..4.
    const Rect turned = TransformRect(Rect(0, 0, 4, 2), quarter);
    EXPECT_NEAR(turned.x, -2, 1e-12);
    EXPECT_NEAR(turned.y, 0, 1e-12);
    EXPECT_NEAR(turned.width, 2, 1e-12);
    EXPECT_NEAR(turned.height, 4, 1e-12);
}

// (1, 2) scaled and shifted by a is (3, 7). Then b gives x = -7 + 10 = 3 and y = 3, so both
// Multiply(a, b) and a.Append(b) must give (3, 3).
TEST(AffineTransformTest, MultiplyMapsByFirstThenSecond) {
    const AffineTransform a(2, 0, 0, 3, 1, 1);    // scale then shift
    const AffineTransform b(0, 1, -1, 0, 10, 0);  // quarter turn then shift
    const Point p(1, 2);
    const Point expected = b.MapPoint(a.MapPoint(p));
    EXPECT_EQ(AffineTransform::Multiply(a, b).MapPoint(p), expected);
    AffineTransform appended = a;
    appended.Append(b);
    EXPECT_EQ(appended.MapPoint(p), expected);
}

// (1, 1) is scaled first to (2, 2) and then shifted to (7, 2). In the last case, (1, 0) turns to
// (0, 1) before the existing shift of 100 applies.
TEST(AffineTransformTest, OperationsActBeforeTheExistingTransform) {
    AffineTransform t;
    t.Translate(5, 0);
    t.Scale(2, 2);  // the scaling acts first
    EXPECT_EQ(t.MapPoint(Point(1, 1)), Point(7, 2));

    // Translate(p), Rotate(a), Translate(-p) turns about p.
    AffineTransform about;
    about.Translate(Point(10, 10));
    about.RotateDegrees(90);
    about.Translate(Point(-10, -10));
    const Point q = about.MapPoint(Point(20, 10));
    EXPECT_NEAR(q.x, 10, 1e-12);
    EXPECT_NEAR(q.y, 20, 1e-12);  // positive angles turn x towards y (clockwise on screen)

    // On an existing transform the new operation comes first: T(Rotate(q)).
    AffineTransform base(1, 0, 0, 1, 100, 0);
    base.Rotate(3.141592653589793 / 2);
    const Point r = base.MapPoint(Point(1, 0));
    EXPECT_NEAR(r.x, 100, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
}

// The diagonal inverts to 1/2 and 1/4, and the shifts become -10/2 = -5 and -20/4 = -5.
TEST(AffineTransformTest, InversionOfScaleTranslation) {
    AffineTransform t(2, 0, 0, 4, 10, 20);
    ASSERT_TRUE(t.Invert());
    ExpectTransform(t, 0.5, 0, 0, 0.25, -5, -5);

    AffineTransform unitX(1, 0, 0, 4, 10, 20);  // m11 already 1
    ASSERT_TRUE(unitX.Invert());
    ExpectTransform(unitX, 1, 0, 0, 0.25, -10, -5);
}

// Inverting a 90-degree turn must match a -90-degree turn to 1e-12. The round trip checks a
// general transform and its inverse together.
TEST(AffineTransformTest, InversionOfRotationIsTheOppositeRotation) {
    AffineTransform t;
    t.RotateDegrees(90);
    t.Translate(3, 7);
    AffineTransform original = t;
    ASSERT_TRUE(t.Invert());
    AffineTransform minus;
    minus.RotateDegrees(90);
    ASSERT_TRUE(minus.Invert());
    AffineTransform expectedRotation;
    expectedRotation.RotateDegrees(-90);
    ExpectTransform(minus, expectedRotation.m11, expectedRotation.m12, expectedRotation.m21, expectedRotation.m22, 0,
                    0);
    // Round trip of a general transform.
    const Point p(12.5, -3.25);
    const Point back = t.MapPoint(original.MapPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
}

// A false answer does not promise an unchanged matrix: noX already has its shifts negated, while
// the sheared one, with determinant 1*4 - 2*2 = 0, stays as it was.
TEST(AffineTransformTest, SingularTransformsAnswerFalse) {
    AffineTransform noX(0, 0, 0, 1, 3, 4);
    EXPECT_FALSE(noX.Invert());
    ExpectTransform(noX, 0, 0, 0, 1, -3, -4);  // the translation has already changed sign

    AffineTransform noY(2, 0, 0, 0, 4, 4);
    EXPECT_FALSE(noY.Invert());

    AffineTransform sheared(1, 2, 2, 4, 0, 0);  // determinant 0
    EXPECT_FALSE(sheared.Invert());
    ExpectTransform(sheared, 1, 2, 2, 4, 0, 0);
}

// Null pointers in Get skip those outputs. ScaleAll multiplies all six coefficients, the
// translation included.
TEST(AffineTransformTest, IdentitySetGetAndHelpers) {
    EXPECT_TRUE(AffineTransform::Identity().IsIdentity());
    AffineTransform t;
    t.Set(1, 2, 3, 4, 5, 6);
    double m11 = 0, m22 = 0, dy = 0;
    t.Get(&m11, nullptr, nullptr, &m22, nullptr, &dy);
    EXPECT_EQ(m11, 1);
    EXPECT_EQ(m22, 4);
    EXPECT_EQ(dy, 6);
    EXPECT_DOUBLE_EQ(t.Determinant(), 1 * 4 - 3 * 2);
    t.ScaleAll(2);
    ExpectTransform(t, 2, 4, 6, 8, 10, 12);
    EXPECT_FALSE(t.IsIdentity());
    EXPECT_NE(t, AffineTransform::Identity());

    // TransformLength(2) maps (2, 0) to (6, 8) and returns its length. TransformPoint adds the
    // translation: (3 + 50, 4 + 60).
    AffineTransform s(3, 4, 0, 1, 50, 60);
    Point v(1, 1);
    s.TransformDistance(v);  // no translation for distances
    EXPECT_EQ(v, Point(3, 5));
    EXPECT_DOUBLE_EQ(s.TransformLength(2), 10);  // |(6, 8)|
    Point out;
    s.TransformPoint(Point(1, 0), out);
    EXPECT_EQ(out, Point(53, 64));
}

// (12, 24) goes back as ((12 - 10) / 2, (24 - 20) / 4) = (1, 1). The distance (2, 4) ignores the
// shift, so it also becomes (1, 1).
TEST(AffineTransformTest, InverseMappingHelpers) {
    const AffineTransform t(2, 0, 0, 4, 10, 20);
    Point p(12, 24);
    InverseTransformPoint(p, t);
    EXPECT_EQ(p, Point(1, 1));
    Point v(2, 4);
    InverseTransformDistance(v, t);
    EXPECT_EQ(v, Point(1, 1));
    EXPECT_DOUBLE_EQ(InverseTransformLength(6, t), 3);
    Point q(1, 1);
    TransformPointBy(q, t);
    EXPECT_EQ(q, Point(12, 24));
    // A singular transform still maps (by whatever the inversion left).
    Point r(1, 1);
    // The failed inversion leaves (0, 0, 0, 1, -3, -4), which maps (1, 1) to (-3, 1 - 4) = (-3,
    // -3).
    InverseTransformPoint(r, AffineTransform(0, 0, 0, 1, 3, 4));
    EXPECT_EQ(r, Point(-3, -3));
}

// Default stream output keeps six significant digits, so 1234567 switches to exponent form.
TEST(FormatDoubleTest, DefaultStreamFormatting) {
    EXPECT_EQ(FormatDouble(18), "18");
    EXPECT_EQ(FormatDouble(6.4), "6.4");
    EXPECT_EQ(FormatDouble(0.08189), "0.08189");
    EXPECT_EQ(FormatDouble(1234567.0), "1.23457e+06");
    EXPECT_EQ(FormatDouble(-0.5), "-0.5");
}

}  // namespace
}  // namespace annotation
