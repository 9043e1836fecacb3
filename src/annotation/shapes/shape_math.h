#pragma once
// Small helpers shared by the shape classes: box corners, lengths and the finiteness
// test that keeps non-finite geometry (a hostile annotation document can carry
// "inf") away from the graphics backend.

#include <cmath>
#include <vector>

#include "annotation/geometry.h"

namespace annotation::shape_math {

inline double Length(const Point& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The box spanned by two corners, its edges picked with the fuzzy comparisons:
// never a negative width or height.
inline Rect SpanCorners(const Point& a, const Point& b) {
    const double x = FuzzyLess(a.x, b.x) ? a.x : b.x;
    const double y = FuzzyLess(a.y, b.y) ? a.y : b.y;
    const double right = FuzzyGreater(a.x, b.x) ? a.x : b.x;
    const double bottom = FuzzyGreater(a.y, b.y) ? a.y : b.y;
    return Rect(x, y, right - x, bottom - y);
}

inline bool IsFinite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool AllFinite(const std::vector<Point>& points) {
    for (const Point& p : points) {
        if (!IsFinite(p)) return false;
    }
    return true;
}

}  // namespace annotation::shape_math
