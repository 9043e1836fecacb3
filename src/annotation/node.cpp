#include "annotation/node.h"

#include <algorithm>
#include <cmath>

#include "annotation/defaults.h"
#include "annotation/drawing_context.h"
#include "annotation/visitor.h"

namespace annotation {

bool NodeIdIs::Matches(const Node& node) const { return node.GetId() == id_; }

bool NodeLabelIs::Matches(const Node& node) const { return node.GetLabel() == label_; }

// ---------------------------------------------------------------------------
// Guards

Node::FlagGuard::FlagGuard(Node& node, std::int32_t mask, bool on)
    : node_(node), mask_(mask), previous_(node.Has(mask)) {
    node_.Set(mask_, on);
}

Node::FlagGuard::~FlagGuard() {
    if (node_.Has(mask_) != previous_) {
        node_.Set(mask_, previous_);
    }
}

// ---------------------------------------------------------------------------
// Construction, copying, destruction

Node::Node(const std::string& id, Defaults* defaults)
    : BitFlags(kInitialFlags), defaults_(defaults), id_(id), state_(new State) {}

Node::Node(const Node& other)
    : BitFlags(other.flags_),
      defaults_(other.defaults_),
      id_(other.id_),
      label_(other.label_),
      typeWord_(other.typeWord_),
      position_(other.position_),
      transform_(other.transform_),
      globalTransform_(other.globalTransform_),
      hitTolerance_(other.hitTolerance_),
      suppression_(other.suppression_),
      state_(other.state_ != nullptr ? other.state_->Clone() : new State),
      style_(other.style_),
      handles_(other.handles_),
      attributes_(other.attributes_) {
    InvalidateGeometry();
    // In a constructor only the node's own attachment can run: the clones join
    // the copy as plain children, each keeping the flags it was cloned with.
    const NodeList sources = other.children_;
    for (const Node* source : sources) {
        Node* clone = source->Clone();
        if (clone != nullptr && !Node::AddChild(clone)) {
            delete clone;
        }
    }
}

Node::~Node() {
    DeleteChildren();
    RemoveAllListeners();
    delete state_;
    state_ = nullptr;
}

Node* Node::Clone() const { return new Node(*this); }

void Node::Assign(const Node& source) {
    if (&source == this) {
        return;
    }
    flags_ = source.flags_;
    label_ = source.label_;
    typeWord_ = source.typeWord_;
    position_ = source.position_;
    transform_ = source.transform_;
    suppression_ = source.suppression_;
    style_ = source.style_;
    handles_ = source.handles_;
    attributes_ = source.attributes_;
    const NodeList sources = source.children_;
    for (const Node* child : sources) {
        Node* clone = child->Clone();
        if (clone != nullptr && !AddChild(clone)) {
            delete clone;
        }
    }
    InvalidateGeometry();
}

void Node::Exchange(Node& other) {
    if (&other == this) {
        return;
    }
    Node* clone = other.Clone();
    if (clone == nullptr) {
        return;
    }
    other.Notify(ContentChanging);
    other.Assign(*this);
    other.Notify(ContentChanged);
    Notify(ContentChanging);
    Assign(*clone);
    Notify(ContentChanged);
    delete clone;
}

// ---------------------------------------------------------------------------
// Identity and attributes

void Node::SetLabel(const std::string& label) {
    if (label == label_) {
        return;
    }
    Notify(ContentChanging);
    label_ = label;
    Notify(ContentChanged);
}

wxString Node::GetDescription() const {
    wxString text = wxString::FromUTF8(label_.c_str(), label_.size());
    if (text.empty() && !label_.empty()) {
        // Not UTF-8: keep the bytes readable rather than losing the label.
        text = wxString::From8BitData(label_.c_str(), label_.size());
    }
    return text;
}

std::string Node::GetTypeName() const { return "Node"; }

std::string Node::GetAttribute(const std::string& key) const {
    const auto it = attributes_.find(key);
    return it == attributes_.end() ? std::string() : it->second;
}

void Node::SetAttribute(const std::string& key, const std::string& value) {
    const auto it = attributes_.find(key);
    if (it == attributes_.end()) {
        attributes_.emplace(key, value);
    } else if (it->second == value) {
        return;
    } else {
        it->second = value;
    }
    Notify(ContentChanged);
}

void Node::ForEachAttribute(AttributeHandler& handler) const {
    for (const auto& [key, value] : attributes_) {
        handler.OnAttribute(key, value);
    }
}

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
    child->Detach();
    // Unlinking from the old parent may have run listeners; never index past the end.
    index = std::min(index, children_.size());
    child->parent_ = this;
    child->SetDefaults(GetDefaults());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->InvalidateGeometry();
    ForwardChange(ChildAdded, child);
    return true;
}

void Node::Unlink(Node* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
    }
}

bool Node::RemoveChild(Node* child) {
    if (!IsChild(child)) {
        return false;
    }
    child->Notify(Unlinked);
    if (child->parent_ == this) {
        Unlink(child);
        child->InvalidateGeometry();
    }
    return true;
}

void Node::Detach() {
    if (parent_ != nullptr) {
        parent_->RemoveChild(this);
    }
}

void Node::RemoveChildren() {
    if (children_.empty()) {
        return;
    }
    const NodeList unlinked = children_;
    DeliverChanges(Unlinked, unlinked);
    const NodeList remaining = children_;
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
    child->Notify(Deleting);
    if (child->parent_ == this) {
        Unlink(child);
    }
    // A listener that moved the node under another parent keeps it alive there.
    if (child->parent_ == nullptr) {
        delete child;
    }
    return true;
}

void Node::Delete() {
    DeleteChildren();
    if (parent_ != nullptr) {
        parent_->DeleteChild(this);
    } else {
        delete this;
    }
}

void Node::DeleteChildren() {
    while (!children_.empty()) {
        children_.front()->Delete();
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
    const NodeList& children = node->GetChildren();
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

std::ptrdiff_t IndexIn(const NodeList& list, const Node* node) {
    const auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? -1 : it - list.begin();
}

// Takes `node` out of `list` and puts it back at the position that `where`
// answers for the shortened list. Listeners of the "before" code may have
// changed the list meanwhile, so every position is looked up afresh; a node
// that left the list stays out.
template <typename Where>
void MoveWithin(NodeList& list, Node* node, Where where) {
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
        MoveWithin(parent_->children_, this, [](const NodeList&) { return std::ptrdiff_t{0}; });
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
                   [](const NodeList& list) { return static_cast<std::ptrdiff_t>(list.size()); });
    }
    Notify(OrderChanged);
}

void Node::SendBackward() {
    if (parent_ == nullptr) {
        return;
    }
    const NodeList& siblings = parent_->children_;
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
        MoveWithin(parent_->children_, this, [before](const NodeList& list) { return IndexIn(list, before); });
    }
    Notify(OrderChanged);
}

void Node::BringForward() {
    if (parent_ == nullptr) {
        return;
    }
    const NodeList& siblings = parent_->children_;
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
        MoveWithin(parent_->children_, this, [after](const NodeList& list) {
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

// ---------------------------------------------------------------------------
// Style

void Node::SetStyle(const Style& style) {
    Notify(StyleChanging);
    if (style.GetPenWidth() != style_.GetPenWidth()) {
        InvalidateTolerance();
    }
    if (&style != &style_) {
        style_.pen = style.pen;
        style_.brush = style.brush;
        style_.font = style.font;
    }
    if (style_.GetPenWidth() > kMaxPenWidth) {
        style_.SetPenWidth(kMaxPenWidth);
    }
    Notify(StyleChanged);
}

void Node::SetPenWidth(int width) {
    width = std::clamp(width, 1, kMaxPenWidth);
    if (width == style_.GetPenWidth()) {
        return;
    }
    Notify(StyleChanging);
    InvalidateTolerance();
    style_.SetPenWidth(width);
    Notify(StyleChanged);
}

void Node::SetPenColour(const wxColour& colour) {
    const wxColour current = style_.GetPenColour();
    const bool same = current.IsOk() == colour.IsOk() &&
                      (!current.IsOk() || (current.Red() == colour.Red() && current.Green() == colour.Green() &&
                                           current.Blue() == colour.Blue() && current.Alpha() == colour.Alpha()));
    if (same) {
        return;
    }
    Notify(StyleChanging);
    style_.SetPenColour(colour);
    Notify(StyleChanged);
}

// ---------------------------------------------------------------------------
// Listeners and change delivery

void Node::AddListener(int mask, Listener* listener) {
    // A mask that names no known change would enter nothing; recording the node
    // at the listener anyway would leave it pointing at this node after the node
    // is gone (nothing here would tell it), so such a request does nothing.
    if (listener == nullptr || (mask & kKnownChangeBits) == 0) {
        return;
    }
    listeners_[listener] = mask;
    listener->AddNode(this);
}

void Node::RemoveListener(Listener* listener) {
    if (listener == nullptr) {
        return;
    }
    listeners_.erase(listener);
    listener->RemoveNode(this);
}

void Node::RemoveAllListeners() {
    std::map<Listener*, int> entries;
    entries.swap(listeners_);
    for (const auto& entry : entries) {
        entry.first->RemoveNode(this);
    }
}

void Node::CopyListeners(const Node& source) {
    if (&source == this) {
        return;
    }
    const std::map<Listener*, int> entries = source.listeners_;
    for (const auto& [listener, mask] : entries) {
        AddListener(mask, listener);
    }
}

std::set<Listener*> Node::GetListeners(int code) const {
    std::set<Listener*> result;
    for (const auto& [listener, mask] : listeners_) {
        if ((mask & code) == code) {
            result.insert(listener);
        }
    }
    return result;
}

bool Node::HasListenerFor(int code) const {
    for (const auto& entry : listeners_) {
        if ((entry.second & code) == code) {
            return true;
        }
    }
    return false;
}

bool Node::HasListener(Listener* listener, int code) const {
    const auto it = listeners_.find(listener);
    return it != listeners_.end() && (it->second & code) == code;
}

bool Node::IsBlocked(int code) const {
    if (IsMuted() && code != Deleting) {
        return true;
    }
    return IsSuppressed() && (code & ~kStructuralChanges) != 0;
}

void Node::Notify(int code) {
    if (IsBlocked(code)) {
        return;
    }
    DeliverChange(code, this);
}

void Node::DeliverChange(int code, Node* changed) {
    // The set is taken first: a listener removed by an earlier one is skipped,
    // one added meanwhile does not hear this change.
    const std::set<Listener*> listeners = GetListeners(code);
    for (Listener* listener : listeners) {
        if (HasListener(listener, code)) {
            listener->OnNodeChanged(code, changed);
        }
    }
    if (parent_ != nullptr) {
        parent_->ForwardChange(code, changed);
    }
}

void Node::DeliverChanges(int code, const NodeList& changed) {
    const std::set<Listener*> listeners = GetListeners(code);
    for (Listener* listener : listeners) {
        if (HasListener(listener, code)) {
            listener->OnNodesChanged(code, changed);
        }
    }
    if (parent_ != nullptr) {
        parent_->ForwardChanges(code, changed);
    }
}

void Node::RemovePendingSubtree(Node* changed) {
    if (pending_.empty() || changed == nullptr) {
        return;
    }
    // The node is still alive here (0x80000 comes before the deletion); its
    // subtree is gathered from it and compared by address only, since pending
    // entries may be nodes that no longer exist.
    std::set<Node*> leaving;
    NodeList stack{changed};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        leaving.insert(node);
        stack.insert(stack.end(), node->children_.begin(), node->children_.end());
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        for (Node* node : leaving) {
            it->second.erase(node);
        }
        it = it->second.empty() ? pending_.erase(it) : std::next(it);
    }
}

void Node::ForwardChange(int code, Node* changed) {
    if (IsBlocked(code)) {
        return;
    }
    if (code == Deleting) {
        // A node about to be deleted must not be delivered later by a flush.
        RemovePendingSubtree(changed);
    }
    if (!batching_ || code == Deleting) {
        DeliverChange(code, changed);
    } else {
        pending_[code].insert(changed);
    }
}

void Node::ForwardChanges(int code, const NodeList& changed) {
    if (IsBlocked(code)) {
        return;
    }
    if (code == Deleting) {
        for (Node* node : changed) {
            RemovePendingSubtree(node);
        }
    }
    if (!batching_ || code == Deleting) {
        DeliverChanges(code, changed);
    } else {
        pending_[code].insert(changed.begin(), changed.end());
    }
}

void Node::FlushBatch() {
    batching_ = false;
    std::vector<int> codes;
    codes.reserve(pending_.size());
    for (const auto& entry : pending_) {
        codes.push_back(entry.first);
    }
    // Each code's set leaves the map just before it is delivered, so a deletion
    // caused by a listener still takes its nodes out of the sets yet to come.
    for (int code : codes) {
        const auto it = pending_.find(code);
        if (it == pending_.end()) {
            continue;
        }
        const NodeList list(it->second.begin(), it->second.end());
        pending_.erase(it);
        DeliverChanges(code, list);
    }
}

// ---------------------------------------------------------------------------
// Selection

bool Node::Select(bool select) {
    if (select && !IsSelectable()) {
        return false;
    }
    const bool changed = select ? state_->AdvanceAndReport() : state_->ResetAndReport();
    if (changed) {
        Notify(StateChanged);
    }
    return changed;
}

void Node::SetState(State* state) {
    Select(false);
    Notify(StateReplacing);
    if (state == nullptr) {
        state = new State;
    }
    if (state != state_) {
        delete state_;
        state_ = state;
    }
    Notify(StateChanged);
}

void Node::DeselectAllExcept(const Node* keep) {
    BatchGuard batch(*this);
    const NodeList snapshot = children_;
    for (Node* child : snapshot) {
        if (!IsChild(child)) {
            continue;
        }
        if (child->AsGroup() != nullptr) {
            child->DeselectAllExcept(keep);
        } else if (child != keep) {
            child->Select(false);
        }
    }
}

// ---------------------------------------------------------------------------
// Type queries

Node* Node::AsGroup() { return this; }
const Node* Node::AsGroup() const { return this; }
Composite* Node::AsComposite() { return nullptr; }
const Composite* Node::AsComposite() const { return nullptr; }
Drawable* Node::AsDrawable() { return nullptr; }
const Drawable* Node::AsDrawable() const { return nullptr; }

// ---------------------------------------------------------------------------
// Position and transform

Point Node::GetPosition() const { return position_; }

void Node::SetPosition(const Point& position) { position_ = position; }

const AffineTransform& Node::GetTransform() const { return transform_; }

void Node::SetTransform(const AffineTransform& transform) {
    Notify(TransformChanging);
    transform_ = transform;
    Notify(TransformChanged);
    InvalidateGeometry();
}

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
    transform_.Translate(p);
    transform_.Rotate(radians);
    transform_.Translate(-p.x, -p.y);
    InvalidateGeometry();
    Notify(TransformChanged);
}

void Node::RotateAbout(double radians, const Point& centre) {
    SetPosition(centre);
    Rotate(radians);
}

void Node::InvalidateGeometry() {
    Set(FlagGlobalTransformStale | FlagToleranceStale, true);
    for (Node* child : children_) {
        child->InvalidateGeometry();
    }
}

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
        const AffineTransform parentGlobal = parent_->GetGlobalTransform();
        globalTransform_ = AffineTransform::Multiply(GetTransform(), parentGlobal);
    } else {
        globalTransform_ = GetTransform();
    }
    return globalTransform_;
}

double Node::GetHitTolerance() const {
    AffineTransform inverse = GetGlobalTransform();
    inverse.Invert();
    const Point v = inverse.MapDistance(Point(kHitDistance, 0.0));
    hitTolerance_ = std::sqrt(v.x * v.x + v.y * v.y) + style_.GetPenWidth() * 0.5;
    return hitTolerance_;
}

Point Node::ToGlobal(const Point& local) const { return GetGlobalTransform().MapPoint(local); }

Point Node::ToLocal(const Point& global) const {
    Point p = global;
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
    Rect box;
    for (const Node* child : children_) {
        AffineTransform t = child->GetTransform();
        if (transform != nullptr) {
            t = AffineTransform::Multiply(t, *transform);
        }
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

bool Node::HitTestFromParent(const Point& parent) const {
    return IsInteractive() && HitTest(ParentToLocal(parent));
}

bool Node::HitTestGlobal(const Point& global) const { return IsInteractive() && HitTest(ToLocal(global)); }

Node* Node::Pick(const Point& local, const NodePred* pred) {
    if (!IsInteractive()) {
        return nullptr;
    }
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
        return Point();
    }
    return handles_[static_cast<std::size_t>(index)];
}

int Node::GetHandleCount() const { return static_cast<int>(handles_.size()); }

int Node::HitTestHandle(const Point& local) const {
    if (!IsInteractive()) {
        return -1;
    }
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
        if (globalRect.Contains(global.MapPoint(GetHandle(i)))) {
            indices.push_back(i);
        }
    }
    return indices;
}

int Node::DragHandle(int /*index*/, const Point& /*vector*/) { return -1; }

std::vector<int> Node::DragHandles(const std::vector<int>& indices, const Point& vector) {
    Notify(HandlesDragging);
    std::vector<int> moved;
    moved.reserve(indices.size());
    {
        // The single moves are one change: they send nothing of their own.
        FlagGuard mute(*this, FlagMuted, true);
        for (int index : indices) {
            moved.push_back(DragHandle(index, vector));
        }
    }
    Notify(HandlesDragged);
    return moved;
}

// ---------------------------------------------------------------------------
// Drawing and visiting

void Node::Render(DrawingContext& context) {
    if (!IsShown()) {
        return;
    }
    context.Save();
    context.Concat(GetTransform());
    Draw(context);
    context.Restore();
}

void Node::Draw(DrawingContext& context) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->Render(context);
    }
}

void Node::RenderById(DrawingContext& context, int depth, const std::string& id) {
    if (depth == 0) {
        if (id_ == id) {
            Draw(context);
        }
        return;
    }
    if (depth < 0) {
        return;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (!child->IsShown()) {
            continue;
        }
        context.Save();
        context.Concat(child->GetTransform());
        child->RenderById(context, depth - 1, id);
        context.Restore();
    }
}

void Node::DrawHandles(DrawingContext& context, HandleDrawer drawer) {
    if (drawer == nullptr) {
        return;
    }
    for (const Point& handle : handles_) {
        drawer(context, handle, style_);
    }
}

void Node::Accept(Visitor& visitor) {
    if (IsSuppressed()) {
        return;
    }
    visitor.VisitNode(*this);
    if (visitor.ShouldVisitChildren(*this)) {
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (visitor.stop) {
                break;
            }
            children_[i]->Accept(visitor);
        }
        visitor.Leave();
    }
}

// ---------------------------------------------------------------------------
// Defaults and ids

Defaults* Node::GetDefaults() const { return defaults_ != nullptr ? defaults_ : &Defaults::Shared(); }

void Node::SetDefaults(Defaults* defaults) {
    if (defaults_ == defaults) {
        return;
    }
    defaults_ = defaults;
    if (id_.empty()) {
        id_ = GetDefaults()->NewId();
    }
    const NodeList snapshot = children_;
    for (Node* child : snapshot) {
        child->SetDefaults(defaults);
    }
}

}  // namespace annotation
