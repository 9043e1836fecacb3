/*
 * Implements the fuzzy double comparisons, and the points, rectangles and affine transforms built
 * on them. FuzzyEqual compares the binary exponent of a - b with the exponents of a and b, so the
 * tolerance scales with the operands, and every other comparison, min/max and edge test goes
 * through it. BoundingRect takes fuzzy minima and maxima over points mapped by an optional
 * transform, and TransformRect reuses it on the four corners. Transform changes compose through
 * Multiply with the new matrix placed first. The inverse helpers invert a copy and then map with
 * it.
 */
#include "annotation/geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

namespace annotation {

namespace {

// The unbiased base-2 exponent from the double's 11-bit exponent field: -1023
// for zero and subnormal numbers, 1024 for infinities and NaNs.
int Exponent(double x) {
    std::uint64_t bits = 0;
    // memcpy reads the double's bits into an integer without breaking aliasing rules.
    std::memcpy(&bits, &x, sizeof bits);
    // Shifting by 52 drops the mantissa, and the mask drops the sign bit. For example, 1.0 has
    // field 1023, giving 0, and 8.0 gives 3.
    return static_cast<int>((bits >> 52) & 0x7ffu) - 1023;
}

}  // namespace

bool FuzzyEqual(double a, double b) {
    // This early test is what makes an infinity equal itself: inf - inf is NaN, whose exponent
    // 1024 would otherwise fail the test below.
    if (a == b) {
        return true;
    }
    // Example: a = 1, b = 1 + 2^-50 gives diff = -50, and -50 - 0 < -48 on both sides, so they are
    // equal. A gap of 2^-40 gives -40, so they are unequal. With b = 0 and a nonzero, Exponent(b)
    // is -1023, which makes the first difference huge, so the result is false.
    const int diff = Exponent(a - b);
    return diff - Exponent(b) < -48 && diff - Exponent(a) < -48;
}

int FuzzyCompare(double a, double b) {
    if (FuzzyEqual(a, b)) {
        return 0;
    }
    // A NaN is never FuzzyEqual and a > b is false for it, so the result is -1.
    return a > b ? 1 : -1;
}

bool FuzzyGreater(double a, double b) { return !FuzzyEqual(a, b) && a > b; }
bool FuzzyGreaterOrEqual(double a, double b) { return FuzzyEqual(a, b) || a > b; }
bool FuzzyLess(double a, double b) { return !FuzzyEqual(a, b) && a < b; }
bool FuzzyLessOrEqual(double a, double b) { return FuzzyEqual(a, b) || a < b; }
// When the two are within tolerance, b is returned.
double FuzzyMax(double a, double b) { return FuzzyGreater(a, b) ? a : b; }

// ---------------------------------------------------------------------------

bool Point::operator==(const Point& other) const { return FuzzyEqual(x, other.x) && FuzzyEqual(y, other.y); }

bool Point::IsNear(const Point& other, double tolerance) const {
    // The tolerance test is itself fuzzy, so a distance that exceeds tolerance only by rounding
    // still counts as near.
    return FuzzyLessOrEqual(Distance(*this, other), tolerance);
}

double Distance(const Point& p, const Point& q) { return std::sqrt(SquaredDistance(p, q)); }

double SquaredDistance(const Point& p, const Point& q) {
    const double ddx = p.x - q.x;
    const double ddy = p.y - q.y;
    return ddx * ddx + ddy * ddy;
}

Point PointMax(const Point& p, const Point& q) {
    // On fuzzy ties q's coordinate wins, and PointMin does the same.
    return Point(FuzzyGreater(p.x, q.x) ? p.x : q.x, FuzzyGreater(p.y, q.y) ? p.y : q.y);
}

Point PointMin(const Point& p, const Point& q) {
    return Point(FuzzyLess(p.x, q.x) ? p.x : q.x, FuzzyLess(p.y, q.y) ? p.y : q.y);
}

// ---------------------------------------------------------------------------

Rect Rect::FromCorners(const Point& p, const Point& q) {
    const Point lo = PointMin(p, q);
    const Point hi = PointMax(p, q);
    // Example: p = (5, 1), q = (2, 4) gives lo (2, 1) and hi (5, 4), so Rect(2, 1, 3, 3).
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// A zero-width rectangle with height is not empty.
bool Rect::IsEmpty() const { return FuzzyEqual(width, 0.0) && FuzzyEqual(height, 0.0); }

bool Rect::Contains(const Rect& other) const {
    // Fuzzy edges let two equal rectangles contain each other.
    return FuzzyLessOrEqual(x, other.x) && FuzzyLessOrEqual(y, other.y) &&
           FuzzyGreaterOrEqual(x + width, other.x + other.width) &&
           FuzzyGreaterOrEqual(y + height, other.y + other.height);
}

bool Rect::Contains(const Point& p) const {
    // Half-open on the right and bottom, so a zero-width or zero-height rectangle contains no
    // point.
    return FuzzyGreaterOrEqual(p.x, x) && FuzzyLess(p.x, x + width) && FuzzyGreaterOrEqual(p.y, y) &&
           FuzzyLess(p.y, y + height);
}

void Rect::Union(const Rect& other) {
    // After the copy, the merge below still runs against the same bounds.
    if (IsEmpty()) {
        *this = other;
    }
    const double left = FuzzyLess(other.x, x) ? other.x : x;
    const double top = FuzzyLess(other.y, y) ? other.y : y;
    const double otherRight = other.x + other.width;
    const double otherBottom = other.y + other.height;
    // Example: (0, 0, 10, 10) with (5, -2, 10, 4) gives left 0, top -2, right 15, bottom 10, so
    // (0, -2, 15, 12).
    const double right = FuzzyGreater(otherRight, x + width) ? otherRight : x + width;
    const double bottom = FuzzyGreater(otherBottom, y + height) ? otherBottom : y + height;
    x = left;
    y = top;
    width = right - left;
    height = bottom - top;
}

void Rect::Deflate(double dx, double dy) {
    // Example: width 10 and dx 5 make 2 * dx fuzzily equal to the width, so the rectangle stays
    // unchanged. A negative dx or dy passes the test for positive sizes and grows the rectangle.
    if (!FuzzyLess(2.0 * dx, width) || !FuzzyLess(2.0 * dy, height)) {
        return;
    }
    x += dx;
    y += dy;
    width -= 2.0 * dx;
    height -= 2.0 * dy;
}

bool Rect::operator==(const Rect& other) const {
    return FuzzyEqual(x, other.x) && FuzzyEqual(y, other.y) && FuzzyEqual(width, other.width) &&
           FuzzyEqual(height, other.height);
}

Rect BoundingRect(const Point* points, std::size_t count, const AffineTransform* transform) {
    if (points == nullptr || count == 0) {
        // No points yields the zero rectangle at the origin.
        return Rect();
    }
    Point first = points[0];
    if (transform != nullptr) {
        transform->TransformPoint(first);
    }
    // Both bounds are seeded with the first mapped point, so the loop starts at index 1.
    Point lo = first;
    Point hi = first;
    for (std::size_t i = 1; i < count; ++i) {
        Point p = points[i];
        if (transform != nullptr) {
            transform->TransformPoint(p);
        }
        if (FuzzyLess(p.x, lo.x)) lo.x = p.x;
        if (FuzzyLess(p.y, lo.y)) lo.y = p.y;
        if (FuzzyGreater(p.x, hi.x)) hi.x = p.x;
        if (FuzzyGreater(p.y, hi.y)) hi.y = p.y;
    }
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

Rect BoundingRect(const std::vector<Point>& points, const AffineTransform* transform) {
    return BoundingRect(points.data(), points.size(), transform);
}

Rect TransformRect(const Rect& rect, const AffineTransform& transform) {
    // All four corners are needed because under rotation or shear any corner can become extreme.
    // For example, after a 90-degree turn the top-left corner is no longer the minimum.
    const Point corners[4] = {Point(rect.x, rect.y), Point(rect.x + rect.width, rect.y),
                              Point(rect.x + rect.width, rect.y + rect.height), Point(rect.x, rect.y + rect.height)};
    return BoundingRect(corners, 4, &transform);
}

// ---------------------------------------------------------------------------

const AffineTransform& AffineTransform::Identity() {
    // A function-local static is built once, on first call, with thread-safe initialisation.
    static const AffineTransform identity;
    return identity;
}

void AffineTransform::Set(double a11, double a12, double a21, double a22, double tx, double ty) {
    m11 = a11;
    m12 = a12;
    m21 = a21;
    m22 = a22;
    dx = tx;
    dy = ty;
}

void AffineTransform::Get(double* a11, double* a12, double* a21, double* a22, double* tx, double* ty) const {
    if (a11) *a11 = m11;
    if (a12) *a12 = m12;
    if (a21) *a21 = m21;
    if (a22) *a22 = m22;
    if (tx) *tx = dx;
    if (ty) *ty = dy;
}

AffineTransform AffineTransform::Multiply(const AffineTransform& a, const AffineTransform& b) {
    // A point is mapped as a row vector through a, then through b. Example: a = translate (1, 0)
    // and b = scale 2 give dx = 1 * 2 + 0 = 2, so 0 maps to 1 and then to 2.
    return AffineTransform(a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
                           a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx,
                           a.dx * b.m12 + a.dy * b.m22 + b.dy);
}

void AffineTransform::Append(const AffineTransform& other) { *this = Multiply(*this, other); }

// The new translation is passed as the first factor, so points are shifted before the existing
// transform applies. Scale and Rotate follow the same pattern.
void AffineTransform::Translate(double x, double y) {
    *this = Multiply(AffineTransform(1.0, 0.0, 0.0, 1.0, x, y), *this);
}

void AffineTransform::Scale(double sx, double sy) {
    *this = Multiply(AffineTransform(sx, 0.0, 0.0, sy, 0.0, 0.0), *this);
}

void AffineTransform::Rotate(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    *this = Multiply(AffineTransform(c, s, -s, c, 0.0, 0.0), *this);
}

// The result is not exact: 90 degrees leaves a cosine of about 6e-17 rather than 0.
void AffineTransform::RotateDegrees(int degrees) { Rotate(degrees * 3.141592653589793 / 180.0); }

// Unlike Scale, this also multiplies the translation.
void AffineTransform::ScaleAll(double k) {
    m11 *= k;
    m12 *= k;
    m21 *= k;
    m22 *= k;
    dx *= k;
    dy *= k;
}

double AffineTransform::Determinant() const { return m11 * m22 - m21 * m12; }

bool AffineTransform::Invert() {
    // If either off-diagonal term is nonzero, the general path divides the adjugate by the
    // determinant. The new translation is the inverted linear part applied to -(dx, dy).
    if (!FuzzyEqual(m21, 0.0) || !FuzzyEqual(m12, 0.0)) {
        const double d = m22 * m11 - m21 * m12;
        if (FuzzyEqual(d, 0.0)) {
            return false;
        }
        const double k = 1.0 / d;
        Set(m22 * k, -m12 * k, -m21 * k, m11 * k, (m21 * dy - m22 * dx) * k, (m12 * dx - m11 * dy) * k);
        return true;
    }
    // No shear or rotation part: invert each axis on its own.
    dx = -dx;
    // Per-axis example: m11 = 2, dx = 4 becomes dx = -4, then m11 = 0.5 and dx = -2, so x' = 2x +
    // 4 inverts to x = 0.5x' - 2. When false is returned, dx and dy are already negated, and m11
    // may already be inverted.
    dy = -dy;
    if (!FuzzyEqual(m11, 1.0)) {
        if (FuzzyEqual(m11, 0.0)) {
            return false;
        }
        m11 = 1.0 / m11;
        dx *= m11;
    }
    if (FuzzyEqual(m22, 1.0)) {
        return true;
    }
    if (FuzzyEqual(m22, 0.0)) {
        return false;
    }
    m22 = 1.0 / m22;
    dy *= m22;
    return true;
}

// The comparison is fuzzy, so values within tolerance of the identity also count.
bool AffineTransform::IsIdentity() const { return *this == Identity(); }

bool AffineTransform::operator==(const AffineTransform& other) const {
    return FuzzyEqual(m11, other.m11) && FuzzyEqual(m12, other.m12) && FuzzyEqual(m21, other.m21) &&
           FuzzyEqual(m22, other.m22) && FuzzyEqual(dx, other.dx) && FuzzyEqual(dy, other.dy);
}

void AffineTransform::TransformPoint(Point& point) const { point = MapPoint(point); }

void AffineTransform::TransformPoint(const Point& in, Point& out) const { out = MapPoint(in); }

void AffineTransform::TransformDistance(Point& vector) const { vector = MapDistance(vector); }

void AffineTransform::TransformDistance(const Point& in, Point& out) const { out = MapDistance(in); }

double AffineTransform::TransformLength(double x) const {
    // The vector is mapped as a distance, so translation is ignored. Example: Scale(2, 3) and x =
    // 1 give 2, while a pure rotation keeps the length.
    const Point v = MapDistance(Point(x, 0.0));
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Point AffineTransform::MapPoint(const Point& p) const {
    return Point(m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy);
}

// This is MapPoint without dx and dy.
Point AffineTransform::MapDistance(const Point& v) const { return Point(m11 * v.x + m21 * v.y, m12 * v.x + m22 * v.y); }

void InverseTransformPoint(Point& point, const AffineTransform& transform) {
    // Working on a copy leaves the caller's transform untouched. If the inversion fails, the copy
    // may be unchanged or partly inverted, and it is used anyway.
    AffineTransform inverse = transform;
    // The mapping is done whatever the inversion answered (see the header).
    static_cast<void>(inverse.Invert());
    inverse.TransformPoint(point);
}

void InverseTransformDistance(Point& vector, const AffineTransform& transform) {
    AffineTransform inverse = transform;
    // The mapping is done whatever the inversion answered (see the header).
    static_cast<void>(inverse.Invert());
    inverse.TransformDistance(vector);
}

double InverseTransformLength(double x, const AffineTransform& transform) {
    AffineTransform inverse = transform;
    // The mapping is done whatever the inversion answered (see the header).
    static_cast<void>(inverse.Invert());
    return inverse.TransformLength(x);
}

void TransformPointBy(Point& point, const AffineTransform& transform) { transform.TransformPoint(point); }

std::string FormatDouble(double value) {
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal separator whatever the global locale is.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace annotation
