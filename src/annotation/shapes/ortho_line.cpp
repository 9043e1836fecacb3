#include "annotation/shapes/ortho_line.h"

#include <algorithm>
#include <set>

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"

namespace annotation {

namespace {

const char kTypeWord[] = "ortholine";

// The lowest node that is or holds both nodes; null for different trees.
const Node* LowestCommonNode(const Node& a, const Node& b) {
    std::set<const Node*> chain;
    for (const Node* n = &a; n != nullptr; n = n->GetParent()) chain.insert(n);
    for (const Node* n = &b; n != nullptr; n = n->GetParent()) {
        if (chain.count(n) != 0) return n;
    }
    return nullptr;
}

// Maps the node's own space into the ancestor's (the global space without one).
AffineTransform TransformUpTo(const Node& node, const Node* ancestor) {
    if (ancestor == nullptr) return node.GetGlobalTransform();
    AffineTransform result;
    for (const Node* n = &node; n != nullptr && n != ancestor; n = n->GetParent()) {
        result = AffineTransform::Multiply(result, n->GetTransform());
    }
    return result;
}

}  // namespace

OrthoLine::OrthoLine() : OrthoLine(Point(), Point()) {}

OrthoLine::OrthoLine(const Point& point) : OrthoLine(point, point) {}

OrthoLine::OrthoLine(const Point& start, const Point& foot)
    : start_(start), foot_(foot), marker0_(foot), markerCorner_(foot), marker2_(foot) {
    SetTypeWord(kTypeWord);
    UpdateHandles();
}

OrthoLine::OrthoLine(const OrthoLine& other)
    : Drawable(other),
      Listener(),
      start_(other.start_),
      foot_(other.foot_),
      markerSize_(other.markerSize_),
      marker0_(other.marker0_),
      markerCorner_(other.markerCorner_),
      marker2_(other.marker2_),
      suppressedWithReference_(other.suppressedWithReference_) {
    SetTypeWord(kTypeWord);
    reference_ = other.GetReference();
    if (reference_ != nullptr) {
        reference_->AddListener(kReferenceChanges, this);
    } else if (suppressedWithReference_) {
        suppressedWithReference_ = false;
        Suppress(false);
    }
    UpdateHandles();
}

OrthoLine::~OrthoLine() { referenceId_.clear(); }

// ---------------------------------------------------------------------------
// The reference

Node* OrthoLine::GetReference() const {
    if (reference_ == nullptr || GetNodes().count(reference_) == 0) return nullptr;
    return reference_;
}

void OrthoLine::DropReference() {
    if (reference_ != nullptr && GetNodes().count(reference_) != 0) reference_->RemoveListener(this);
    reference_ = nullptr;
    if (suppressedWithReference_) {
        suppressedWithReference_ = false;
        Suppress(false);
    }
}

void OrthoLine::SetReference(Node* node) {
    DropReference();
    // A line cannot measure against itself.
    if (node == nullptr || node == this) return;
    reference_ = node;
    node->AddListener(kReferenceChanges, this);
    if (node->IsSuppressed()) OnNodeChanged(SuppressionChanged, node);
    node->Notify(TransformChanged);
    // A muted or suppressed reference does not speak; the line follows it all
    // the same.
    if (node->IsBlocked(TransformChanged)) OnNodeChanged(TransformChanged, node);
}

bool OrthoLine::ReferenceEndsInLocal(Point& start, Point& end) const {
    const Node* reference = GetReference();
    const Drawable* drawable = reference != nullptr ? reference->AsDrawable() : nullptr;
    if (drawable == nullptr || drawable->GetPointCount() < 2) return false;
    const Node* common = LowestCommonNode(*reference, *this);
    const AffineTransform toShared = TransformUpTo(*reference, common);
    AffineTransform fromShared = TransformUpTo(*this, common);
    if (!fromShared.Invert()) return false;
    start = fromShared.MapPoint(toShared.MapPoint(drawable->GetPoint(0)));
    end = fromShared.MapPoint(toShared.MapPoint(drawable->GetPoint(1)));
    return true;
}

void OrthoLine::UpdateFoot() {
    const Node* reference = GetReference();
    const Drawable* drawable = reference != nullptr ? reference->AsDrawable() : nullptr;
    if (drawable == nullptr || drawable->GetPointCount() < 2) return;
    // The perpendicular is taken in the space both lines share, then brought
    // back into this line's own space.
    const Node* common = LowestCommonNode(*reference, *this);
    const AffineTransform referenceToShared = TransformUpTo(*reference, common);
    const AffineTransform toShared = TransformUpTo(*this, common);
    AffineTransform fromShared = toShared;
    if (!fromShared.Invert()) return;
    const Point foot = PerpendicularFoot(referenceToShared.MapPoint(drawable->GetPoint(0)),
                                         referenceToShared.MapPoint(drawable->GetPoint(1)), toShared.MapPoint(start_));
    foot_ = fromShared.MapPoint(foot);
    // A line no longer than its marker keeps the marker it had.
    static_cast<void>(UpdateMarker());
}

// ---------------------------------------------------------------------------
// Geometry

void OrthoLine::SetStart(const Point& start) {
    Notify(ContentChanging);
    start_ = start;
    UpdateFoot();
    UpdateHandles();
    Notify(ContentChanged);
}

double OrthoLine::GetMarkerSize() const { return ToLocalLength(markerSize_) + GetStyle().GetPenWidth(); }

bool OrthoLine::UpdateMarker() {
    if (GetReference() == nullptr) return false;
    const double size = GetMarkerSize();
    if (size >= Distance(start_, foot_)) return false;
    Point referenceStart, referenceEnd;
    if (!ReferenceEndsInLocal(referenceStart, referenceEnd)) return false;
    marker0_ = PointAlongLine(start_, foot_, -size);
    markerCorner_ = PerpendicularOffset(start_, marker0_, size);
    marker2_ = PerpendicularFoot(referenceStart, referenceEnd, markerCorner_);
    return true;
}

Point OrthoLine::GetPoint(int index) const { return index == 0 ? start_ : foot_; }

void OrthoLine::SetPoint(int index, const Point& point) {
    if (index == 0) SetStart(point);
}

void OrthoLine::UpdateHandles() { handles_.assign({start_, foot_}); }

// ---------------------------------------------------------------------------
// Node operations

Node* OrthoLine::Clone() const { return new OrthoLine(*this); }

void OrthoLine::Assign(const Node& source) {
    const auto* other = dynamic_cast<const OrthoLine*>(&source);
    if (other == nullptr || other == this) return;
    // The suppression count comes with the node's values, so the old
    // registration is left without releasing the suppression it lent.
    if (reference_ != nullptr && GetNodes().count(reference_) != 0) reference_->RemoveListener(this);
    reference_ = nullptr;
    Node::Assign(source);
    start_ = other->start_;
    foot_ = other->foot_;
    markerSize_ = other->markerSize_;
    marker0_ = other->marker0_;
    markerCorner_ = other->markerCorner_;
    marker2_ = other->marker2_;
    suppressedWithReference_ = other->suppressedWithReference_;
    reference_ = other->GetReference();
    if (reference_ != nullptr) {
        reference_->AddListener(kReferenceChanges, this);
    } else if (suppressedWithReference_) {
        suppressedWithReference_ = false;
        Suppress(false);
    }
    UpdateHandles();
}

void OrthoLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitOrthoLine(*this);
}

int OrthoLine::HitTestHandle(const Point& local) const { return start_.IsNear(local, GetHitTolerance()) ? 0 : -1; }

bool OrthoLine::HitTest(const Point& local) const {
    return IsInteractive() && IsNearSegment(local, start_, foot_, GetHitTolerance());
}

Rect OrthoLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    const Point points[5] = {marker0_, markerCorner_, marker2_, start_, foot_};
    const Rect box = BoundingRect(points, 5, transform);
    const double margin = GetDrawingMargin();
    return Rect(box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin);
}

void OrthoLine::Translate(const Point& vector) {
    Notify(TransformChanging);
    Notify(ContentChanging);
    transform_.Translate(vector);
    InvalidateGeometry();
    UpdateFoot();
    UpdateHandles();
    Notify(TransformChanged);
    Notify(ContentChanged);
}

void OrthoLine::SetTransform(const AffineTransform& transform) {
    Notify(TransformChanging);
    Notify(ContentChanging);
    transform_ = transform;
    InvalidateGeometry();
    UpdateFoot();
    UpdateHandles();
    Notify(TransformChanged);
    Notify(ContentChanged);
}

int OrthoLine::DragHandle(int index, const Point& vector) {
    Notify(ContentChanging);
    if (index == 0) SetStart(start_ + vector);
    Notify(ContentChanged);
    return index;
}

bool OrthoLine::IsShown() const {
    const Node* reference = GetReference();
    return IsVisible() && !IsSuppressed() && reference != nullptr && reference->IsVisibleInTree();
}

void OrthoLine::Draw(DrawingContext& context) {
    context.DrawLine(start_, foot_);
    if (UpdateMarker()) {
        context.DrawLine(markerCorner_, marker0_);
        context.DrawLine(markerCorner_, marker2_);
    }
}

void OrthoLine::DrawHandles(DrawingContext& context, HandleDrawer drawer) {
    if (drawer == nullptr) return;
    drawer(context, start_, GetStyle());
}

// ---------------------------------------------------------------------------
// Following the reference

void OrthoLine::OnNodeChanged(int code, Node* changed) {
    Node* reference = GetReference();
    if (reference == nullptr || changed != reference) return;
    switch (code) {
        case TransformChanged:
        case HandlesDragged:
        case ContentChanged:
            // Two perpendicular lines that refer to each other would answer
            // each other's changes for ever.
            if (following_) return;
            following_ = true;
            Notify(ContentChanging);
            UpdateFoot();
            UpdateHandles();
            Notify(ContentChanged);
            following_ = false;
            break;
        case VisibilityChanged:
            Notify(VisibilityChanged);
            break;
        case SuppressionChanged:
            if (reference->IsSuppressed() != suppressedWithReference_) {
                suppressedWithReference_ = reference->IsSuppressed();
                Suppress(suppressedWithReference_);
            }
            break;
        case Unlinked:
            // The line goes with its reference out of the tree, and keeps no
            // pointer to a node whose fate it no longer hears of.
            DropReference();
            Detach();
            break;
        case Deleting:
            DropReference();
            // A line in a tree goes with its reference (its parent owns and
            // deletes it). One outside any tree belongs to whoever holds it
            // (a copy, an undo record): it only loses its reference.
            if (GetParent() != nullptr) Delete();  // last: this object is gone afterwards
            break;
        default:
            break;
    }
}

void OrthoLine::OnNodesChanged(int code, const NodeList& nodes) {
    // Only the reference matters, and a deletion ends this object: one call.
    Node* reference = GetReference();
    if (reference != nullptr && std::find(nodes.begin(), nodes.end(), reference) != nodes.end()) {
        OnNodeChanged(code, reference);
    }
}

}  // namespace annotation
