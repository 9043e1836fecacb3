#pragma once
// Two arms from a common vertex (type word "angle"), with one handle per
// point: vertex, first end, second end. The measured angle adds the value in
// degrees; this shape draws no arc and no value.

#include "annotation/drawable.h"

namespace annotation {

class Angle : public Drawable_CRTP<Angle> {
public:
    static constexpr int kPointCount = 3;

    // All three points at (0, 0).
    Angle();
    Angle(const Point& vertex, const Point& firstEnd, const Point& secondEnd);
    Angle(const Angle& other);

    // The flag word's Set stays visible next to the points' Set.
    using BitFlags::Set;
    // ContentChanging (0x4000), the three points stored, handles refreshed,
    // ContentChanged (0x8000).
    void Set(const Point& vertex, const Point& firstEnd, const Point& secondEnd);
    // ContentChanging (0x4000), one point replaced, handles refreshed,
    // ContentChanged (0x8000); indices 0 to 2 only, others are ignored.
    void SetPointAt(int index, const Point& point);
    // The stored point: 0 the vertex, 1 the first end, 2 the second end (the
    // vertex for any other index).
    const Point& GetPointRef(int index) const;
    const Point& GetVertex() const { return vertex_; }
    const Point& GetFirstEnd() const { return firstEnd_; }
    const Point& GetSecondEnd() const { return secondEnd_; }

    int GetPointCount() const override { return kPointCount; }
    bool HasFixedPointCount() const override { return true; }
    // (0, 0) for an index outside 0 to 2.
    Point GetPoint(int index) const override;
    void SetPoint(int index, const Point& point) override { SetPointAt(index, point); }

    // Only from another angle: the node's values, then Set with its points.
    void Assign(const Node& source) override;
    // Near either arm.
    bool HitTest(const Point& local) const override;
    // Indices 0 to 2: ContentChanging (0x4000), the point moved, handles
    // refreshed, ContentChanged (0x8000); the index is answered. Other indices
    // change nothing.
    int DragHandle(int index, const Point& vector) override;
    // A cross at a vertex that lies on an end, the first arm, and the second
    // arm unless it lies on the first (white with the angle mark, FlagAngle
    // 0x4000).
    void Draw(DrawingContext& context) override;

private:
    void UpdateHandles();
    Point* PointAt(int index);

    Point vertex_;
    Point firstEnd_;
    Point secondEnd_;
};

}  // namespace annotation
