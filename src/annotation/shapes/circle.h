#pragma once
// A circle given by its centre and a signed radius. Dragging a handle across
// the centre makes the radius negative; drawing and hit tests use its absolute
// value, and the handles then lie mirrored about the centre.

#include <string>

#include "annotation/drawable.h"

namespace annotation {

class Circle : public Drawable_CRTP<Circle> {
public:
    // Handles in this order: top, right, bottom, left.
    enum HandleIndex { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

    // The radius is the distance from the centre to the point.
    Circle(const std::string& id, const Point& centre, const Point& onCircle);
    Circle(const std::string& id, const Point& centre, double radius);
    // Centred on the origin.
    explicit Circle(const std::string& id = std::string(), double radius = 0.0);
    Circle(const Circle& other) = default;

    // ContentChanging (0x4000), centre and radius replaced, handles
    // refreshed, ContentChanged (0x8000).
    void SetCentreAndPoint(const Point& centre, const Point& onCircle);
    // The absolute value of the radius.
    double GetRadius() const;
    // The radius as stored, sign included.
    double GetSignedRadius() const { return radius_; }
    const Point& GetCentre() const { return centre_; }
    // Four handles: the top, right, bottom and left points of the stored radius.
    void UpdateHandles();

    // Copies the circle's values from another circle (nothing from other classes).
    void Assign(const Node& source) override;
    // A filled circle is hit inside and within the tolerance outside; an unfilled
    // one only within the tolerance of its outline.
    bool HitTest(const Point& local) const override;
    // Moves the radius with the handle; the centre stays.
    int DragHandle(int index, const Point& vector) override;
    void Draw(DrawingContext& context) override;

    // One fixed point: the centre.
    int GetPointCount() const override { return 1; }
    bool HasFixedPointCount() const override { return true; }
    Point GetPoint(int index) const override;
    // Any index moves the centre.
    void SetPoint(int index, const Point& point) override;

private:
    double radius_ = 0.0;
    Point centre_;
};

}  // namespace annotation
