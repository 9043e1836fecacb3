#pragma once
// A smooth curve through the user's points: a multi-point shape whose drawing,
// box and hit test go through a Bezier path converted from the points (the
// Catmull-Rom construction). The path is built at the first use after a change
// of the points and kept until the next one.

#include <memory>

#include "annotation/shapes/bezier_path.h"

namespace annotation {

class Spline : public MultiPointShape {
public:
    Spline();
    // Copies the points and the closed flag, not the cached path.
    Spline(const Spline& other);
    ~Spline() override;

    // The cached path, rebuilt first when the points changed. Never null.
    BezierPath& GetBezierPath();
    // True while the cached path matches the points.
    bool IsPathValid() const { return pathValid_; }

    Node* Clone() const override;
    // From another spline: the points, and a copy of its cached path.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    bool HitTest(const Point& local) const override;
    // Three points or more: the box of the path's control points.
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    // Three points or more: the curve; two: a line; one: a cross.
    void Draw(DrawingContext& context) override;
    // The cached path no longer matches.
    void OnPointsChanged() override;

private:
    // The cache is derived data: the const queries may rebuild it.
    BezierPath& Path() const;

    mutable std::unique_ptr<BezierPath> path_;
    mutable bool pathValid_ = false;
};

}  // namespace annotation
