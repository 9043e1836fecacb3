#pragma once
// The base of every shape defined by an open-ended list of points (polyline,
// free-hand line, spline, Bezier path, mandibular canal, measured polyline).
//
// Invariants kept by every operation: the handle vector has one handle per
// point, equal to it, in the same order (a subclass may add handles of its own
// after them), and the node's position is the centroid of the points. Every
// change of the points is bracketed by ContentChanging (0x4000) and
// ContentChanged (0x8000) and ends in OnPointsChanged, so subclasses with
// derived data (cached paths) hear of it.

#include <vector>

#include "annotation/drawable.h"

namespace annotation {

class MultiPointShape : public Drawable {
public:
    MultiPointShape();
    MultiPointShape(const MultiPointShape& other);

    // ContentChanging (0x4000), appended (with its handle), position,
    // OnPointsChanged, ContentChanged (0x8000). The point may be one of the
    // shape's own points.
    void AppendPoint(const Point& point);
    // As AppendPoint for each point in order, with one ContentChanging
    // (0x4000) before and one ContentChanged (0x8000) after them all, and the
    // position and OnPointsChanged once: a shape built from a list costs the
    // list's length, where appending one by one re-averages every point each
    // time. Nothing for an empty list.
    void AppendPoints(const std::vector<Point>& points);
    // Removes the point at the index, or the last one for -1; false for any
    // other index or a shape without points.
    [[nodiscard]] bool RemovePoint(int index);
    // The stored point, or null when the index is not below the count.
    const Point* GetPointAt(int index) const;
    const std::vector<Point>& GetPoints() const { return points_; }
    // One handle per point, equal to it.
    void UpdateHandles();
    bool IsClosed() const { return closed_; }
    void SetClosed(bool closed) { closed_ = closed; }

    // The mean of the points; the origin for a shape without points.
    virtual Point GetCentroid() const;
    // Called after every change of the points; nothing here.
    virtual void OnPointsChanged();

    // From another multi-point shape: the node's values, the points and the
    // closed flag.
    void Assign(const Node& source) override;
    // Moves one point by the vector; an index that is not a point's changes
    // nothing and sends nothing.
    int DragHandle(int index, const Point& vector) override;

    int GetPointCount() const override { return static_cast<int>(points_.size()); }
    bool HasFixedPointCount() const override { return false; }
    // The point, or (0, 0) for an index that is not a point's.
    Point GetPoint(int index) const override;
    // Replaces the point at the index, or the last one for -1; any other index
    // changes nothing but still sends ContentChanging (0x4000) and
    // ContentChanged (0x8000); a shape without points sends nothing.
    void SetPoint(int index, const Point& point) override;

protected:
    // Position to the centroid, then OnPointsChanged.
    void PointsChanged();

    std::vector<Point> points_;
    bool closed_ = false;
};

}  // namespace annotation
