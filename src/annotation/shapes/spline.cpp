/*
 * A curve through the points, drawn through a cached Bezier path. Path() rebuilds the path when
 * pathValid_ is false or no path exists, and OnPointsChanged clears the flag. HitTest,
 * GetBoundingBox and Draw use the path only for three points or more, and fall back to a line, a
 * cross or the base box for fewer.
 */
#include "annotation/shapes/spline.h"

#include "annotation/drawing_context.h"
#include "annotation/visitor.h"

namespace annotation {

Spline::Spline() {
    SetTypeWord("spline");
    Set(FlagPolyline, true);
}

Spline::Spline(const Spline& other) : MultiPointShape(other) {
    SetTypeWord("spline");
    Set(FlagPolyline, true);
}

Spline::~Spline() = default;

BezierPath& Spline::Path() const {
    if (pathValid_ && path_) return *path_;
    // The flag is set before the build, so even an empty path from a failed conversion counts as
    // valid until the points change.
    pathValid_ = true;
    auto path = std::make_unique<BezierPath>();
    // Fewer than two points make no path.
    if (AppendCatmullRomBezier(points_, *path)) path->SetStyle(GetStyle());
    path_ = std::move(path);
    return *path_;
}

BezierPath& Spline::GetBezierPath() { return Path(); }

Node* Spline::Clone() const { return new Spline(*this); }

void Spline::Assign(const Node& source) {
    const auto* other = dynamic_cast<const Spline*>(&source);
    if (other == nullptr || other == this) return;
    MultiPointShape::Assign(source);
    // The other spline's path is deep-copied, or left null when it has none, and its validity flag
    // comes with it.
    path_.reset(other->path_ ? new BezierPath(*other->path_) : nullptr);
    pathValid_ = other->pathValid_;
}

void Spline::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.Visit(*this);
}

bool Spline::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double t = GetHitTolerance();
    // The cheap box test comes first, so most misses never build the path.
    if (!Grown(GetBoundingBox(), t).Contains(local)) return false;
    if (points_.size() < 2) return false;
    if (points_.size() == 2) return DistanceToLine(local, points_[0], points_[1]) < t;
    return Path().HitTest(local);
}

Rect Spline::GetBoundingBox(const AffineTransform* transform) const {
    // Fewer than three points use the points' own box, without building the path.
    if (points_.size() < 3) return MultiPointShape::GetBoundingBox(transform);
    return Path().GetBoundingBox(transform);
}

void Spline::Draw(DrawingContext& context) {
    if (points_.size() >= 3) {
        Path().Draw(context);
    } else if (points_.size() == 2) {
        context.DrawLine(points_[0], points_[1]);
    } else if (points_.size() == 1) {
        context.DrawCross(points_[0], 3, 3);
    }
}

void Spline::OnPointsChanged() { pathValid_ = false; }

}  // namespace annotation
