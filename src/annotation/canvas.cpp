/*
 * Implements the canvas node. Each setter stores a view field and invalidates the geometry only
 * when the value actually changes. GetTransform rebuilds the mapping from those fields on every
 * call and keeps it in a member that it returns by reference. The first child is the content:
 * SetContent replaces it, and the destructor unlinks the children through RemoveChildren.
 * CanvasContentGuard mutes a node for a scope and, when the node's parent was a canvas, reattaches
 * it there on exit.
 */
#include "annotation/canvas.h"

#include "annotation/visitor.h"

namespace annotation {

Canvas::Canvas(Node* content) : Node(std::string(), nullptr) {
    // A new canvas has neither children nor a parent: any content is taken.
    if (content) static_cast<void>(AddChild(content));
}

Canvas::~Canvas() { RemoveChildren(); }

void Canvas::SetSize(const Point& size) {
    // An equal size within fuzzy tolerance returns early. Otherwise the position becomes the
    // centre: a size of (800, 600) gives (400, 300).
    if (FuzzyEqual(size.x, size_.x) && FuzzyEqual(size.y, size_.y)) return;
    size_ = size;
    SetPosition(Point(size.x / 2.0, size.y / 2.0));
}

void Canvas::SetOffset(const Point& offset) {
    if (offset == offset_) return;
    offset_ = offset;
    InvalidateGeometry();
}

void Canvas::SetScale(const Point& scale) {
    if (scale == scale_) return;
    // Only an all-zero scale is replaced; a scale such as (0, 2) is kept as given.
    if (scale.x == 0.0 && scale.y == 0.0) {
        scale_ = Point(1.0, 1.0);
    } else {
        scale_ = scale;
    }
    InvalidateGeometry();
}

void Canvas::SetRotation(int quarterTurns) {
    if (quarterTurns == rotation_) return;
    rotation_ = quarterTurns;
    InvalidateGeometry();
}

void Canvas::SetMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    mirrored_ = mirrored;
    InvalidateGeometry();
}

bool Canvas::SetContent(Node* content) {
    Node* first = GetChild(0);
    // Replacing the content unlinks every child, not only the first. Passing the current content
    // keeps it, and AddChild then refuses it.
    if (first && first != content) RemoveChildren();
    return AddChild(content);
}

Node* Canvas::GetContent() const { return GetChild(0); }

Node* Canvas::Clone() const { return nullptr; }

void Canvas::Assign(const Node&) {}

void Canvas::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitCanvas(*this);
    if (!visitor.ShouldVisitChildren(*this)) return;
    // A copy of the list: a visit may not change the tree, but must not crash
    // the walk when it does.
    const NodeList children = GetChildren();
    for (Node* child : children) child->Accept(visitor);
    visitor.Leave();
}

Rect Canvas::GetBoundingBox(const AffineTransform* transform) const {
    const Point corners[] = {Point(0, 0), Point(size_.x, 0), Point(size_.x, size_.y), Point(0, size_.y)};
    return BoundingRect(corners, 4, transform);
}

Rect Canvas::GetDrawnBoundingBox(const AffineTransform* transform) const { return Canvas::GetBoundingBox(transform); }

const AffineTransform& Canvas::GetTransform() const {
    const Point c = GetPosition();
    // True for rotations 1 and 3. A negative odd value gives a remainder of -1 and is treated as
    // even.
    const bool odd = rotation_ % 2 == 1;
    // Odd turns swap width and height, so the centre's coordinates are swapped too: size (800,
    // 600) with centre (400, 300) gives q = (300, 400).
    const Point q = odd ? Point(c.y, c.x) : c;

    AffineTransform t;
    t.Translate(offset_);
    t.Scale(scale_.x, scale_.y);
    t.Translate(q);
    // Stays the identity for 0 and for any value outside 1 to 3.
    AffineTransform turn;
    switch (rotation_) {
        case 1:
            turn.Set(0, 1, -1, 0, 0, 0);
            break;
        case 2:
            turn.Set(-1, 0, 0, -1, 0, 0);
            break;
        case 3:
            turn.Set(0, -1, 1, 0, 0, 0);
            break;
        default:
            break;
    }
    t = AffineTransform::Multiply(turn, t);
    if (mirrored_) t.Scale(-1.0, 1.0);
    t.Translate(-c.x, -c.y);
    // Stored in a member so a reference can be returned; each call overwrites it.
    transform_ = t;
    return transform_;
}

void Canvas::SetTransform(const AffineTransform&) {}

CanvasContentGuard::CanvasContentGuard(Node* node) : node_(node) {
    if (!node_) return;
    // The value MuteNotifications returns is kept and handed back in the destructor.
    wasMuted_ = node_->MuteNotifications(true);
    canvas_ = dynamic_cast<Canvas*>(node_->GetParent());
}

CanvasContentGuard::~CanvasContentGuard() {
    if (!node_) return;
    // False only when the node is still the canvas's child: nothing to put back.
    if (canvas_) static_cast<void>(canvas_->SetContent(node_));
    node_->MuteNotifications(wasMuted_);
}

}  // namespace annotation
