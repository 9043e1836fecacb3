/*
 * Implements the landmark: a point marked by a cross with arms of kMarkerSize, optionally ringed
 * by a circle. The location drives the single handle through UpdateHandle. A move or a circle
 * change notifies only when the value actually differs. No handle is ever reported hit, so the
 * landmark is picked only near its point.
 */
#include "annotation/shapes/landmark.h"

#include "annotation/drawing_context.h"

namespace annotation {

namespace {
const char kTypeWord[] = "point";
}  // namespace

Landmark::Landmark() : Landmark(Point()) {}

Landmark::Landmark(const Point& location) : location_(location) {
    SetTypeWord(kTypeWord);
    UpdateHandle();
}

Landmark::Landmark(const Landmark& other)
    : Drawable_CRTP<Landmark>(other), location_(other.location_), circled_(other.circled_) {
    SetTypeWord(kTypeWord);
    UpdateHandle();
}

void Landmark::MoveTo(const Point& location) {
    // Exact comparison: moving to the same location sends no notification.
    if (location == location_) return;
    Notify(ContentChanging);
    location_ = location;
    UpdateHandle();
    Notify(ContentChanged);
}

void Landmark::SetCircled(bool circled) {
    if (circled == circled_) return;
    circled_ = circled;
    // Toggling the circle sends ShapeChanged, not the content pair, and leaves the location and
    // handle untouched.
    Notify(ShapeChanged);
}

void Landmark::Assign(const Node& source) {
    const auto* landmark = dynamic_cast<const Landmark*>(&source);
    if (landmark == nullptr || landmark == this) return;
    Node::Assign(source);
    location_ = landmark->location_;
    circled_ = landmark->circled_;
    UpdateHandle();
}

// -1 for every point: no handle is reported hit.
int Landmark::HitTestHandle(const Point&) const { return -1; }

bool Landmark::HitTest(const Point& local) const {
    return IsInteractive() && Distance(local, location_) < GetHitTolerance();
}

Rect Landmark::GetDrawnBoundingBox(const AffineTransform* transform) const {
    const Point centre = transform != nullptr ? transform->MapPoint(location_) : location_;
    // The box grows by twice the pen width on each side. With an arm of 5 and a pen of 2, the box
    // is 10 + 8 = 18 wide around the mapped centre.
    const double grow = 2.0 * GetStyle().GetPenWidth();
    return Rect(centre.x - kMarkerSize - grow, centre.y - kMarkerSize - grow, 2.0 * kMarkerSize + 2.0 * grow,
                2.0 * kMarkerSize + 2.0 * grow);
}

std::string Landmark::GetTypeName() const { return "Landmark"; }

void Landmark::Draw(DrawingContext& context) {
    const double s = kMarkerSize;
    const double x = location_.x;
    const double y = location_.y;
    context.DrawLine(x - s, y, x + s, y);
    context.DrawLine(x, y - s, x, y + s);
    if (circled_) {
        // The circle's radius is the arm length plus the pen width converted to local units.
        const double m = ToLocalLength(GetStyle().GetPenWidth()) + s;
        context.DrawEllipse(x - m, y - m, 2.0 * m, 2.0 * m);
    }
}

}  // namespace annotation
