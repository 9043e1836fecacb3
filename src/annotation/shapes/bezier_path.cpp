/*
 * Implements the Bezier path. Segments are read as overlapping windows of four points in the flat
 * point list. Hit tests check each complete segment against a tolerance square, and drawing hands
 * the whole list to the context's curve drawing. The two free functions collect Catmull-Rom
 * control points in a local vector and append them to a shape in one call.
 */
#include "annotation/shapes/bezier_path.h"

#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"

namespace annotation {

Node* BezierPath::Clone() const { return new BezierPath(*this); }

void BezierPath::Assign(const Node& source) {
    if (dynamic_cast<const BezierPath*>(&source) == nullptr) return;
    MultiPointShape::Assign(source);
}

// Three points per segment after the start: 7 points give (7 - 1) / 3 = 2 segments, and 8 or 9
// points still give 2. The empty check keeps size() - 1 from wrapping around.
int BezierPath::GetSegmentCount() const { return points_.empty() ? 0 : static_cast<int>((points_.size() - 1) / 3); }

BezierSegment BezierPath::GetSegment(int index) const {
    // Segment i starts at point 3i, which is also the end of segment i - 1. There is no bounds
    // check, so the index must be below GetSegmentCount.
    const std::size_t i = static_cast<std::size_t>(index) * 3;
    return BezierSegment(points_[i], points_[i + 1], points_[i + 2], points_[i + 3]);
}

bool BezierPath::HitTest(const Point& local) const {
    // With fewer than three points nothing is tested, not even the closing line.
    if (!IsInteractive() || points_.size() < 3) return false;
    const double t = GetHitTolerance();
    const Rect square(local.x - t, local.y - t, 2.0 * t, 2.0 * t);
    const int segments = GetSegmentCount();
    for (int i = 0; i < segments; ++i) {
        if (GetSegment(i).IntersectsRect(square) != 0) return true;
    }
    return closed_ && IsNearSegment(local, points_.front(), points_.back(), t);
}

void BezierPath::Draw(DrawingContext& context) {
    // Fewer than four points holds no complete segment, and non-finite points never reach the
    // context.
    if (points_.size() < 4 || !shape_math::AllFinite(points_)) return;
    context.DrawCurves(points_, closed_, DrawingContext::kOddEvenRule);
}

// The control points are gathered first and appended in one step: appending
// them one by one would re-average the whole path at each of them.
bool AppendCatmullRomBezier(const std::vector<Point>& points, MultiPointShape& target) {
    std::vector<Point> controls;
    controls.reserve(points.size() * 3);
    if (!AppendCatmullRomBezier(points, controls)) return false;
    target.AppendPoints(controls);
    return true;
}

bool AppendCatmullRomBezierReversed(const std::vector<Point>& points, MultiPointShape& target) {
    std::vector<Point> controls;
    controls.reserve(points.size() * 3);
    if (!AppendCatmullRomBezier(points.rbegin(), points.rend(),
                                [&controls](const Point& p) { controls.push_back(p); })) {
        return false;
    }
    target.AppendPoints(controls);
    return true;
}

}  // namespace annotation
