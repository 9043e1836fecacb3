#pragma once
// Geometry of the annotation model: comparisons of doubles, points, axis-aligned
// rectangles and the six-number affine transform.
//
// Everything is in image pixels with y pointing down. Doubles are never
// compared with == or < in the model: a relative tolerance of about 2^-48
// absorbs the rounding that transform chains accumulate (FuzzyEqual).

#include <cstddef>
#include <string>
#include <vector>

namespace annotation {

// ---------------------------------------------------------------------------
// Comparisons of doubles

// True when a == b, or when the exponent of a - b lies more than 48 below the
// exponents of both a and b. Zero and subnormal numbers have exponent -1023, so
// only zero equals zero. A NaN is equal to nothing.
bool FuzzyEqual(double a, double b);
// 0 when FuzzyEqual, else 1 when a > b, else -1.
int FuzzyCompare(double a, double b);
bool FuzzyGreater(double a, double b);         // !FuzzyEqual && a > b
bool FuzzyGreaterOrEqual(double a, double b);  // FuzzyEqual || a > b
bool FuzzyLess(double a, double b);            // !FuzzyEqual && a < b
bool FuzzyLessOrEqual(double a, double b);     // FuzzyEqual || a < b
// a when FuzzyGreater(a, b), else b.
double FuzzyMax(double a, double b);

// ---------------------------------------------------------------------------
// Point

struct Point {
    double x = 0.0;
    double y = 0.0;

    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}

    // Both coordinates FuzzyEqual.
    bool operator==(const Point& other) const;
    bool operator!=(const Point& other) const { return !(*this == other); }
    // Both coordinates multiplied.
    Point operator*(double k) const { return Point(x * k, y * k); }
    // FuzzyLessOrEqual(Distance(*this, other), tolerance).
    bool IsNear(const Point& other, double tolerance) const;
};

double Distance(const Point& p, const Point& q);
double SquaredDistance(const Point& p, const Point& q);
// Per coordinate: p's value when FuzzyGreater than q's, else q's.
Point PointMax(const Point& p, const Point& q);
// Per coordinate: p's value when FuzzyLess than q's, else q's.
Point PointMin(const Point& p, const Point& q);

class AffineTransform;

// ---------------------------------------------------------------------------
// Rectangle: top-left corner, width and height.

struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr Rect() = default;
    constexpr Rect(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

    // The rectangle spanned by two corners in any order.
    static Rect FromCorners(const Point& p, const Point& q);

    // Width and height both FuzzyEqual to 0.
    bool IsEmpty() const;
    // The other rectangle lies inside; all four edges count as inside.
    bool Contains(const Rect& other) const;
    // Left and top edges are inside, right and bottom edges are not.
    bool Contains(const Point& p) const;
    // In place: an empty rectangle first takes the other's value; then this
    // becomes the smallest rectangle covering both (an empty other counts as its
    // corner point).
    void Union(const Rect& other);
    // Moves every edge inwards (dx on the left and right, dy on the top and
    // bottom) when the rectangle is wider than 2 * dx and higher than 2 * dy;
    // otherwise leaves it unchanged.
    void Deflate(double dx, double dy);

    double Left() const { return x; }
    double Top() const { return y; }
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    Point TopLeft() const { return Point(x, y); }
    Point BottomRight() const { return Point(x + width, y + height); }
    Point Center() const { return Point(x + width / 2.0, y + height / 2.0); }

    // All four numbers FuzzyEqual.
    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

// The zero rectangle for no points; otherwise the smallest rectangle covering
// all points, each first mapped by the transform when one is given.
Rect BoundingRect(const Point* points, std::size_t count, const AffineTransform* transform = nullptr);
Rect BoundingRect(const std::vector<Point>& points, const AffineTransform* transform = nullptr);
// The rectangle with every edge moved outwards by margin.
inline Rect Grown(const Rect& rect, double margin) {
    return Rect(rect.x - margin, rect.y - margin, rect.width + 2.0 * margin, rect.height + 2.0 * margin);
}
// BoundingRect of the four corners of the rectangle mapped by the transform.
Rect TransformRect(const Rect& rect, const AffineTransform& transform);

// ---------------------------------------------------------------------------
// Affine transform: x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy.
//
// Every operation that changes the transform acts BEFORE it (pre-composition):
// T.Translate(p); T.Rotate(a); T.Translate(-p) maps q to T(p + R(q - p)).
// The six numbers in this order are also the toolkit's graphics matrix
// (a, b, c, d, tx, ty).

class AffineTransform {
public:
    double m11 = 1.0;
    double m12 = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
    double dx = 0.0;
    double dy = 0.0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a11, double a12, double a21, double a22, double tx, double ty)
        : m11(a11), m12(a12), m21(a21), m22(a22), dx(tx), dy(ty) {}

    // One shared identity transform, made on first use.
    static const AffineTransform& Identity();

    void Set(double a11, double a12, double a21, double a22, double tx, double ty);
    // Each output is written only when given.
    void Get(double* a11, double* a12 = nullptr, double* a21 = nullptr, double* a22 = nullptr, double* tx = nullptr,
             double* ty = nullptr) const;

    // Maps by a first, then by b.
    static AffineTransform Multiply(const AffineTransform& a, const AffineTransform& b);
    // This first, then the other.
    void Append(const AffineTransform& other);

    // Each of these acts before the existing transform.
    void Translate(double x, double y);
    void Translate(const Point& p) { Translate(p.x, p.y); }
    void Scale(double sx, double sy);
    // Positive angles turn the x axis towards the y axis (clockwise on screen).
    void Rotate(double radians);
    void RotateDegrees(int degrees);

    // All six numbers multiplied by k.
    void ScaleAll(double k);
    double Determinant() const;
    // True on success; on failure the transform may be partly changed when it
    // has no shear or rotation part (see the implementation).
    [[nodiscard]] bool Invert();
    bool IsIdentity() const;

    bool operator==(const AffineTransform& other) const;
    bool operator!=(const AffineTransform& other) const { return !(*this == other); }

    void TransformPoint(Point& point) const;
    void TransformPoint(const Point& in, Point& out) const;
    void TransformDistance(Point& vector) const;
    void TransformDistance(const Point& in, Point& out) const;
    // The length of the vector (x, 0) mapped as a distance.
    double TransformLength(double x) const;

    // Returning forms of the mappings above.
    Point MapPoint(const Point& point) const;
    Point MapDistance(const Point& vector) const;
};

// The mappings with a copy of the transform inverted first; the mapping is done
// whatever the inversion answered.
void InverseTransformPoint(Point& point, const AffineTransform& transform);
void InverseTransformDistance(Point& vector, const AffineTransform& transform);
double InverseTransformLength(double x, const AffineTransform& transform);
// Maps the point in place.
void TransformPointBy(Point& point, const AffineTransform& transform);

// ---------------------------------------------------------------------------
// Text form of a double: the stream's default formatting ("C" locale), general
// notation with at most six significant digits: 18, 6.4, 0.08189.
std::string FormatDouble(double value);

}  // namespace annotation
