/*
 * Every edit of the points follows the same sequence: ContentChanging, the new values,
 * UpdateHandles, ContentChanged. UpdateHandles lists the handles as vertex, first end, second end,
 * so handle indices equal the point indices that SetPointAt and DragHandle take. It then moves the
 * position to the centre of their box.
 */
#include "annotation/shapes/angle.h"

#include <wx/colour.h>

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"

namespace annotation {

namespace {
const char kTypeWord[] = "angle";
}  // namespace

Angle::Angle() : Angle(Point(), Point(), Point()) {}

Angle::Angle(const Point& vertex, const Point& firstEnd, const Point& secondEnd)
    : vertex_(vertex), firstEnd_(firstEnd), secondEnd_(secondEnd) {
    SetTypeWord(kTypeWord);
    UpdateHandles();
}

Angle::Angle(const Angle& other)
    : Drawable_CRTP<Angle>(other), vertex_(other.vertex_), firstEnd_(other.firstEnd_), secondEnd_(other.secondEnd_) {
    SetTypeWord(kTypeWord);
    UpdateHandles();
}

void Angle::Set(const Point& vertex, const Point& firstEnd, const Point& secondEnd) {
    Notify(ContentChanging);
    vertex_ = vertex;
    firstEnd_ = firstEnd;
    secondEnd_ = secondEnd;
    UpdateHandles();
    Notify(ContentChanged);
}

// The shared index check: null turns any other index into a no-op for SetPointAt and DragHandle.
Point* Angle::PointAt(int index) {
    switch (index) {
        case 0:
            return &vertex_;
        case 1:
            return &firstEnd_;
        case 2:
            return &secondEnd_;
        default:
            return nullptr;
    }
}

void Angle::SetPointAt(int index, const Point& point) {
    Point* target = PointAt(index);
    if (target == nullptr) return;
    Notify(ContentChanging);
    *target = point;
    UpdateHandles();
    Notify(ContentChanged);
}

const Point& Angle::GetPointRef(int index) const {
    if (index == 1) return firstEnd_;
    if (index == 2) return secondEnd_;
    return vertex_;
}

// The range check gives (0, 0) for out-of-range indices instead of GetPointRef's vertex.
Point Angle::GetPoint(int index) const { return index >= 0 && index < kPointCount ? GetPointRef(index) : Point(); }

void Angle::Assign(const Node& source) {
    const auto* angle = dynamic_cast<const Angle*>(&source);
    // Self-assignment and other shapes are ignored; the node's values are copied before Set
    // notifies.
    if (angle == nullptr || angle == this) return;
    Node::Assign(source);
    Set(angle->vertex_, angle->firstEnd_, angle->secondEnd_);
}

bool Angle::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double tolerance = GetHitTolerance();
    return IsNearSegment(local, vertex_, firstEnd_, tolerance) || IsNearSegment(local, vertex_, secondEnd_, tolerance);
}

int Angle::DragHandle(int index, const Point& vector) {
    Point* target = PointAt(index);
    if (target == nullptr) return index;
    Notify(ContentChanging);
    *target += vector;
    UpdateHandles();
    Notify(ContentChanged);
    return index;
}

void Angle::Draw(DrawingContext& context) {
    // A zero-length arm draws nothing, so the cross marks the vertex.
    if (vertex_ == firstEnd_ || vertex_ == secondEnd_) context.DrawCross(vertex_, 3, 3);
    if (vertex_ != firstEnd_) context.DrawLine(vertex_, firstEnd_);
    // A second arm on the first would hide nothing new.
    if (firstEnd_ == secondEnd_) return;
    // The first arm is already drawn, so only the second arm takes the white pen.
    if (Has(FlagAngle)) {
        Style white = context.GetStyle();
        white.SetPenColour(wxColour(255, 255, 255));
        context.SetStyle(white);
    }
    context.DrawLine(vertex_, secondEnd_);
}

void Angle::UpdateHandles() {
    handles_.assign({vertex_, firstEnd_, secondEnd_});
    SetPosition(HandleBoxCentre(*this));
}

}  // namespace annotation
