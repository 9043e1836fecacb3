#pragma once
// A chain of cubic Bezier segments kept as a multi-point shape: the start
// point, then for each segment its two control points and its end point (3k + 1
// points for k segments; points that do not complete a last triple are
// ignored). The closed flag closes the path with a straight line back to the
// start. Nothing places a path in an annotation tree: it is the cached geometry
// of the spline and the mandibular canal.
//
// The Catmull-Rom construction (plane_geometry.h) gives the control points of
// the chain through a list of points; the forms here append them to a shape.

#include <vector>

#include "annotation/plane_geometry.h"
#include "annotation/shapes/multi_point_shape.h"

namespace annotation {

class BezierPath : public MultiPointShape {
public:
    BezierPath() = default;
    BezierPath(const BezierPath& other) = default;

    Node* Clone() const override;
    // Only from another Bezier path.
    void Assign(const Node& source) override;
    // Some complete segment enters the square of the hit tolerance around the
    // point; a closed path also near its closing line.
    bool HitTest(const Point& local) const override;
    // The complete segments, drawn with the pen and filled (odd-even).
    void Draw(DrawingContext& context) override;

    // The number of complete segments.
    int GetSegmentCount() const;
    // The segment i (below GetSegmentCount).
    BezierSegment GetSegment(int index) const;
};

// The control points of the chain through the points, appended to the shape
// from the first point to the last; false (nothing appended) for fewer than
// two points.
[[nodiscard]] bool AppendCatmullRomBezier(const std::vector<Point>& points, MultiPointShape& target);
// The same with the points walked from the last to the first.
[[nodiscard]] bool AppendCatmullRomBezierReversed(const std::vector<Point>& points, MultiPointShape& target);

}  // namespace annotation
