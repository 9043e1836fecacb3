#pragma once
// Plane geometry shared by the shapes and the measurements: feet of
// perpendiculars, offsets, signed angles, segment hit tests, line
// intersections, cubic Bezier segments (de Casteljau evaluation, subdivision,
// a rectangle test), a segment-against-rectangle classification, and the
// Catmull-Rom construction of Bezier control points through a list of points.
//
// Everything works in doubles, in the caller's coordinates (image pixels, y
// pointing down). Coordinates are compared with the fuzzy comparisons of
// geometry.h unless a comment says "plain". Nothing here allocates beyond its
// own work lists, notifies or draws.

#include <iterator>
#include <vector>

#include "annotation/geometry.h"

namespace annotation {

class Node;

// ---------------------------------------------------------------------------
// Point arithmetic

inline Point operator+(const Point& p, const Point& q) { return Point(p.x + q.x, p.y + q.y); }
inline Point operator-(const Point& p, const Point& q) { return Point(p.x - q.x, p.y - q.y); }
inline Point& operator+=(Point& p, const Point& q) {
    p.x += q.x;
    p.y += q.y;
    return p;
}
inline Point ZeroPoint() { return Point(0.0, 0.0); }
// (x + width / 2, y + height / 2).
inline Point RectCentre(const Rect& rect) { return rect.Center(); }
// The centre of the box of the node's handle points, without a transform.
Point HandleBoxCentre(const Node& node);

// ---------------------------------------------------------------------------
// Lines and points

// The foot of the perpendicular from p on the line through a and b; a itself
// when a and b coincide.
Point PerpendicularFoot(const Point& a, const Point& b, const Point& p);
// A point at distance |d| from b on the perpendicular to ab through b: right of
// a vertical line, below a horizontal one, on the side of larger y otherwise,
// for d > 0; on the other side for d <= 0.
Point PerpendicularOffset(const Point& a, const Point& b, double d);
// The angle from the ray v->b to the ray v->a in radians, counter-clockwise on
// the screen positive; not normalised (between -2pi and 2pi). 0 when two of the
// points coincide.
double SignedAngle(const Point& v, const Point& a, const Point& b);
// Distance from p to the infinite line through a and b (|pa| when a == b).
double DistanceToLine(const Point& p, const Point& a, const Point& b);
// (y1 - y2)^2 + (x1 - x2)^2.
double SquaredDistanceXY(double x1, double y1, double x2, double y2);
// Unguarded: a zero denominator gives an infinite or not-a-number result.
double Slope(const Point& a, const Point& b);
double LineXAtY(const Point& a, const Point& b, double y);
double LineYAtX(const Point& a, const Point& b, double x);
// p lies within the tolerance of the segment ab: the band of half-width
// tolerance around the line, cut by the segment's box grown by the tolerance.
bool IsNearSegment(const Point& p, const Point& a, const Point& b, double tolerance);
// a lies strictly between p and b, compared along one axis only (y when p and a
// share x, else x).
bool IsBetween(const Point& p, const Point& a, const Point& b);
// The point of the line ab at distance |d| from b: beyond b for d > 0, back
// towards a for d <= 0 (b itself for d = 0).
Point PointAlongLine(const Point& a, const Point& b, double d);
// The point at distance d beyond b on the ray from a through b; b itself when
// d <= 0 or a == b.
Point PointBeyond(const Point& a, const Point& b, double d);
// a + (b - a) * (|ab| + d) / |ab|, unguarded.
Point ExtendBeyond(const Point& a, const Point& b, double d);
// The intersection of the lines p1p2 and q1q2. Throws std::range_error with
// "parallel lines make no angle!" for parallel lines.
Point IntersectLines(const Point& p1, const Point& p2, const Point& q1, const Point& q2);
// |ab| when IsBetween(p, a, b), else 0.
double DistanceIfBetween(const Point& p, const Point& a, const Point& b);
// 0 when r lies in the rectangle spanned by p and q; otherwise 1 when r lies
// beyond q seen from p (IsBetween(p, q, r)), else -1.
int ClassifyAlongSegment(const Point& p, const Point& q, const Point& r);
double Abs(double x);

// ---------------------------------------------------------------------------
// Bezier segments

// The highest degree a segment holds: evaluation works in four doubles.
constexpr int kMaxBezierDegree = 3;

// The value at t of the polynomial of degree n with the Bernstein coefficients
// c[0..n]. A degree outside 0..3 is refused: the answer is not a number.
double DeCasteljau(const double* c, int n, double t);
// The control values of the parts [0, t] (left) and [t, 1] (right) of the
// polynomial c[0..n]. A degree outside 0..3 is refused: false, nothing written.
[[nodiscard]] bool SubdivideCoefficients(const double* c, int n, double t, double* left, double* right);

// One polynomial segment in Bernstein form, of degree 0 to 3.
class BezierSegment {
public:
    // A cubic with all coefficients 0.
    BezierSegment();
    // A cubic through the four control points.
    BezierSegment(const Point& p0, const Point& p1, const Point& p2, const Point& p3);
    // Degree count - 1 from the first count values of each array. A count
    // outside 1..4 (a degree above 3) or a missing array is refused: the
    // segment stays the zero cubic.
    BezierSegment(const double* xs, const double* ys, int count);

    int GetDegree() const { return degree_; }
    // The control point i (0..degree); (0, 0) for any other index.
    Point GetControlPoint(int i) const;

    // Both halves at t, each with this segment's degree.
    void Split(double t, BezierSegment& left, BezierSegment& right) const;
    Point PointAt(double t) const;
    // The derivative at t divided by the degree (only its direction matters);
    // the zero vector for a segment of degree 0 or with coinciding points.
    Point GetTangent(double t) const;
    // The smallest rectangle holding the control points (plain comparisons).
    Rect GetControlBox() const;
    // 2 when the control box lies inside the rectangle, 1 when some piece of
    // the curve provably enters it, 0 otherwise. A rectangle of negative width
    // or height answers 0; the subdivision stops after kMaxSubdivisionDepth
    // levels, so a rectangle of zero size cannot keep it splitting.
    int IntersectsRect(const Rect& rect) const;

    static constexpr int kMaxSubdivisionDepth = 12;

private:
    double xs_[4] = {0.0, 0.0, 0.0, 0.0};
    double ys_[4] = {0.0, 0.0, 0.0, 0.0};
    int degree_ = 3;
};

// How rectangle a lies against rectangle b (plain comparisons): 0 apart, 1
// overlapping, 2 b inside a, 3 a inside b.
int CompareRects(const Rect& a, const Rect& b);

// Liang-Barsky classification of the segment (x0, y0)-(x1, y1) against the
// rectangle: 0 outside, 1 crossing the boundary, 2 wholly inside.
int ClipSegmentToRect(double x0, double y0, double x1, double y1, double xmin, double ymin, double xmax, double ymax);

// ---------------------------------------------------------------------------
// Catmull-Rom to Bezier

// The factor of the uniform Catmull-Rom construction.
constexpr double kCatmullRomFactor = 1.0 / 6.0;

// Appends, through `append(const Point&)`, the control points of the chain of
// cubic Bezier segments that passes through the points [first, last) with a
// continuous tangent: P0, then for each segment its two inner control points
// and its end point (3(n - 1) + 1 points in all). Fewer than two points are
// refused: nothing is appended and the answer is false. Walk a list backwards
// with reverse iterators.
template <class Iterator, class Append>
[[nodiscard]] bool AppendCatmullRomBezier(Iterator first, Iterator last, Append append) {
    std::vector<Point> points(first, last);
    const std::size_t n = points.size();
    if (n < 2) return false;
    append(points[0]);
    Point step = (points[1] - points[0]) * kCatmullRomFactor;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Point c1 = points[i - 1] + step;
        step = (points[i + 1] - points[i - 1]) * kCatmullRomFactor;
        const Point c2 = points[i] - step;
        append(c1);
        append(c2);
        append(points[i]);
    }
    const Point c1 = points[n - 2] + step;
    step = (points[n - 1] - points[n - 2]) * kCatmullRomFactor;
    const Point c2 = points[n - 1] - step;
    append(c1);
    append(c2);
    append(points[n - 1]);
    return true;
}

// The same, appended to a list of points.
[[nodiscard]] bool AppendCatmullRomBezier(const std::vector<Point>& points, std::vector<Point>& target);

}  // namespace annotation
