/*
 * An axis-aligned box kept as x, y, width and height. Every construction and edit runs through
 * shape_math::SpanCorners, so width and height stay non-negative, and then UpdateHandles rebuilds
 * the four corner handles and puts the position at their centre. DragHandle turns a handle drag
 * into a new pair of opposite corners and answers whichever handle the moved corner has become.
 */
#include "annotation/shapes/rectangle.h"

#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"

namespace annotation {

Rectangle::Rectangle(const std::string& id, const Point& corner, const Point& opposite) : Drawable_CRTP(id) {
    SetTypeWord("rectangle");
    const Rect box = shape_math::SpanCorners(corner, opposite);
    x_ = box.x;
    y_ = box.y;
    width_ = box.width;
    height_ = box.height;
    UpdateHandles();
}

Rectangle::Rectangle(const std::string& id) : Drawable_CRTP(id) { SetTypeWord("rectangle"); }

void Rectangle::SetCorners(const Point& corner, const Point& opposite) {
    Notify(ContentChanging);
    const Rect box = shape_math::SpanCorners(corner, opposite);
    x_ = box.x;
    y_ = box.y;
    width_ = box.width;
    height_ = box.height;
    UpdateHandles();
    Notify(ContentChanged);
}

int Rectangle::FindHandle(const Point& point) const {
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        if (GetHandle(i) == point) return i;
    }
    return -1;
}

void Rectangle::UpdateHandles() {
    handles_.resize(4);
    handles_[kTopLeft] = Point(x_, y_);
    handles_[kTopRight] = Point(x_ + width_, y_);
    handles_[kBottomRight] = Point(x_ + width_, y_ + height_);
    handles_[kBottomLeft] = Point(x_, y_ + height_);
    // The node's position is kept at the box centre.
    SetPosition(BoundingRect(handles_).Center());
}

void Rectangle::Assign(const Node& source) {
    const auto* other = dynamic_cast<const Rectangle*>(&source);
    // Self-assignment and non-rectangle sources change nothing.
    if (other == nullptr || other == this) return;
    Node::Assign(source);
    x_ = other->x_;
    y_ = other->y_;
    width_ = other->width_;
    height_ = other->height_;
    UpdateHandles();
}

bool Rectangle::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double t = GetHitTolerance();
    // The outer test box is the stored box grown by the tolerance on every side.
    const Rect outer = Grown(Rect(x_, y_, width_, height_), t);
    if (!outer.Contains(local)) return false;
    if (GetStyle().HasFill()) return true;
    // Unfilled: only the band along the edges. A box too small to keep an inside
    // band stays whole, so nothing inside it is a hit.
    Rect inner(x_, y_, width_, height_);
    // The inner box is shrunk by the tolerance, leaving a band of width 2t around each edge.
    inner.Deflate(t, t);
    return !inner.Contains(local);
}

int Rectangle::DragHandle(int index, const Point& vector) {
    Point moved;
    Point opposite;
    // Each case pairs the dragged corner with its diagonal opposite, which stays fixed.
    switch (index) {
        case kTopLeft:
            moved = Point(x_ + vector.x, y_ + vector.y);
            opposite = Point(x_ + width_, y_ + height_);
            break;
        case kTopRight:
            moved = Point(x_ + width_ + vector.x, y_ + vector.y);
            opposite = Point(x_, y_ + height_);
            break;
        case kBottomRight:
            moved = Point(x_ + width_ + vector.x, y_ + height_ + vector.y);
            opposite = Point(x_, y_);
            break;
        case kBottomLeft:
            moved = Point(x_ + vector.x, y_ + height_ + vector.y);
            opposite = Point(x_ + width_, y_);
            break;
        // An unknown index changes nothing but still sends the notification pair and is answered
        // unchanged.
        default:
            Notify(ContentChanging);
            Notify(ContentChanged);
            return index;
    }
    Notify(ContentChanging);
    SetCorners(moved, opposite);
    // Example: box (0,0,10,10) with the bottom right dragged by (-15,0) gives moved (-5,10) and
    // opposite (0,0); the new box is x=-5, width 5, so (-5,10) is now the bottom left and 3 is
    // answered.
    const int answer = FindHandle(moved);
    Notify(ContentChanged);
    return answer;
}

void Rectangle::Draw(DrawingContext& context) {
    // With no width or height, a line is drawn from (x, y) to the opposite corner.
    if (FuzzyEqual(width_, 0.0) || FuzzyEqual(height_, 0.0)) {
        context.DrawLine(x_, y_, x_ + width_, y_ + height_);
    } else {
        context.DrawRectangle(x_, y_, width_, height_);
    }
}

// Index 0 is the top-left corner; any other index is the bottom-right one.
Point Rectangle::GetPoint(int index) const { return index == 0 ? Point(x_, y_) : Point(x_ + width_, y_ + height_); }

}  // namespace annotation
