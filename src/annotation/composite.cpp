/*
 * Implements the grouping node. Each added child is deselected, muted and given the composite's
 * listeners, and the composite's position follows the centre of its bounding box. Handle calls map
 * a composite-wide index onto one child through running counts of each child's handles, so the
 * numbering depends on child order. Selection, state and style are pushed down to the children.
 * Ungroup hands the children to the parent with the composite's transform folded into theirs.
 */
#include "annotation/composite.h"

#include "annotation/visitor.h"

namespace annotation {

Composite::Composite() : Node(std::string(), nullptr) { SetAtomic(true); }

Node* Composite::Clone() const { return new Composite(*this); }

void Composite::Assign(const Node& source) {
    // Self-assignment and non-composite sources are ignored; only the base part is copied.
    if (&source == this || source.AsComposite() == nullptr) return;
    Node::Assign(source);
}

void Composite::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitComposite(*this);
    if (!visitor.ShouldVisitChildren(*this)) return;
    const NodeList children = GetChildren();
    for (Node* child : children) child->Accept(visitor);
    visitor.Leave();
}

bool Composite::AddChild(Node* child) {
    if (!Node::AddChild(child)) return false;
    child->Select(false);
    child->MuteNotifications(true);
    CopyListeners(*child);
    // States are compared by name. When the child's differs, the composite takes a clone of it,
    // and SetState then gives every child its own clone.
    if (GetState()->GetName() != child->GetState()->GetName()) SetState(child->GetState()->Clone());
    // Recomputed after each addition so the position stays at the content's centre.
    SetPosition(GetBoundingBox().Center());
    return true;
}

bool Composite::InsertChild(Node*, std::size_t) { return false; }

bool Composite::Select(bool select) {
    if (select && !IsSelectable()) return false;
    if (!HasChildren()) return false;
    bool anyChanged = false;
    // Every child is asked, even after one has changed, so none is left in the old selection.
    for (Node* child : GetChildren()) {
        if (child->Select(select)) anyChanged = true;
    }
    // When no child changed, the composite's state stays as it was and nothing is sent.
    if (!anyChanged) return false;
    if (select) {
        GetState()->AdvanceAndReport();
    } else {
        GetState()->ResetAndReport();
    }
    Notify(StateChanged);
    return true;
}

void Composite::SetState(State* state) {
    Node::SetState(state);
    for (Node* child : GetChildren()) child->SetState(GetState()->Clone());
}

void Composite::SetStyle(const Style& style) {
    Node::SetStyle(style);
    for (Node* child : GetChildren()) child->SetStyle(style);
}

int Composite::GetHandleCount() const {
    int count = 0;
    for (const Node* child : GetChildren()) count += child->GetHandleCount();
    return count;
}

// Children with 4 and 2 handles and index 5: the first child covers 0 to 3, so counted becomes 4
// and 5 < 4 + 2 selects the second child with before = 4, which gives its handle 1.
Node* Composite::ChildForHandle(int index, int* before) const {
    if (index < 0) return nullptr;
    int counted = 0;
    for (Node* child : GetChildren()) {
        const int count = child->GetHandleCount();
        if (index < counted + count) {
            *before = counted;
            return child;
        }
        counted += count;
    }
    return nullptr;
}

Point Composite::GetHandle(int index) const {
    int before = 0;
    const Node* child = ChildForHandle(index, &before);
    return child ? child->GetHandle(index - before) : Point();
}

int Composite::HitTestHandle(const Point& local) const {
    if (IsSuppressed() || !IsVisible()) return -1;
    int before = 0;
    for (const Node* child : GetChildren()) {
        // The first child hit wins, so earlier children take precedence where handles overlap.
        const int hit = child->HitTestHandleFromParent(local);
        if (hit != -1) return hit + before;
        before += child->GetHandleCount();
    }
    return -1;
}

std::vector<int> Composite::GetHandlesInRect(const Rect& globalRect) const {
    std::vector<int> result;
    if (IsSuppressed() || !IsVisible()) return result;
    int before = 0;
    for (const Node* child : GetChildren()) {
        for (int index : child->GetHandlesInRect(globalRect)) result.push_back(index + before);
        before += child->GetHandleCount();
    }
    return result;
}

int Composite::DragHandle(int index, const Point& vector) {
    int before = 0;
    Node* child = ChildForHandle(index, &before);
    if (!child) return index;
    Notify(ContentChanging);
    // The vector is in the composite's space and is converted into the child's before the move.
    // The child's answer is shifted back by before.
    const int moved = child->DragHandle(index - before, child->ParentToLocalDistance(vector));
    SetPosition(GetBoundingBox().Center());
    Notify(ContentChanged);
    return moved + before;
}

void Composite::CollectInRect(NodeList& list, const Rect& globalRect) {
    // Only an atomic composite is collected, and only when the rectangle contains its whole global
    // box.
    if (IsSuppressed() || !IsVisible() || !IsAtomic()) return;
    if (globalRect.Contains(GetGlobalBoundingBox())) list.push_back(this);
}

bool Composite::AddChildren(const NodeList& nodes) {
    // As documented, true: a node refused (null, or already here) stays where it was.
    for (Node* node : nodes) static_cast<void>(AddChild(node));
    return true;
}

void Composite::Ungroup() {
    Node* parent = GetParent();
    if (!parent) return;
    RemoveAllListeners();
    // Copied before the loop; multiplying each child's transform by it keeps the child in place on
    // screen after it leaves.
    const AffineTransform own = GetTransform();
    for (Node* child : GetChildren()) {
        child->SetTransform(AffineTransform::Multiply(child->GetTransform(), own));
        child->Select(false);
        child->MuteNotifications(false);
    }
    // Each accepted parent->AddChild takes the first child out of this composite, so the loop ends
    // once the composite is empty.
    while (HasChildren()) {
        Node* first = GetChild(0);
        if (!parent->AddChild(first)) break;  // never loop on a refused child
    }
}

}  // namespace annotation
