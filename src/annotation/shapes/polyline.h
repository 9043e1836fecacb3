#pragma once
// The polyline (points joined by straight segments) and the free-hand line (a
// polyline drawn by hand, whose points cannot be grabbed one by one and which
// shows a dashed frame instead of handles).

#include "annotation/shapes/multi_point_shape.h"

namespace annotation {

class PolyLine : public MultiPointShape {
public:
    PolyLine();
    PolyLine(const PolyLine& other);

    Node* Clone() const override;
    // Only from another polyline.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // Near one of the segments; a polyline of fewer than two points is never hit.
    bool HitTest(const Point& local) const override;
    // The segments stroked with the pen, never filled; a single point is a cross.
    void Draw(DrawingContext& context) override;
};

class Freehand : public PolyLine {
public:
    Freehand();
    Freehand(const Freehand& other) = default;

    Node* Clone() const override;
    // Only from another free-hand line.
    void Assign(const Node& source) override;
    // The free-hand visit, whose default does nothing.
    void Accept(Visitor& visitor) override;
    // Never: the points of a free-hand line are not grabbed one by one.
    int HitTestHandle(const Point&) const override { return -1; }
    // A dashed rectangle of width 1 around the points instead of handle markers.
    void DrawHandles(DrawingContext& context, HandleDrawer drawer) override;
};

}  // namespace annotation
