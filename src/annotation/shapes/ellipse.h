#pragma once
// An axis-aligned ellipse inside the box (x, y, width, height). A drag resizes
// it about its fixed centre and can make the width or the height negative;
// drawing and the bounding box use the normalised box.

#include <string>

#include "annotation/drawable.h"

namespace annotation {

class Ellipse : public Drawable_CRTP<Ellipse> {
public:
    // Handles in this order: the middles of the top, right, bottom and left edges.
    enum HandleIndex { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

    Ellipse(const std::string& id, const Point& corner, const Point& opposite);
    // The box is stored as given.
    Ellipse(const std::string& id, const Point& topLeft, double width, double height);
    explicit Ellipse(const std::string& id = std::string()) : Ellipse(id, Point(), 0.0, 0.0) {}
    Ellipse(const Ellipse& other) = default;

    // ContentChanging (0x4000), the box spanned by the two corners (never
    // negative), handles refreshed, ContentChanged (0x8000).
    void SetCorners(const Point& corner, const Point& opposite);
    // The box with a negative width or height flipped to a positive one.
    Rect GetNormalizedBox() const;
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    // Four edge middles, and the position at the centre.
    void UpdateHandles();

    void Assign(const Node& source) override;
    bool HitTest(const Point& local) const override;
    // The normalised box, mapped when a transform is given.
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    int DragHandle(int index, const Point& vector) override;
    void Draw(DrawingContext& context) override;

    // Two fixed points: the top-left and the bottom-right corners of the box.
    int GetPointCount() const override { return 2; }
    bool HasFixedPointCount() const override { return true; }
    Point GetPoint(int index) const override;
    // Nothing: the box changes through its corners and handles only.
    void SetPoint(int, const Point&) override {}

private:
    // Stores the box and refreshes the handles, without notification.
    void SetBox(const Rect& box);

    double x_ = 0.0;
    double y_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
};

}  // namespace annotation
