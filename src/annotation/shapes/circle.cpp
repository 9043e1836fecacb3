/*
 * Implements the circle, whose state is a centre and a signed radius. Every change to either ends
 * in UpdateHandles, so the four handles always match them. Mutating calls are framed by
 * ContentChanging and ContentChanged, while the constructors and Assign change the circle without
 * notifying. A drag changes only the radius; SetPoint changes only the centre.
 */
#include "annotation/shapes/circle.h"

#include <cmath>

#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"

namespace annotation {

Circle::Circle(const std::string& id, const Point& centre, const Point& onCircle) : Drawable_CRTP(id) {
    SetTypeWord("circle");
    centre_ = centre;
    // Distance is never negative, so only a drag can make the radius negative.
    radius_ = Distance(centre, onCircle);
    UpdateHandles();
}

Circle::Circle(const std::string& id, const Point& centre, double radius) : Drawable_CRTP(id) {
    SetTypeWord("circle");
    centre_ = centre;
    radius_ = radius;
    UpdateHandles();
}

Circle::Circle(const std::string& id, double radius) : Circle(id, Point(), radius) {}

void Circle::SetCentreAndPoint(const Point& centre, const Point& onCircle) {
    Notify(ContentChanging);
    centre_ = centre;
    radius_ = Distance(centre, onCircle);
    UpdateHandles();
    Notify(ContentChanged);
}

double Circle::GetRadius() const { return std::fabs(radius_); }

void Circle::UpdateHandles() {
    // Handles follow the signed radius: with radius -5 at (0, 0), the top handle sits at (0, 5),
    // below the centre.
    handles_.resize(4);
    handles_[kTop] = Point(centre_.x, centre_.y - radius_);
    handles_[kRight] = Point(centre_.x + radius_, centre_.y);
    handles_[kBottom] = Point(centre_.x, centre_.y + radius_);
    handles_[kLeft] = Point(centre_.x - radius_, centre_.y);
}

void Circle::Assign(const Node& source) {
    const auto* other = dynamic_cast<const Circle*>(&source);
    // A source of another class, or the node itself, leaves everything unchanged.
    if (other == nullptr || other == this) return;
    Node::Assign(source);
    radius_ = other->radius_;
    centre_ = other->centre_;
    UpdateHandles();
}

bool Circle::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double tolerance = GetHitTolerance();
    // d is the signed distance from the outline, negative inside. With radius 10 and tolerance 3,
    // a point 5 from the centre gives d = -5, which is a hit only when the circle is filled.
    const double d = Distance(local, centre_) - GetRadius();
    if (GetStyle().HasFill()) return d < tolerance;
    return -tolerance < d && d < tolerance;
}

int Circle::DragHandle(int index, const Point& vector) {
    Notify(ContentChanging);
    switch (index) {
        case kTop:
            // Only the component along the handle's own axis counts. Dragging the top handle up by
            // 4 (vector.y = -4) adds 4 to the radius.
            radius_ -= vector.y;
            break;
        case kRight:
            radius_ += vector.x;
            break;
        case kBottom:
            radius_ += vector.y;
            break;
        case kLeft:
            radius_ -= vector.x;
            break;
        default:
            break;
    }
    UpdateHandles();
    Notify(ContentChanged);
    // The index is returned as given, even one that matched no handle.
    return index;
}

void Circle::Draw(DrawingContext& context) {
    // A non-finite centre or radius is not drawn, and a null path from the context also ends the
    // drawing.
    if (!shape_math::IsFinite(centre_) || !std::isfinite(radius_)) return;
    wxGraphicsPath path = context.CreatePath();
    if (path.IsNull()) return;
    path.AddCircle(centre_.x, centre_.y, GetRadius());
    context.DrawPath(path, DrawingContext::kOddEvenRule);
}

Point Circle::GetPoint(int) const { return centre_; }

void Circle::SetPoint(int, const Point& point) {
    Notify(ContentChanging);
    centre_ = point;
    UpdateHandles();
    Notify(ContentChanged);
}

}  // namespace annotation
