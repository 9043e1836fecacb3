// Geometry and interaction: transforms, coordinate mapping, bounding boxes,
// hit tests, picking, collection and handles.

#include "annotation/node.h"

#include <cmath>

namespace annotation {

// ---------------------------------------------------------------------------
// Position and transform

Point Node::GetPosition() const { return position_; }

// Only stores the pivot that Rotate turns about: it sends no notice and marks no geometry stale,
// so the transform and hit tolerance are unaffected.
void Node::SetPosition(const Point& position) { position_ = position; }

const AffineTransform& Node::GetTransform() const { return transform_; }

void Node::SetTransform(const AffineTransform& transform) {
    Notify(TransformChanging);
    transform_ = transform;
    Notify(TransformChanged);
    InvalidateGeometry();
}

// The vector is composed onto the existing transform rather than replacing it; listeners hear
// TransformChanging before the change and TransformChanged after the subtree is marked stale.
void Node::Translate(const Point& vector) {
    Notify(TransformChanging);
    transform_.Translate(vector);
    InvalidateGeometry();
    Notify(TransformChanged);
}

void Node::Scale(double sx, double sy) {
    Notify(TransformChanging);
    transform_.Scale(sx, sy);
    InvalidateGeometry();
    Notify(TransformChanged);
}

void Node::Rotate(double radians) {
    Notify(TransformChanging);
    const Point p = GetPosition();
    // The rotation sits between a shift by the stored position and the opposite shift, so the turn
    // pivots on that position instead of the local origin.
    transform_.Translate(p);
    transform_.Rotate(radians);
    transform_.Translate(-p.x, -p.y);
    InvalidateGeometry();
    Notify(TransformChanged);
}

void Node::RotateAbout(double radians, const Point& centre) {
    // The centre replaces the stored position for good, so later calls to Rotate also pivot on it.
    SetPosition(centre);
    Rotate(radians);
}

// A child's global transform is built from every ancestor's, so the stale bits are set through the
// whole subtree, not only on this node.
void Node::InvalidateGeometry() {
    Set(FlagGlobalTransformStale | FlagToleranceStale, true);
    for (Node* child : children_) {
        child->InvalidateGeometry();
    }
}

// Touches only the tolerance bit down the subtree; the global-transform bit keeps its value.
void Node::InvalidateTolerance() {
    Set(FlagToleranceStale, true);
    for (Node* child : children_) {
        child->InvalidateTolerance();
    }
}

const AffineTransform& Node::GetGlobalTransform() const {
    // Computed at every call: the stale bit is never cleared, so the result
    // always follows the current transforms (a canvas's included).
    if (parent_ != nullptr) {
        // Walks the whole parent chain on each call, so the cost grows with the node's depth.
        const AffineTransform parentGlobal = parent_->GetGlobalTransform();
        // The node's own transform is combined with the parent's global one in that order;
        // GetBoundingBox composes child transforms the same way.
        globalTransform_ = AffineTransform::Multiply(GetTransform(), parentGlobal);
    } else {
        globalTransform_ = GetTransform();
    }
    // The reference points at the member, so the next call on this node overwrites what an earlier
    // caller still holds.
    return globalTransform_;
}

double Node::GetHitTolerance() const {
    AffineTransform inverse = GetGlobalTransform();
    // A node drawn flat has no inverse; the transform as far as it was
    // inverted still gives a finite tolerance, which is all a hit test needs.
    static_cast<void>(inverse.Invert());
    // The fixed hit distance is taken back through the inverse into local units; only the x axis
    // is measured, so under unequal scaling the tolerance follows the x scale. Example: a global
    // scale of 2 and a pen width of 4 give kHitDistance / 2 + 2.
    const Point v = inverse.MapDistance(Point(kHitDistance, 0.0));
    hitTolerance_ = std::sqrt(v.x * v.x + v.y * v.y) + style_.GetPenWidth() * 0.5;
    return hitTolerance_;
}

Point Node::ToGlobal(const Point& local) const { return GetGlobalTransform().MapPoint(local); }

Point Node::ToLocal(const Point& global) const {
    Point p = global;
    // The point is mapped in place through the inverse of the full global transform; ParentToLocal
    // inverts only this node's own transform.
    InverseTransformPoint(p, GetGlobalTransform());
    return p;
}

Point Node::LocalToParent(const Point& local) const { return GetTransform().MapPoint(local); }

Point Node::ParentToLocal(const Point& parent) const {
    Point p = parent;
    InverseTransformPoint(p, GetTransform());
    return p;
}

Point Node::ToGlobalDistance(const Point& local) const { return GetGlobalTransform().MapDistance(local); }

Point Node::ToLocalDistance(const Point& global) const {
    Point v = global;
    InverseTransformDistance(v, GetGlobalTransform());
    return v;
}

Point Node::LocalToParentDistance(const Point& local) const { return GetTransform().MapDistance(local); }

Point Node::ParentToLocalDistance(const Point& parent) const {
    Point v = parent;
    InverseTransformDistance(v, GetTransform());
    return v;
}

double Node::ToGlobalLength(double local) const { return GetGlobalTransform().TransformLength(local); }

double Node::ToLocalLength(double global) const { return InverseTransformLength(global, GetGlobalTransform()); }

double Node::LocalToParentLength(double local) const { return GetTransform().TransformLength(local); }

double Node::ParentToLocalLength(double parent) const { return InverseTransformLength(parent, GetTransform()); }

// ---------------------------------------------------------------------------
// Bounding boxes

Rect Node::GetBoundingBox(const AffineTransform* transform) const {
    // The union of the children's boxes, each under the child's transform composed with the one
    // passed in; without a transform the children's own transforms alone are used, and a node
    // without children returns a default Rect.
    Rect box;
    for (const Node* child : children_) {
        AffineTransform t = child->GetTransform();
        if (transform != nullptr) {
            t = AffineTransform::Multiply(t, *transform);
        }
        // Passing the composed transform down means a grandchild is measured under its transform,
        // then the child's, then the caller's.
        box.Union(child->GetBoundingBox(&t));
    }
    return box;
}

Rect Node::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box;
    for (const Node* child : children_) {
        AffineTransform t = child->GetTransform();
        if (transform != nullptr) {
            t = AffineTransform::Multiply(t, *transform);
        }
        box.Union(child->GetDrawnBoundingBox(&t));
    }
    return box;
}

Rect Node::GetParentBoundingBox() const {
    const AffineTransform t = GetTransform();
    return GetBoundingBox(&t);
}

Rect Node::GetGlobalBoundingBox() const {
    const AffineTransform t = GetGlobalTransform();
    return GetBoundingBox(&t);
}

Rect Node::GetParentDrawnBoundingBox() const {
    const AffineTransform t = GetTransform();
    return GetDrawnBoundingBox(&t);
}

Rect Node::GetGlobalDrawnBoundingBox() const {
    const AffineTransform t = GetGlobalTransform();
    return GetDrawnBoundingBox(&t);
}

// ---------------------------------------------------------------------------
// Hit testing, picking and collection

bool Node::HitTest(const Point& local) const {
    // A node has no area of its own here: it is hit only through a child, tested from last to
    // first, stopping at the first hit.
    if (!IsInteractive()) {
        return false;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->HitTestFromParent(local)) {
            return true;
        }
    }
    return false;
}

bool Node::HitTestFromParent(const Point& parent) const { return IsInteractive() && HitTest(ParentToLocal(parent)); }

bool Node::HitTestGlobal(const Point& global) const { return IsInteractive() && HitTest(ToLocal(global)); }

Node* Node::Pick(const Point& local, const NodePred* pred) {
    if (!IsInteractive()) {
        return nullptr;
    }
    // An atomic node that the predicate accepts is tested as a whole and its children are never
    // searched; an atomic node the predicate rejects falls through to its children.
    if (IsAtomic() && (pred == nullptr || pred->Matches(*this))) {
        return HitTest(local) ? this : nullptr;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (Node* picked = (*it)->PickFromParent(local, pred)) {
            return picked;
        }
    }
    return nullptr;
}

Node* Node::PickFromParent(const Point& parent, const NodePred* pred) {
    return IsInteractive() ? Pick(ParentToLocal(parent), pred) : nullptr;
}

Node* Node::PickGlobal(const Point& global, const NodePred* pred) {
    return IsInteractive() ? Pick(ToLocal(global), pred) : nullptr;
}

void Node::CollectAt(NodeList& list, const Point& local, const NodePred* pred) {
    if (!IsInteractive()) {
        return;
    }
    // Same rule as Pick, but every hit is gathered, last child first, instead of stopping at the
    // first.
    if (IsAtomic() && (pred == nullptr || pred->Matches(*this))) {
        if (HitTest(local)) {
            list.push_back(this);
        }
        return;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        (*it)->CollectAtFromParent(list, local, pred);
    }
}

void Node::CollectAtFromParent(NodeList& list, const Point& parent, const NodePred* pred) {
    CollectAt(list, ParentToLocal(parent), pred);
}

void Node::CollectAtGlobal(NodeList& list, const Point& global, const NodePred* pred) {
    CollectAt(list, ToLocal(global), pred);
}

void Node::CollectInRect(NodeList& list, const Rect& globalRect) {
    if (!IsInteractive()) {
        return;
    }
    if (IsAtomic()) {
        // Containment, not overlap: the whole global box must lie inside the rectangle. Nodes that
        // are not atomic are never added themselves, only their atomic descendants.
        if (globalRect.Contains(GetGlobalBoundingBox())) {
            list.push_back(this);
        }
        return;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        (*it)->CollectInRect(list, globalRect);
    }
}

// ---------------------------------------------------------------------------
// Handles

Point Node::GetHandle(int index) const {
    if (index < 0 || index >= static_cast<int>(handles_.size())) {
        // An index out of range gives a default Point, which cannot be told from a handle at that
        // point; GetHandleCount gives the valid range.
        return Point();
    }
    return handles_[static_cast<std::size_t>(index)];
}

int Node::GetHandleCount() const { return static_cast<int>(handles_.size()); }

int Node::HitTestHandle(const Point& local) const {
    if (!IsInteractive()) {
        return -1;
    }
    // The tolerance is in local units, computed once for all handles; where handles overlap the
    // lowest index wins.
    const double tolerance = GetHitTolerance();
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        if (GetHandle(i).IsNear(local, tolerance)) {
            return i;
        }
    }
    return -1;
}

int Node::HitTestHandleFromParent(const Point& parent) const { return HitTestHandle(ParentToLocal(parent)); }

int Node::HitTestHandleGlobal(const Point& global) const { return HitTestHandle(ToLocal(global)); }

std::vector<int> Node::GetHandlesInRect(const Rect& globalRect) const {
    std::vector<int> indices;
    if (!IsInteractive()) {
        return indices;
    }
    const AffineTransform global = GetGlobalTransform();
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        // Each handle is mapped to global coordinates, because the rectangle is given in global
        // ones.
        if (globalRect.Contains(global.MapPoint(GetHandle(i)))) {
            indices.push_back(i);
        }
    }
    return indices;
}

// The base node has no handles to move and reports -1 for every request.
int Node::DragHandle(int /*index*/, const Point& /*vector*/) { return -1; }

std::vector<int> Node::DragHandles(const std::vector<int>& indices, const Point& vector) {
    Notify(HandlesDragging);
    std::vector<int> moved;
    moved.reserve(indices.size());
    {
        // The single moves are one change: they send nothing of their own.
        FlagGuard mute(*this, FlagMuted, true);
        // The result runs parallel to the indices; an index listed twice is dragged twice.
        for (int index : indices) {
            moved.push_back(DragHandle(index, vector));
        }
    }
    Notify(HandlesDragged);
    return moved;
}

}  // namespace annotation
