/*
 * Implements the two-point line. Every change of the ends ends in UpdateHandles, which resets the
 * handles to start and end and moves the node's position to the centre of their box. SetEnds and
 * DragHandle bracket their edits with ContentChanging and ContentChanged; Assign does not.
 */
#include "annotation/shapes/line.h"

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"

namespace annotation {

Line::Line(const std::string& id) : Drawable_CRTP<Line>(id) { UpdateHandles(); }

Line::Line(const std::string& id, const Point& start, const Point& end)
    : Drawable_CRTP<Line>(id), start_(start), end_(end) {
    UpdateHandles();
}

Line::Line(const Line& other) : Drawable_CRTP<Line>(other), start_(other.start_), end_(other.end_) { UpdateHandles(); }

void Line::SetEnds(const Point& start, const Point& end) {
    Notify(ContentChanging);
    start_ = start;
    end_ = end;
    UpdateHandles();
    Notify(ContentChanged);
}

Point Line::GetPoint(int index) const {
    if (index == 0) return start_;
    if (index == 1) return end_;
    return Point();
}

void Line::SetPoint(int index, const Point& point) {
    if (index == 0) {
        SetEnds(point, end_);
    } else if (index == 1) {
        SetEnds(start_, point);
    }
}

void Line::Assign(const Node& source) {
    const auto* line = dynamic_cast<const Line*>(&source);
    // A source that is not a line, or the line itself, returns before Node::Assign, so nothing is
    // copied.
    if (line == nullptr || line == this) return;
    Node::Assign(source);
    start_ = line->start_;
    end_ = line->end_;
    UpdateHandles();
}

bool Line::HitTest(const Point& local) const {
    return IsInteractive() && IsNearSegment(local, start_, end_, GetHitTolerance());
}

int Line::DragHandle(int index, const Point& vector) {
    if (index != 0 && index != 1) return index;
    Notify(ContentChanging);
    (index == 0 ? start_ : end_) += vector;
    UpdateHandles();
    Notify(ContentChanged);
    return index;
}

void Line::Draw(DrawingContext& context) {
    if (start_ == end_) {
        context.DrawCross(start_, 3, 3);
    } else {
        context.DrawLine(start_, end_);
    }
}

void Line::UpdateHandles() {
    handles_.assign({start_, end_});
    // For ends (0, 0) and (4, 2), the position becomes (2, 1).
    SetPosition(HandleBoxCentre(*this));
}

}  // namespace annotation
