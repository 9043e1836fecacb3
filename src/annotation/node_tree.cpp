// The node's place in its tree: the child list, searches, reordering among
// the siblings, visibility and suppression.

#include "annotation/node.h"

#include <algorithm>

namespace annotation {

// ---------------------------------------------------------------------------
// The child list

bool Node::AddChild(Node* child) { return Attach(child, children_.size()); }

bool Node::InsertChild(Node* child, std::size_t index) { return Attach(child, index); }

bool Node::Attach(Node* child, std::size_t index) {
    // A node never goes under itself or under one of its own descendants: the
    // tree would become a cycle that no walk ends in and no owner deletes.
    if (child == nullptr || child->parent_ == this || index > children_.size() || child->Contains(this)) {
        return false;
    }
    if (child->parent_ != nullptr) {
        // The child is its parent's: the removal cannot fail.
        static_cast<void>(child->parent_->RemoveChildTowards(child, this));
    }
    // Unlinking from the old parent may have run listeners; never index past the end.
    index = std::min(index, children_.size());
    child->parent_ = this;
    child->SetDefaults(GetDefaults());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->InvalidateGeometry();
    ForwardChange(ChildAdded, child);
    return true;
}

void Node::Unlink(Node* child, const Node* destination) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        DropKeptChanges(NodeList{child}, destination);
        children_.erase(it);
        child->parent_ = nullptr;
    }
}

bool Node::RemoveChild(Node* child) { return RemoveChildTowards(child, nullptr); }

bool Node::RemoveChildTowards(Node* child, const Node* destination) {
    if (!IsChild(child)) {
        return false;
    }
    child->Notify(Unlinked);
    if (child->parent_ == this) {
        Unlink(child, destination);
        child->InvalidateGeometry();
    }
    return true;
}

void Node::Detach() {
    if (parent_ != nullptr) {
        // This node is its parent's: the removal cannot fail.
        static_cast<void>(parent_->RemoveChild(this));
    }
}

void Node::RemoveChildren() {
    // One list notification, even of an empty list: the caller asked for the
    // list to be emptied and the listeners hear that it was.
    const NodeList unlinked = children_;
    DeliverChanges(Unlinked, unlinked);
    const NodeList remaining = children_;
    DropKeptChanges(remaining, nullptr);
    children_.clear();
    for (Node* child : remaining) {
        child->parent_ = nullptr;
        child->InvalidateGeometry();
    }
}

bool Node::DeleteChild(Node* child) {
    if (!IsChild(child)) {
        return false;
    }
    // A node whose deletion is under way further up the stack (a listener of
    // its deletion notice asked for it again, as two perpendicular lines that
    // are each other's reference do) is left to that deletion to finish.
    if (!child->deleting_) {
        child->deleting_ = true;
        EndChild(child);
    }
    return true;
}

void Node::EndChild(Node* child) {
    child->Notify(Deleting);
    if (child->parent_ == this) {
        Unlink(child);
    }
    // A listener that moved the node under another parent keeps it alive there.
    if (child->parent_ == nullptr) {
        delete child;
    } else {
        child->deleting_ = false;
    }
}

void Node::Delete() {
    if (deleting_) {
        return;  // under way further up the stack, which deletes the node
    }
    deleting_ = true;
    DeleteChildren();
    if (parent_ != nullptr) {
        parent_->EndChild(this);
    } else {
        delete this;
    }
}

void Node::DeleteChildren() {
    while (!children_.empty()) {
        Node* child = children_.front();
        if (child->deleting_) {
            // Its deletion is under way further up the stack (a listener of a
            // deletion notice below it deleted this node): that deletion
            // finishes it, without a parent once unlinked here. Asked again,
            // it would return at once and stay first in the list for ever.
            Unlink(child);
            continue;
        }
        child->Delete();
    }
}

bool Node::DeleteIf(const NodePred& pred) {
    bool deleted = false;
    const NodeList snapshot = children_;
    for (Node* node : snapshot) {
        if (!IsChild(node)) {
            continue;
        }
        if (pred(*node)) {
            node->Delete();
            deleted = true;
        } else if (node->DeleteIf(pred)) {
            deleted = true;
        }
    }
    return deleted;
}

Node* Node::GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }

bool Node::IsChild(const Node* node) const {
    return node != nullptr && std::find(children_.begin(), children_.end(), node) != children_.end();
}

bool Node::Contains(const Node* node) const {
    for (const Node* n = node; n != nullptr; n = n->parent_) {
        if (n == this) {
            return true;
        }
    }
    return false;
}

bool Node::IsAncestorOf(const Node* node) const { return Contains(node); }

bool Node::IsParentOf(const Node* node) const { return node != nullptr && node->parent_ == this; }

bool Node::IsDescendantOf(const Node* node) const {
    if (node == nullptr) {
        return false;
    }
    for (const Node* n = parent_; n != nullptr; n = n->parent_) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

Node* CommonAncestor(const NodeList& nodes) {
    if (nodes.empty()) {
        return nullptr;
    }
    Node* result = nodes.front();
    for (std::size_t i = 1; i < nodes.size() && result != nullptr; ++i) {
        Node* const other = nodes[i];
        Node* a = result;
        Node* b = other;
        Node* found = nullptr;
        while (a != nullptr && b != nullptr) {
            if (a->IsAncestorOf(other)) {
                found = a;
                break;
            }
            if (b->IsAncestorOf(result)) {
                found = b;
                break;
            }
            a = a->GetParent();
            b = b->GetParent();
        }
        result = found;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Search

Node* Node::FindById(const std::string& id) const {
    for (Node* child : children_) {
        if (child->id_ == id) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::FindByLabel(const std::string& label) const {
    for (Node* child : children_) {
        if (child->label_ == label) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::FindChildIf(const NodePred& pred) const {
    for (Node* child : children_) {
        if (pred(*child)) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::FindIf(const NodePred& pred) {
    if (pred(*this)) {
        return this;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (Node* found = (*it)->FindIf(pred)) {
            return found;
        }
    }
    return nullptr;
}

Node* Node::FindInTreeById(const std::string& id) { return FindIf(NodeIdIs(id)); }

Node* Node::FindInTreeByLabel(const std::string& label) { return FindIf(NodeLabelIs(label)); }

bool Node::AnyMatch(const NodePred& pred) const {
    if (pred(*this)) {
        return true;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->AnyMatch(pred)) {
            return true;
        }
    }
    return false;
}

namespace {

void CollectMatching(Node* node, const NodePred& pred, NodeList& list) {
    if (pred(*node)) {
        list.push_back(node);
        return;
    }
    const ChildList& children = node->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CollectMatching(*it, pred, list);
    }
}

}  // namespace

NodeList Node::CollectIf(const NodePred& pred) {
    NodeList list;
    CollectMatching(this, pred, list);
    return list;
}

// ---------------------------------------------------------------------------
// Reordering

namespace {

template <typename List>
std::ptrdiff_t IndexIn(const List& list, const Node* node) {
    const auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? -1 : it - list.begin();
}

// Takes `node` out of `list` and puts it back at the position that `where`
// answers for the shortened list. Listeners of the "before" code may have
// changed the list meanwhile, so every position is looked up afresh; a node
// that left the list stays out.
template <typename Where>
void MoveWithin(ChildList& list, Node* node, Where where) {
    const auto it = std::find(list.begin(), list.end(), node);
    if (it == list.end()) {
        return;
    }
    list.erase(it);
    std::ptrdiff_t at = where(list);
    if (at < 0 || at > static_cast<std::ptrdiff_t>(list.size())) {
        at = static_cast<std::ptrdiff_t>(list.size());
    }
    list.insert(list.begin() + at, node);
}

}  // namespace

void Node::SendToBack() {
    if (parent_ == nullptr || IndexIn(parent_->children_, this) <= 0) {
        return;
    }
    Notify(OrderChanging);
    if (parent_ != nullptr) {
        MoveWithin(parent_->children_, this, [](const ChildList&) { return std::ptrdiff_t{0}; });
    }
    Notify(OrderChanged);
}

void Node::BringToFront() {
    if (parent_ == nullptr) {
        return;
    }
    const std::ptrdiff_t index = IndexIn(parent_->children_, this);
    if (index < 0 || index + 1 == static_cast<std::ptrdiff_t>(parent_->children_.size())) {
        return;
    }
    Notify(OrderChanging);
    if (parent_ != nullptr) {
        MoveWithin(parent_->children_, this,
                   [](const ChildList& list) { return static_cast<std::ptrdiff_t>(list.size()); });
    }
    Notify(OrderChanged);
}

void Node::SendBackward() {
    if (parent_ == nullptr) {
        return;
    }
    const ChildList& siblings = parent_->children_;
    const std::ptrdiff_t index = IndexIn(siblings, this);
    if (index <= 0) {
        return;
    }
    std::ptrdiff_t candidate = index - 1;
    while (siblings[candidate]->IsSuppressed() && candidate != 0) {
        --candidate;
    }
    Node* before = siblings[candidate];
    if (before->IsSuppressed()) {
        return;
    }
    Notify(OrderChanging);
    if (parent_ != nullptr) {
        MoveWithin(parent_->children_, this, [before](const ChildList& list) { return IndexIn(list, before); });
    }
    Notify(OrderChanged);
}

void Node::BringForward() {
    if (parent_ == nullptr) {
        return;
    }
    const ChildList& siblings = parent_->children_;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(siblings.size());
    const std::ptrdiff_t index = IndexIn(siblings, this);
    if (index < 0 || index + 1 == count) {
        return;
    }
    std::ptrdiff_t candidate = index + 1;
    while (candidate < count && siblings[candidate]->IsSuppressed()) {
        ++candidate;
    }
    if (candidate == count) {
        return;
    }
    Node* after = siblings[candidate];
    Notify(OrderChanging);
    if (parent_ != nullptr) {
        MoveWithin(parent_->children_, this, [after](const ChildList& list) {
            const std::ptrdiff_t at = IndexIn(list, after);
            return at < 0 ? static_cast<std::ptrdiff_t>(list.size()) : at + 1;
        });
    }
    Notify(OrderChanged);
}

// ---------------------------------------------------------------------------
// Visibility and suppression

bool Node::IsInteractive() const { return IsVisible() && !IsSuppressed(); }

bool Node::IsShown() const { return IsVisible() && !IsSuppressed(); }

void Node::SetVisible(bool visible, bool notify) {
    if (IsVisible() == visible) {
        return;
    }
    if (notify) {
        Notify(VisibilityChanging);
    }
    Set(FlagVisible, visible);
    if (notify) {
        Notify(VisibilityChanged);
    }
}

bool Node::IsVisibleInTree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->IsVisible()) {
            return false;
        }
    }
    return true;
}

void Node::Suppress(bool on) {
    const int count = suppression_ + (on ? 1 : -1);
    if ((suppression_ > 0) == (count > 0)) {
        suppression_ = count;
        return;
    }
    Select(false);
    suppression_ = count;
    Notify(SuppressionChanged);
}

void Node::SuppressIf(const NodePred& pred) {
    if (children_.empty()) {
        return;
    }
    BatchGuard batch(*this);
    const NodeList snapshot = children_;
    for (Node* child : snapshot) {
        if (!IsChild(child)) {
            continue;
        }
        if (pred(*child)) {
            child->Suppress(true);
        } else {
            child->SuppressIf(pred);
        }
    }
}

}  // namespace annotation
