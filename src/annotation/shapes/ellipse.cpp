/*
 * Implements the ellipse over a stored box whose width or height may be negative. Every change
 * ends in UpdateHandles, which places the four edge-middle handles and moves the node's position
 * to the box centre. Setters and drags wrap this in ContentChanging and ContentChanged. Hit tests
 * use the raw box with absolute semi-axes, while the bounding box and drawing use the normalised
 * box.
 */
#include "annotation/shapes/ellipse.h"

#include <cmath>

#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"

namespace annotation {

Ellipse::Ellipse(const std::string& id, const Point& corner, const Point& opposite) : Drawable_CRTP(id) {
    SetTypeWord("ellipse");
    SetBox(shape_math::SpanCorners(corner, opposite));
}

Ellipse::Ellipse(const std::string& id, const Point& topLeft, double width, double height)
    : Drawable_CRTP(id), x_(topLeft.x), y_(topLeft.y), width_(width), height_(height) {
    SetTypeWord("ellipse");
    UpdateHandles();
}

void Ellipse::SetCorners(const Point& corner, const Point& opposite) {
    Notify(ContentChanging);
    SetBox(shape_math::SpanCorners(corner, opposite));
    Notify(ContentChanged);
}

void Ellipse::SetBox(const Rect& box) {
    x_ = box.x;
    y_ = box.y;
    width_ = box.width;
    height_ = box.height;
    UpdateHandles();
}

Rect Ellipse::GetNormalizedBox() const {
    Rect box(x_, y_, width_, height_);
    // A box at x 50 with width -10 becomes x 40 with width 10; the height is handled the same way.
    if (FuzzyLess(box.width, 0.0)) {
        box.x += box.width;
        box.width = -box.width;
    }
    if (FuzzyLess(box.height, 0.0)) {
        box.y += box.height;
        box.height = -box.height;
    }
    return box;
}

void Ellipse::UpdateHandles() {
    handles_.resize(4);
    handles_[kTop] = Point(x_ + width_ / 2.0, y_);
    handles_[kRight] = Point(x_ + width_, y_ + height_ / 2.0);
    handles_[kBottom] = Point(x_ + width_ / 2.0, y_ + height_);
    handles_[kLeft] = Point(x_, y_ + height_ / 2.0);
    // The node's position tracks the box centre, so every box change moves it.
    SetPosition(Point(x_ + width_ / 2.0, y_ + height_ / 2.0));
}

void Ellipse::Assign(const Node& source) {
    const auto* other = dynamic_cast<const Ellipse*>(&source);
    if (other == nullptr || other == this) return;
    Node::Assign(source);
    x_ = other->x_;
    y_ = other->y_;
    width_ = other->width_;
    height_ = other->height_;
    UpdateHandles();
}

bool Ellipse::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    // Offsets from the centre, which is the same for a flipped box.
    double dx = local.x - (x_ + width_ / 2.0);
    double dy = local.y - (y_ + height_ / 2.0);
    const double a = std::fabs(width_) / 2.0;
    const double b = std::fabs(height_) / 2.0;
    // The ellipse is squeezed into a circle of its smaller semi-axis; a flat
    // ellipse is measured from its centre.
    double radius = 0.0;
    // For example, width 20 and height 10 give a = 10 and b = 5. A point on the long axis at dx =
    // 10 becomes dx = 5, lies on the circle of radius 5, and gives d = 0.
    if (!FuzzyEqual(width_, 0.0) && !FuzzyEqual(height_, 0.0)) {
        if (FuzzyGreater(a, b)) {
            dx *= b / a;
            radius = b;
        } else {
            dy *= a / b;
            radius = a;
        }
    }
    const double tolerance = GetHitTolerance();
    const double d = std::sqrt(dx * dx + dy * dy) - radius;
    if (GetStyle().HasFill()) return d < tolerance;
    return -tolerance < d && d < tolerance;
}

Rect Ellipse::GetBoundingBox(const AffineTransform* transform) const {
    const Rect box = GetNormalizedBox();
    return transform != nullptr ? TransformRect(box, *transform) : box;
}

int Ellipse::DragHandle(int index, const Point& vector) {
    Notify(ContentChanging);
    switch (index) {
        case kTop:
            // The opposite edge moves by the same amount the other way, so the centre stays put.
            // Dragging the top handle down by 3, with y 0 and height 20, gives y 3 and height 14;
            // the centre stays at 10.
            height_ -= 2.0 * vector.y;
            y_ += vector.y;
            break;
        case kRight:
            width_ += 2.0 * vector.x;
            // x moves against the drag, so the left edge mirrors the right edge's move and the
            // centre holds.
            x_ -= vector.x;
            break;
        case kBottom:
            height_ += 2.0 * vector.y;
            y_ -= vector.y;
            break;
        case kLeft:
            width_ -= 2.0 * vector.x;
            x_ += vector.x;
            break;
        default:
            break;
    }
    UpdateHandles();
    Notify(ContentChanged);
    return index;
}

// Drawing uses the normalised box, so a flipped box draws the same ellipse.
void Ellipse::Draw(DrawingContext& context) { context.DrawEllipse(GetNormalizedBox()); }

// Index 0 is the stored top-left and any other index the opposite corner. With a negative width or
// height these are not the visual corners.
Point Ellipse::GetPoint(int index) const { return index == 0 ? Point(x_, y_) : Point(x_ + width_, y_ + height_); }

}  // namespace annotation
