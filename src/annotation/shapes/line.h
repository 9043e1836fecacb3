#pragma once
// Straight two-point annotations: the line (the common base), the straight
// line with dashed extensions and the arrow are in this folder. A line's handle
// points are always exactly its two ends, start then end, and its position is
// the centre of their box.

#include <string>

#include "annotation/drawable.h"

namespace annotation {

class Line : public Drawable_CRTP<Line> {
public:
    // Both ends at (0, 0).
    explicit Line(const std::string& id = std::string());
    Line(const std::string& id, const Point& start, const Point& end);
    Line(const Line& other);

    // ContentChanging (0x4000), both ends stored, handles refreshed,
    // ContentChanged (0x8000).
    virtual void SetEnds(const Point& start, const Point& end);

    const Point& GetStart() const { return start_; }
    const Point& GetEnd() const { return end_; }

    int GetPointCount() const override { return 2; }
    bool HasFixedPointCount() const override { return true; }
    // The start for 0, the end for 1; (0, 0) for any other index.
    Point GetPoint(int index) const override;
    // Replaces one end through SetEnds; other indices are ignored.
    void SetPoint(int index, const Point& point) override;

    // Only from another line (nothing from itself): the node's values, then
    // the ends.
    void Assign(const Node& source) override;
    // Near the segment (square-ended band of the hit tolerance).
    bool HitTest(const Point& local) const override;
    // Index 0 or 1: ContentChanging (0x4000), that end moved, handles
    // refreshed, ContentChanged (0x8000); the index is answered. Other indices
    // change nothing and are answered as given.
    int DragHandle(int index, const Point& vector) override;
    // A cross of 3 device pixels for coinciding ends, else the segment.
    void Draw(DrawingContext& context) override;

protected:
    void UpdateHandles();

    Point start_;
    Point end_;
};

}  // namespace annotation
