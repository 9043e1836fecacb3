/*
 * Implements the plane helpers: most line constructions first test for coinciding, vertical or
 * horizontal inputs, so their slope formulas do not divide by a fuzzily zero difference. Bernstein
 * polynomials are evaluated and split by de Casteljau in four-slot arrays.
 * BezierSegment::IntersectsRect splits a segment breadth first and judges each piece by its
 * control box through CompareRects. No function keeps state between calls; the only shared values
 * are constants.
 */
#include "annotation/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <utility>

#include "annotation/node.h"

namespace annotation {

namespace {

// The message of each of the three parallel-line throws in IntersectLines.
const char kParallelLines[] = "parallel lines make no angle!";

// The orthogonal projection of p on the line through a and b (a != b).
Point Project(const Point& a, const Point& b, const Point& p) {
    const Point d = b - a;
    // t is the dot product of p - a with the direction, over the direction's squared length; a ==
    // b makes that denominator zero.
    const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
    return a + d * t;
}

bool ValidDegree(int n) { return n >= 0 && n <= kMaxBezierDegree; }

}  // namespace

Point HandleBoxCentre(const Node& node) { return BoundingRect(node.GetHandlePoints()).Center(); }

// ---------------------------------------------------------------------------
// Lines and points

Point PerpendicularFoot(const Point& a, const Point& b, const Point& p) {
    if (a == b) return a;
    if (FuzzyEqual(a.x, b.x)) return Point(a.x, p.y);
    if (FuzzyEqual(a.y, b.y)) return Point(p.x, a.y);
    // The line's x at p's height and its y at p's abscissa.
    const double gx = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    const double gy = (p.x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y;
    // A p already on the line is its own foot; this also keeps k below from being 0 / 0.
    if (FuzzyEqual(gx, p.x) && FuzzyEqual(p.y, gy)) return p;
    // The foot divides the segment from (gx, p.y) to (p.x, gy) in the ratio of
    // the squared horizontal and vertical distances of p from the line.
    const double k = ((p.x - gx) * (p.x - gx)) / ((p.y - gy) * (p.y - gy));
    // A point that lies on the line up to rounding in one direction only, or
    // coordinates whose squares overflow, make the ratio infinite or not a
    // number; the projection answers those.
    if (!std::isfinite(k)) return Project(a, b, p);
    // For a line flatter than 45 degrees, x is interpolated and y is read off the line; otherwise
    // the reverse. With a = (0, 0), b = (1, 1), p = (2, 0): gx = 0, gy = 2, k = 4 / 4 = 1, and the
    // second branch gives y = 1 and the foot (1, 1).
    if (std::fabs(a.y - b.y) < std::fabs(a.x - b.x)) {
        const double x = (p.x * k + gx) / (k + 1.0);
        return Point(x, (x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y);
    }
    const double y = (gy * k + p.y) / (k + 1.0);
    return Point((y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x, y);
}

Point PerpendicularOffset(const Point& a, const Point& b, double d) {
    if (FuzzyEqual(a.x, b.x)) return Point(b.x + d, b.y);
    if (FuzzyEqual(a.y, b.y)) return Point(b.x, b.y + d);
    const double m = (a.y - b.y) / (a.x - b.x);
    // The perpendicular runs along (-m, 1), and h is the y part of a step of length |d| on it. For
    // a = (0, 0), b = (1, 1), d = sqrt 2 this gives h = 1 and the point (0, 2).
    const double h = std::sqrt(d * d / (m * m + 1.0));
    const double y = FuzzyGreater(d, 0.0) ? b.y + h : b.y - h;
    return Point(b.x - (y - b.y) * m, y);
}

double SignedAngle(const Point& v, const Point& a, const Point& b) {
    if (a == b || a == v || b == v) return 0.0;
    // y is negated so that, on a y-down screen, counter-clockwise counts positive. With v = (0,
    // 0), a = (0, -1), b = (1, 0) the result is pi / 2 - 0 = pi / 2.
    return std::atan2(-(a.y - v.y), a.x - v.x) - std::atan2(-(b.y - v.y), b.x - v.x);
}

double DistanceToLine(const Point& p, const Point& a, const Point& b) {
    if (a == b) return Distance(p, a);
    if (FuzzyEqual(a.x, b.x)) return std::fabs(p.x - a.x);
    if (FuzzyEqual(a.y, b.y)) return std::fabs(p.y - a.y);
    const double dx = a.x - b.x;
    const double dy = b.y - a.y;
    // The implicit line form through a, divided by the direction's length. p = (1, 0) against a =
    // (0, 0), b = (1, 1) gives 1 / sqrt 2.
    return std::fabs(p.y * dx + p.x * dy - (a.x * dy + a.y * dx)) / std::sqrt(dx * dx + dy * dy);
}

double SquaredDistanceXY(double x1, double y1, double x2, double y2) {
    return (y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2);
}

double Slope(const Point& a, const Point& b) { return (a.y - b.y) / (a.x - b.x); }

double LineXAtY(const Point& a, const Point& b, double y) { return (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x; }

double LineYAtX(const Point& a, const Point& b, double x) { return (b.y - a.y) * (x - a.x) / (b.x - a.x) + a.y; }

bool IsNearSegment(const Point& p, const Point& a, const Point& b, double tolerance) {
    const double minX = FuzzyLess(a.x, b.x) ? a.x : b.x;
    const double maxX = FuzzyGreater(a.x, b.x) ? a.x : b.x;
    const double minY = FuzzyLess(a.y, b.y) ? a.y : b.y;
    const double maxY = FuzzyGreater(a.y, b.y) ? a.y : b.y;
    // The distance below is to the infinite line, so this box, grown by the tolerance, is what
    // confines a hit to the segment. With a = (0, 0), b = (10, 0) and tolerance 2, p = (13, 0)
    // fails here although it lies on the line.
    if (FuzzyLess(p.x, minX - tolerance) || FuzzyGreater(p.x, maxX + tolerance) || FuzzyLess(p.y, minY - tolerance) ||
        FuzzyGreater(p.y, maxY + tolerance)) {
        return false;
    }
    return tolerance >= DistanceToLine(p, a, b);
}

bool IsBetween(const Point& p, const Point& a, const Point& b) {
    if (p == a) return false;
    // p and a alone choose the axis. For p = (0, 0), a = (1, 5), b = (2, 0) the x test answers
    // true.
    if (FuzzyEqual(p.x, a.x)) {
        return (FuzzyGreater(a.y, p.y) && FuzzyGreater(b.y, a.y)) || (FuzzyLess(a.y, p.y) && FuzzyLess(b.y, a.y));
    }
    return (FuzzyGreater(a.x, p.x) && FuzzyGreater(b.x, a.x)) || (FuzzyLess(a.x, p.x) && FuzzyLess(b.x, a.x));
}

Point PointBeyond(const Point& a, const Point& b, double d) {
    if (a == b || FuzzyLessOrEqual(d, 0.0)) return b;
    if (FuzzyEqual(a.x, b.x)) return FuzzyGreater(b.y, a.y) ? Point(b.x, b.y + d) : Point(b.x, b.y - d);
    if (FuzzyEqual(a.y, b.y)) return FuzzyGreater(b.x, a.x) ? Point(b.x + d, b.y) : Point(b.x - d, b.y);
    const double length = Distance(a, b);
    // The steeper coordinate is computed from the line, which keeps the point on it.
    if (std::fabs(a.y - b.y) < std::fabs(a.x - b.x)) {
        // With a = (0, 0), b = (4, 3), d = 5: the length is 5, x = 8 and y = 6, which is five
        // units past b.
        const double x = b.x + (b.x - a.x) * d / length;
        return Point(x, (x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y);
    }
    const double y = b.y + (b.y - a.y) * d / length;
    return Point((y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x, y);
}

Point PointAlongLine(const Point& a, const Point& b, double d) {
    if (FuzzyGreater(d, 0.0)) return PointBeyond(a, b, d);
    // Back towards a: seen from a point beyond b, a lies beyond b.
    const Point helper = PointBeyond(a, b, 10.0);
    return PointBeyond(helper, b, -d);
}

Point ExtendBeyond(const Point& a, const Point& b, double d) {
    const double length = Distance(a, b);
    return a + (b - a) * ((length + d) / length);
}

Point IntersectLines(const Point& p1, const Point& p2, const Point& q1, const Point& q2) {
    if (FuzzyEqual(p1.x, p2.x)) {
        if (FuzzyEqual(q1.x, q2.x)) throw std::range_error(kParallelLines);
        return Point(p1.x, (q2.y - q1.y) * (p1.x - q1.x) / (q2.x - q1.x) + q1.y);
    }
    if (FuzzyEqual(p1.y, p2.y)) {
        if (FuzzyEqual(q1.y, q2.y)) throw std::range_error(kParallelLines);
        return Point((p1.y - q1.y) * (q2.x - q1.x) / (q2.y - q1.y) + q1.x, p1.y);
    }
    if (FuzzyEqual(q1.x, q2.x)) return Point(q1.x, (p2.y - p1.y) * (q1.x - p1.x) / (p2.x - p1.x) + p1.y);
    if (FuzzyEqual(q1.y, q2.y)) return Point((q1.y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y) + p1.x, q1.y);
    const double m1 = (p1.y - p2.y) / (p1.x - p2.x);
    const double m2 = (q1.y - q2.y) / (q1.x - q2.x);
    if (FuzzyEqual(m1, m2)) throw std::range_error(kParallelLines);
    // Solves m1 (x - p2.x) + p2.y = m2 (x - q2.x) + q2.y. For lines (0, 0)-(1, 1) and (0, 2)-(2,
    // 0), x = 1 and y = 1.
    const double x = (q2.x * m2 + (p2.y - q2.y) - p2.x * m1) / (m2 - m1);
    return Point(x, (p2.y - p1.y) * (x - p1.x) / (p2.x - p1.x) + p1.y);
}

double DistanceIfBetween(const Point& p, const Point& a, const Point& b) {
    return IsBetween(p, a, b) ? Distance(a, b) : 0.0;
}

int ClassifyAlongSegment(const Point& p, const Point& q, const Point& r) {
    // IsBetween(p, q, r) asks whether q lies strictly between p and r.
    if (Rect::FromCorners(p, q).Contains(r)) return 0;
    return IsBetween(p, q, r) ? 1 : -1;
}

double Abs(double x) { return std::fabs(x); }

// ---------------------------------------------------------------------------
// Bezier segments

double DeCasteljau(const double* c, int n, double t) {
    if (!ValidDegree(n) || c == nullptr) return std::numeric_limits<double>::quiet_NaN();
    double work[4] = {0.0, 0.0, 0.0, 0.0};
    std::copy(c, c + n + 1, work);
    // Each pass blends neighbours and leaves one value fewer, so after n passes work[0] is the
    // value. For c = {0, 1, 0} at t = 0.5 the rows are {0.5, 0.5}, then 0.5.
    for (int k = n; k >= 1; --k) {
        for (int i = 0; i < k; ++i) work[i] = work[i] * (1.0 - t) + work[i + 1] * t;
    }
    return work[0];
}

bool SubdivideCoefficients(const double* c, int n, double t, double* left, double* right) {
    if (!ValidDegree(n) || c == nullptr || left == nullptr || right == nullptr) return false;
    // right is the work row. Before step i, right[0] is row i's first value and goes to left[i];
    // each reduction leaves row i's last value at right[n - i]. For c = {0, 1, 0}, t = 0.5: left
    // {0, 0.5, 0.5}, right {0.5, 0.5, 0}.
    std::copy(c, c + n + 1, right);
    for (int i = 0; i <= n; ++i) {
        left[i] = right[0];
        if (i < n) {
            for (int j = 0; j <= n - 1 - i; ++j) right[j] = right[j] * (1.0 - t) + right[j + 1] * t;
        }
    }
    return true;
}

BezierSegment::BezierSegment() = default;

BezierSegment::BezierSegment(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
    : xs_{p0.x, p1.x, p2.x, p3.x}, ys_{p0.y, p1.y, p2.y, p3.y}, degree_(3) {}

BezierSegment::BezierSegment(const double* xs, const double* ys, int count) {
    if (xs == nullptr || ys == nullptr || !ValidDegree(count - 1)) return;
    degree_ = count - 1;
    std::copy(xs, xs + count, xs_);
    std::copy(ys, ys + count, ys_);
}

Point BezierSegment::GetControlPoint(int i) const {
    if (i < 0 || i > degree_) return Point();
    return Point(xs_[i], ys_[i]);
}

void BezierSegment::Split(double t, BezierSegment& left, BezierSegment& right) const {
    left.degree_ = degree_;
    right.degree_ = degree_;
    // A segment only ever has a degree the subdivision takes (the constructor
    // refuses the others).
    static_cast<void>(SubdivideCoefficients(xs_, degree_, t, left.xs_, right.xs_));
    static_cast<void>(SubdivideCoefficients(ys_, degree_, t, left.ys_, right.ys_));
}

Point BezierSegment::PointAt(double t) const {
    return Point(DeCasteljau(xs_, degree_, t), DeCasteljau(ys_, degree_, t));
}

Point BezierSegment::GetTangent(double t) const {
    if (degree_ < 1) return Point();
    const int n = degree_ - 1;
    // The derivative is n times the polynomial with coefficients c[i + 1] - c[i], and by linearity
    // that is the shifted evaluation minus the unshifted one. For xs = {0, 1, 2, 3} the result is
    // 1 at every t.
    return Point(DeCasteljau(xs_ + 1, n, t) - DeCasteljau(xs_, n, t),
                 DeCasteljau(ys_ + 1, n, t) - DeCasteljau(ys_, n, t));
}

Rect BezierSegment::GetControlBox() const {
    // Each curve point is a convex blend of the control points, so this box holds the whole curve.
    double minX = xs_[0], maxX = xs_[0], minY = ys_[0], maxY = ys_[0];
    for (int i = 1; i <= degree_; ++i) {
        if (xs_[i] < minX) minX = xs_[i];
        if (xs_[i] > maxX) maxX = xs_[i];
        if (ys_[i] < minY) minY = ys_[i];
        if (ys_[i] > maxY) maxY = ys_[i];
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

int BezierSegment::IntersectsRect(const Rect& rect) const {
    if (rect.width < 0.0 || rect.height < 0.0) return 0;
    // 2 means the control box, and with it the curve, lies in rect; 0 means the box misses it.
    const int first = CompareRects(rect, GetControlBox());
    if (first == 2) return 2;
    if (first == 0) return 0;
    // An overlapping piece whose box is at most a fifth of the rectangle in both sizes stops
    // splitting without proving a hit. A 100 by 50 rectangle gives limits of 20 and 10.
    const double widthLimit = 0.2 * rect.width;
    const double heightLimit = 0.2 * rect.height;
    // Breadth first: each piece carries its depth, and pieces at the depth
    // limit are dropped instead of split.
    std::deque<std::pair<BezierSegment, int>> queue;
    BezierSegment left, right;
    Split(0.5, left, right);
    queue.emplace_back(left, 1);
    queue.emplace_back(right, 1);
    while (!queue.empty()) {
        const auto [piece, depth] = queue.front();
        queue.pop_front();
        const Rect box = piece.GetControlBox();
        const int relation = CompareRects(rect, box);
        if (relation == 2) return 1;
        if (relation == 0 || (box.width <= widthLimit && box.height <= heightLimit)) continue;
        if (depth >= kMaxSubdivisionDepth) continue;
        piece.Split(0.5, left, right);
        queue.emplace_back(left, depth + 1);
        queue.emplace_back(right, depth + 1);
    }
    return 0;
}

namespace {

// One axis of CompareRects: [a0, a1] against [b0, b1].
int CompareIntervals(double a0, double a1, double b0, double b1) {
    // 3 means a lies in b with a strictly later start, 2 that a covers b, 1 overlap, 0 apart;
    // touching intervals count as apart. Equal starts with a shorter a give 1.
    if (a0 > b0) {
        if (a1 <= b1) return 3;
        return a0 < b1 ? 1 : 0;
    }
    if (a1 >= b1) return 2;
    return b0 < a1 ? 1 : 0;
}

}  // namespace

int CompareRects(const Rect& a, const Rect& b) {
    const int x = CompareIntervals(a.x, a.x + a.width, b.x, b.x + b.width);
    const int y = CompareIntervals(a.y, a.y + a.height, b.y, b.y + b.height);
    if (x == 0 || y == 0) return 0;
    // Containment needs the same kind on both axes, so x = 2 with y = 3 counts as overlap.
    if (x == y && (x == 2 || x == 3)) return x;
    return 1;
}

int ClipSegmentToRect(double x0, double y0, double x1, double y1, double xmin, double ymin, double xmax, double ymax) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (q[edge] < 0.0) return 0;
            continue;  // parallel to the edge and inside it: no bound
        }
        // A negative p enters at r and raises t0; a positive p leaves and lowers t1. (0, 0)-(10,
        // 0) against x 2..8, y -1..1 gives t0 = 0.2, t1 = 0.8, hence 1.
        const double r = q[edge] / p[edge];
        if (p[edge] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) return 0;
    }
    // t0 = 0 with t1 = 1 means both ends lie inside. A zero-length segment answers 2 or 0.
    if (t1 < 1.0) return 1;
    return t0 > 0.0 ? 1 : 2;
}

// ---------------------------------------------------------------------------

bool AppendCatmullRomBezier(const std::vector<Point>& points, std::vector<Point>& target) {
    // Appends after whatever target already holds, without clearing it.
    return AppendCatmullRomBezier(points.begin(), points.end(), [&target](const Point& p) { target.push_back(p); });
}

}  // namespace annotation
