#pragma once
// An axis-aligned rectangle (x, y, width, height). Its size is never negative:
// every change goes through SetCorners, which normalises the box, so a corner
// dragged across the opposite edge hands the drag over to the handle that then
// lies under the pointer.

#include <string>

#include "annotation/drawable.h"

namespace annotation {

class Rectangle : public Drawable_CRTP<Rectangle> {
public:
    // Handles in this order: top left, top right, bottom right, bottom left.
    enum HandleIndex { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

    Rectangle(const std::string& id, const Point& corner, const Point& opposite);
    // All four values 0 and no handles until the first change.
    explicit Rectangle(const std::string& id = std::string());
    Rectangle(const Rectangle& other) = default;

    // ContentChanging (0x4000), the box spanned by the two corners, handles
    // refreshed, ContentChanged (0x8000).
    void SetCorners(const Point& corner, const Point& opposite);
    Point GetTopRight() const { return Point(x_ + width_, y_); }
    Point GetBottomLeft() const { return Point(x_, y_ + height_); }
    Rect GetBox() const { return Rect(x_, y_, width_, height_); }
    // The index of the first handle equal to the point (fuzzy), or -1.
    int FindHandle(const Point& point) const;
    // Four corners, and the position at the centre of their box.
    void UpdateHandles();

    void Assign(const Node& source) override;
    // A filled rectangle is hit anywhere within the tolerance of its box; an
    // unfilled one only near its edges.
    bool HitTest(const Point& local) const override;
    // Moves the corner; answers the handle now at the moved corner.
    int DragHandle(int index, const Point& vector) override;
    // A rectangle without width or height is drawn as a line.
    void Draw(DrawingContext& context) override;

    // Two fixed points: the top-left and the bottom-right corners.
    int GetPointCount() const override { return 2; }
    bool HasFixedPointCount() const override { return true; }
    Point GetPoint(int index) const override;
    // Nothing: the box changes through its corners and handles only.
    void SetPoint(int, const Point&) override {}

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
};

}  // namespace annotation
