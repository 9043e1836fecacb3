// The node itself: construction and copying, identity and attributes, style,
// selection, drawing and defaults. The tree, change delivery and geometry live
// in node_tree.cpp, node_notify.cpp and node_geometry.cpp.

#include "annotation/node.h"

#include <algorithm>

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
    // previous_ records whether every bit of the mask was set, so a partly set mask comes back
    // fully cleared: with mask 0x3 and only 0x1 set, previous_ is false and the destructor clears
    // both bits.
    node_.Set(mask_, on);
}

Node::FlagGuard::~FlagGuard() {
    // Writes only when the bits differ from the recorded value, so a scope that left them as they
    // were changes nothing.
    if (node_.Has(mask_) != previous_) {
        node_.Set(mask_, previous_);
    }
}

// ---------------------------------------------------------------------------
// Construction, copying, destruction

Node::Node(const std::string& id, Defaults* defaults)
    : BitFlags(kInitialFlags), defaults_(defaults), id_(id), state_(new State) {}

// parent_, listeners_, batching_, pending_ and deleting_ are not copied, so the copy starts
// unlinked and silent. A null state in the source gives the copy a fresh base State.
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
    // The copied global transform and tolerance were computed under the source's parent, and the
    // copy has none, so both are marked stale.
    InvalidateGeometry();
    // In a constructor only the node's own attachment can run: the clones join
    // the copy as plain children, each keeping the flags it was cloned with.
    const NodeList sources = other.children_;
    // Iterates a copy of the source's list. A null clone or a refused attachment is deleted here,
    // so nothing leaks.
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

// Self-assignment would append clones of the node's own children to itself, hence the early
// return.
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
    // Children already present are kept; the clones are appended after them.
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
    // The clone keeps other's old values, because other is overwritten by this node's values
    // before this node takes its turn; without a clone neither node changes.
    Node* clone = other.Clone();
    if (clone == nullptr) {
        return;
    }
    // Other is notified and rewritten before this node, each inside its own ContentChanging /
    // ContentChanged pair.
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

// An absent key and a key stored with an empty value both answer "".
std::string Node::GetAttribute(const std::string& key) const {
    const auto it = attributes_.find(key);
    return it == attributes_.end() ? std::string() : it->second;
}

// A new key notifies even when its value is empty; no ContentChanging precedes the change.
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
// Style

void Node::SetStyle(const Style& style) {
    // StyleChanging goes out even when nothing differs. The pen-width test comes first because the
    // hit tolerance includes half the pen width; it compares before clamping, so 25 against a
    // stored 20 still invalidates.
    Notify(StyleChanging);
    if (style.GetPenWidth() != style_.GetPenWidth()) {
        InvalidateTolerance();
    }
    // Passing GetStyle() back makes the source the member itself; the copy is skipped then.
    if (&style != &style_) {
        style_.pen = style.pen;
        style_.brush = style.brush;
        style_.font = style.font;
    }
    // Only the upper bound is enforced here: 25 becomes 20, while 0 is kept.
    if (style_.GetPenWidth() > kMaxPenWidth) {
        style_.SetPenWidth(kMaxPenWidth);
    }
    Notify(StyleChanged);
}

void Node::SetPenWidth(int width) {
    // Compared after clamping, so 30 on a node already at 20 returns without notifications; 0
    // becomes 1.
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
    // Two invalid colours count as equal whatever their channels hold; a valid and an invalid
    // colour never do.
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
// Selection

bool Node::Select(bool select) {
    // Only selecting is refused for an unselectable node; deselecting is always attempted. The
    // state object decides whether anything changed.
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
    // The deselection and its StateChanged happen with the old state, before it is replaced.
    Select(false);
    Notify(StateReplacing);
    if (state == nullptr) {
        state = new State;
    }
    // Passing the current state keeps it instead of deleting the object about to be stored.
    if (state != state_) {
        delete state_;
        state_ = state;
    }
    Notify(StateChanged);
}

void Node::DeselectAllExcept(const Node* keep) {
    // The batch gathers the changes forwarded from below and delivers them as lists when the guard
    // ends. The copy and the IsChild test keep the loop valid if a listener unlinks a child during
    // a Select.
    BatchGuard batch(*this);
    const NodeList snapshot = children_;
    for (Node* child : snapshot) {
        if (!IsChild(child)) {
            continue;
        }
        // A child whose AsGroup is non-null is descended into and never deselected itself, even
        // when it is keep; the base Node answers itself.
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
// Drawing and visiting

void Node::Render(DrawingContext& context) {
    if (!IsShown()) {
        return;
    }
    // Save / Restore confine the concatenated transform to this node, so siblings draw under the
    // parent's transform only.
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

// Each level concatenates the child's transform before descending. At depth 0 the match is drawn
// with Draw, its own transform having been applied by the caller; depth 2 reaches grandchildren,
// and a negative depth draws nothing.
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
    // A suppressed node hides its whole subtree from the visitor.
    if (IsSuppressed()) {
        return;
    }
    visitor.VisitNode(*this);
    // Leave is called only when the children were entered, even if stop cut the loop short.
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
    // An unchanged record returns before the children, so a subtree that already holds the record
    // is not walked. A generated id comes from the new record, or the shared one when it is null.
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
