#pragma once
// The annotation node: base of everything an annotation tree holds.
//
// A plain node is a group. The canvas, the composite and the drawable derive
// from it, and every shape derives from the drawable. A node owns its children
// and its interaction state; it does not own its parent, its defaults record or
// its listeners.
//
// Every change is announced with a change code (Node::Change) to the node's own
// listeners and then up the parent chain (see Notify / DeliverChange /
// ForwardChange). Most operations send a "before" code, change the node, and
// send the "after" code.
//
// Drawing order is child-list order (first child lowest); searches, hit tests
// and picking go from the last child to the first so the topmost node is found
// first.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "annotation/child_list.h"
#include "annotation/geometry.h"
#include "annotation/listener.h"
#include "annotation/state.h"
#include "annotation/style.h"

namespace annotation {

class Composite;
class Defaults;
class Drawable;
class DrawingContext;
class Node;
class Visitor;

// Draws one handle point (in the node's space) with the node's style.
using HandleDrawer = void (*)(DrawingContext& context, const Point& point, const Style& style);

// The flag word of a node.
class BitFlags {
public:
    explicit BitFlags(std::int32_t flags = 0) : flags_(flags) {}

    // All bits of the mask are set.
    bool Has(std::int32_t mask) const { return (flags_ & mask) == mask; }
    // Sets (on) or clears all bits of the mask.
    void Set(std::int32_t mask, bool on) {
        if (on) {
            flags_ |= mask;
        } else {
            flags_ &= ~mask;
        }
    }
    std::int32_t GetFlags() const { return flags_; }
    void SetFlags(std::int32_t flags) { flags_ = flags; }

protected:
    std::int32_t flags_;
};

// A test of a node, for searches, conditional deletion and suppression, and
// picking.
class NodePred {
public:
    virtual ~NodePred() = default;
    virtual bool Matches(const Node& node) const = 0;
    bool operator()(const Node& node) const { return Matches(node); }
};

// Matches a node whose id equals the text (whole text, byte by byte).
class NodeIdIs : public NodePred {
public:
    explicit NodeIdIs(std::string id) : id_(std::move(id)) {}
    bool Matches(const Node& node) const override;

private:
    std::string id_;
};

// Matches a node whose label equals the text (whole text, byte by byte).
class NodeLabelIs : public NodePred {
public:
    explicit NodeLabelIs(std::string label) : label_(std::move(label)) {}
    bool Matches(const Node& node) const override;

private:
    std::string label_;
};

class Node : public BitFlags {
public:
    // Change codes. Pairs are sent before and after a change; the codes from
    // ChildAdded up are single.
    enum Change : int {
        TransformChanging = 0x1,
        TransformChanged = 0x2,
        VisibilityChanging = 0x4,
        VisibilityChanged = 0x8,
        StateReplacing = 0x10,
        StateChanged = 0x20,  // also: selection changed
        StyleChanging = 0x40,
        StyleChanged = 0x80,
        HandlesDragging = 0x100,
        HandlesDragged = 0x200,
        OrderChanging = 0x400,
        OrderChanged = 0x800,
        ContentChanging = 0x4000,
        ContentChanged = 0x8000,
        ChildAdded = 0x10000,
        SuppressionChanged = 0x20000,
        Unlinked = 0x40000,  // unlinked from the parent (also the list code of RemoveChildren)
        Deleting = 0x80000,  // about to be deleted; passes every filter and every batch
        ShapeChanged = 0x100000,
    };

    // Bits of the flag word.
    enum Flag : std::int32_t {
        FlagVisible = 0x1,
        FlagAtomic = 0x2,
        FlagSelectable = 0x4,
        FlagGeneral1 = 0x8,
        FlagGeneral2 = 0x10,
        FlagGeneral3 = 0x20,
        FlagPolyline = 0x40,
        FlagMuted = 0x80,
        FlagGlobalTransformStale = 0x200,
        FlagToleranceStale = 0x400,
        FlagCentreMarker = 0x1000,
        FlagText = 0x2000,
        FlagAngle = 0x4000,
        FlagHandlesEnabled = 0x8000,
    };
    // A new node's flag word (0x63D).
    static constexpr std::int32_t kInitialFlags = FlagVisible | FlagSelectable | FlagGeneral1 | FlagGeneral2 |
                                                  FlagGeneral3 | FlagGlobalTransformStale | FlagToleranceStale;
    // The codes a registration mask must touch to enter a listener (bits 0 to 20).
    static constexpr int kKnownChangeBits = 0x1FFFFF;
    // The codes a suppressed node lets through (0xE0000).
    static constexpr int kStructuralChanges = SuppressionChanged | Unlinked | Deleting;
    // The hit distance in global units.
    static constexpr double kHitDistance = 3.0;
    // Pen widths that SetStyle and SetPenWidth keep.
    static constexpr int kMaxPenWidth = 20;

    // Called once per custom attribute, in key order.
    class AttributeHandler {
    public:
        virtual ~AttributeHandler() = default;
        virtual void OnAttribute(const std::string& key, const std::string& value) = 0;
    };

    // Begins a batch on the node when made and flushes it when it ends. Batches
    // do not nest: an inner guard on the same node ends the batch at its end.
    class BatchGuard {
    public:
        explicit BatchGuard(Node& node) : node_(node) { node_.BeginBatch(); }
        ~BatchGuard() { node_.FlushBatch(); }
        BatchGuard(const BatchGuard&) = delete;
        BatchGuard& operator=(const BatchGuard&) = delete;

    private:
        Node& node_;
    };

    // Sets or clears the bits of a mask for a scope and puts them back to their
    // former value (all set, or not) when it ends.
    class FlagGuard {
    public:
        FlagGuard(Node& node, std::int32_t mask, bool on);
        ~FlagGuard();
        FlagGuard(const FlagGuard&) = delete;
        FlagGuard& operator=(const FlagGuard&) = delete;

    private:
        Node& node_;
        std::int32_t mask_;
        bool previous_;
    };

    explicit Node(const std::string& id = std::string(), Defaults* defaults = nullptr);
    // Copies the node's values (the copy keeps the id), clones the state and
    // attaches a clone of each child. Parent, listeners and batch start empty.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;

    // ---- virtual operations, in slot order -------------------------------

    // Deletes the children, unregisters the listeners, deletes the state. Does
    // not unlink the node from its parent: use Delete for a linked node.
    virtual ~Node();
    // A copy of the node and its subtree (null for a canvas).
    virtual Node* Clone() const;
    // Copies values and appends clones of the source's children (existing
    // children stay); not id, defaults, state or listeners; no notification.
    virtual void Assign(const Node& source);
    // The visitor's VisitNode, then the children in list order (see Visitor).
    virtual void Accept(Visitor& visitor);
    // Visible and not suppressed.
    virtual bool IsInteractive() const;
    // Rubber-band collection of atomic nodes whose global box lies in the rectangle.
    virtual void CollectInRect(NodeList& list, const Rect& globalRect);
    // The first handle within the hit tolerance of the local point, or -1.
    virtual int HitTestHandle(const Point& local) const;
    // Indices of the handles whose global points lie inside the rectangle.
    virtual std::vector<int> GetHandlesInRect(const Rect& globalRect) const;
    // A local point hits the node (a group: any child, last to first).
    virtual bool HitTest(const Point& local) const;
    // The box of the content mapped by the transform (not the node's own one).
    virtual Rect GetBoundingBox(const AffineTransform* transform = nullptr) const;
    // The box of what is drawn, mapped likewise.
    virtual Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const;
    virtual Point GetPosition() const;
    virtual void SetPosition(const Point& position);
    // A translation applied before the transform.
    virtual void Translate(const Point& vector);
    // A scaling about the local origin applied before the transform.
    virtual void Scale(double sx, double sy);
    // HandlesDragging; DragHandle for each index while muted; HandlesDragged. The answers in order.
    virtual std::vector<int> DragHandles(const std::vector<int>& indices, const Point& vector);
    // Moves one handle and answers its index afterwards; a plain node has none: -1.
    virtual int DragHandle(int index, const Point& vector);
    // The position becomes the centre, then Rotate.
    virtual void RotateAbout(double radians, const Point& centre);
    // A rotation about the position applied before the transform.
    virtual void Rotate(double radians);
    // Visible and not suppressed.
    virtual bool IsShown() const;
    // When shown: save, concatenate the transform, Draw, restore.
    virtual void Render(DrawingContext& context);
    // The label as toolkit text.
    virtual wxString GetDescription() const;
    virtual const AffineTransform& GetTransform() const;
    // TransformChanging, replace, TransformChanged, then cached geometry invalidated.
    virtual void SetTransform(const AffineTransform& transform);
    // Deselect, StateReplacing, replace (null gives a base State), StateChanged. Takes ownership.
    virtual void SetState(State* state);
    // StyleChanging, copy pen/brush/font (pen width at most 20), StyleChanged.
    virtual void SetStyle(const Style& style);
    // The handle point, or (0, 0) for an index that is not below the count.
    virtual Point GetHandle(int index) const;
    virtual int GetHandleCount() const;
    // Attaches at the end: false for null, an existing child, this node or an
    // ancestor of it. Unlinks from the old parent first, sets the defaults,
    // forwards ChildAdded with the child as the changed node.
    [[nodiscard]] virtual bool AddChild(Node* child);
    // As AddChild, before the child at the index (the child count appends);
    // false for an index above the child count.
    [[nodiscard]] virtual bool InsertChild(Node* child, std::size_t index);
    // Sends a change unless the node's filter blocks it (IsBlocked).
    virtual void Notify(int code);
    // Selecting advances the state, deselecting resets it; StateChanged when it changed.
    virtual bool Select(bool select);
    virtual Node* AsGroup();
    virtual const Node* AsGroup() const;
    virtual Composite* AsComposite();
    virtual const Composite* AsComposite() const;
    virtual Drawable* AsDrawable();
    virtual const Drawable* AsDrawable() const;
    // "Node" (the landmark answers "Landmark").
    virtual std::string GetTypeName() const;
    // Draws the nodes `depth` levels below that bear the id, under their
    // ancestors' transforms.
    virtual void RenderById(DrawingContext& context, int depth, const std::string& id);
    // A group draws its children (Render of each, in list order).
    virtual void Draw(DrawingContext& context);
    // The drawer for each handle point in order; nothing for a null drawer.
    virtual void DrawHandles(DrawingContext& context, HandleDrawer drawer);

    // ---- identity ---------------------------------------------------------

    const std::string& GetId() const { return id_; }
    void SetId(const std::string& id) { id_ = id; }
    const std::string& GetLabel() const { return label_; }
    // ContentChanging, replace, ContentChanged; nothing when unchanged.
    void SetLabel(const std::string& label);
    // The graphic's type as the annotation document names it ("line", "text"...).
    const std::string& GetTypeWord() const { return typeWord_; }
    void SetTypeWord(const std::string& typeWord) { typeWord_ = typeWord; }

    // Clones the other node; when there is a clone, the other node takes this
    // node's values and this node the clone's, each between ContentChanging and ContentChanged.
    void Exchange(Node& other);

    // ---- custom attributes (ordered by key) -------------------------------

    // The value, or "" when the key is absent.
    std::string GetAttribute(const std::string& key) const;
    // Inserts or replaces; ContentChanged unless the value was already there.
    void SetAttribute(const std::string& key, const std::string& value);
    void ForEachAttribute(AttributeHandler& handler) const;
    const std::map<std::string, std::string>& GetAttributes() const { return attributes_; }

    // ---- the child list ---------------------------------------------------

    // Unlinks a child (it sends Unlinked); the child is not deleted.
    [[nodiscard]] bool RemoveChild(Node* child);
    // The parent's RemoveChild of this node; nothing without a parent.
    void Detach();
    // Unlinks all children with one list notification (Unlinked), also of an
    // empty list; deletes none.
    void RemoveChildren();
    // The child sends Deleting, is unlinked and deleted.
    [[nodiscard]] bool DeleteChild(Node* child);
    // Destroys this node: its children first, then itself through its parent's
    // DeleteChild (or directly when it has no parent). Do not use the node after.
    void Delete();
    // Deletes the children depth first, each notifying Deleting.
    void DeleteChildren();
    // Deletes the matching nodes below this node (not searching inside them);
    // true when anything was deleted.
    bool DeleteIf(const NodePred& pred);

    Node* GetParent() const { return parent_; }
    const ChildList& GetChildren() const { return children_; }
    // Null when the index is not below the child count.
    Node* GetChild(std::size_t index) const;
    std::size_t GetChildCount() const { return children_.size(); }
    bool HasChildren() const { return !children_.empty(); }
    bool IsChild(const Node* node) const;
    // The node is this node or lies below it.
    bool Contains(const Node* node) const;
    // This node is the node itself or one of its ancestors.
    bool IsAncestorOf(const Node* node) const;
    // This node is the node's parent.
    bool IsParentOf(const Node* node) const;
    // The node is one of this node's ancestors (this node excluded).
    bool IsDescendantOf(const Node* node) const;

    // ---- search -----------------------------------------------------------

    // The first direct child (in list order) with the id / label; null when none.
    Node* FindById(const std::string& id) const;
    Node* FindByLabel(const std::string& label) const;
    Node* FindChildIf(const NodePred& pred) const;
    // This node when it matches, else each child's FindIf from the last to the first.
    Node* FindIf(const NodePred& pred);
    Node* FindInTreeById(const std::string& id);
    Node* FindInTreeByLabel(const std::string& label);
    bool AnyMatch(const NodePred& pred) const;
    // Matching nodes, not searched below a match; children last to first.
    NodeList CollectIf(const NodePred& pred);

    // ---- reordering among the siblings (OrderChanging / OrderChanged from the moved node) --

    void SendToBack();
    void BringToFront();
    // One step towards the front, over suppressed siblings.
    void SendBackward();
    // One step towards the end, over suppressed siblings.
    void BringForward();

    // ---- visibility and suppression ----------------------------------------

    bool IsVisible() const { return Has(FlagVisible); }
    // When notify: VisibilityChanging before and VisibilityChanged after; nothing when unchanged.
    void SetVisible(bool visible, bool notify = true);
    // The node and all its ancestors are visible.
    bool IsVisibleInTree() const;
    bool IsSuppressed() const { return suppression_ > 0; }
    int GetSuppressionCount() const { return suppression_; }
    // Counts up (on) or down; when the suppressed state changes, the node is
    // deselected first and sends SuppressionChanged after.
    void Suppress(bool on);
    // Within one batch on this node: suppresses each matching child, searches
    // the others' children.
    void SuppressIf(const NodePred& pred);

    // ---- style --------------------------------------------------------------

    const Style& GetStyle() const { return style_; }
    // Clamped to 1..20; StyleChanging, width, StyleChanged unless unchanged.
    void SetPenWidth(int width);
    // StyleChanging, colour, StyleChanged unless red, green, blue, alpha and validity are unchanged.
    void SetPenColour(const wxColour& colour);

    // ---- flags ---------------------------------------------------------------
    // Each setter answers the previous value.

    bool IsAtomic() const { return Has(FlagAtomic); }
    bool SetAtomic(bool on) { return SwapFlag(FlagAtomic, on); }
    bool IsSelectable() const { return Has(FlagSelectable); }
    bool SetSelectable(bool on) { return SwapFlag(FlagSelectable, on); }
    bool IsGeneral1() const { return Has(FlagGeneral1); }
    bool SetGeneral1(bool on) { return SwapFlag(FlagGeneral1, on); }
    bool IsGeneral2() const { return Has(FlagGeneral2); }
    bool SetGeneral2(bool on) { return SwapFlag(FlagGeneral2, on); }
    bool IsGeneral3() const { return Has(FlagGeneral3); }
    bool SetGeneral3(bool on) { return SwapFlag(FlagGeneral3, on); }
    bool IsMuted() const { return Has(FlagMuted); }
    // Sets or clears FlagMuted; answers the previous value.
    bool MuteNotifications(bool mute) { return SwapFlag(FlagMuted, mute); }

    // ---- listeners and change delivery --------------------------------------

    // Enters the listener with the whole mask when the mask touches a known
    // code (bits 0 to 20); a mask without one registers nothing at all.
    void AddListener(int mask, Listener* listener);
    void RemoveListener(Listener* listener);
    void RemoveAllListeners();
    // AddListener with each entry of the source.
    void CopyListeners(const Node& source);
    // The listeners whose mask holds every bit of the code.
    std::set<Listener*> GetListeners(int code) const;
    bool HasListeners() const { return !listeners_.empty(); }
    bool HasListenerFor(int code) const;
    bool HasListener(Listener* listener, int code) const;

    // Muted (except Deleting), or suppressed with a bit outside kStructuralChanges.
    bool IsBlocked(int code) const;
    // The node's listeners hear the change, then the parent's ForwardChange.
    void DeliverChange(int code, Node* changed);
    void DeliverChanges(int code, const NodeList& changed);
    // At an ancestor: filtered, then delivered or kept for the batch's flush.
    void ForwardChange(int code, Node* changed);
    void ForwardChanges(int code, const NodeList& changed);

    // While batching, the changes forwarded from below are kept for the flush.
    // A node that leaves the group (unlinked, moved elsewhere or deleted) takes
    // its subtree's kept changes with it.
    void BeginBatch() { batching_ = true; }
    bool IsBatching() const { return batching_; }
    // Ends the batch and delivers the kept changes as lists, by ascending code.
    void FlushBatch();

    // ---- selection (interaction states) --------------------------------------

    State* GetState() const { return state_; }
    // Within one batch on this node: deselects every child except `keep`;
    // plain groups pass the request on.
    void DeselectAllExcept(const Node* keep);

    // ---- geometry ------------------------------------------------------------

    // Sets the global-transform and tolerance stale bits here and below.
    void InvalidateGeometry();
    // Sets the tolerance stale bit here and below.
    void InvalidateTolerance();
    // The transform followed by the parent's global transform, computed at each call.
    const AffineTransform& GetGlobalTransform() const;
    // The length of (3, 0) mapped by the inverse global transform's linear part
    // plus half the pen width.
    double GetHitTolerance() const;

    Point ToGlobal(const Point& local) const;
    Point ToLocal(const Point& global) const;
    Point LocalToParent(const Point& local) const;
    Point ParentToLocal(const Point& parent) const;
    Point ToGlobalDistance(const Point& local) const;
    Point ToLocalDistance(const Point& global) const;
    Point LocalToParentDistance(const Point& local) const;
    Point ParentToLocalDistance(const Point& parent) const;
    double ToGlobalLength(double local) const;
    double ToLocalLength(double global) const;
    double LocalToParentLength(double local) const;
    double ParentToLocalLength(double parent) const;

    Rect GetParentBoundingBox() const;
    Rect GetGlobalBoundingBox() const;
    Rect GetParentDrawnBoundingBox() const;
    Rect GetGlobalDrawnBoundingBox() const;

    bool HitTestFromParent(const Point& parent) const;
    bool HitTestGlobal(const Point& global) const;
    // The topmost atomic node under the point that the predicate accepts.
    Node* Pick(const Point& local, const NodePred* pred = nullptr);
    Node* PickFromParent(const Point& parent, const NodePred* pred = nullptr);
    Node* PickGlobal(const Point& global, const NodePred* pred = nullptr);
    // Every atomic node under the point that the predicate accepts, topmost first.
    void CollectAt(NodeList& list, const Point& local, const NodePred* pred = nullptr);
    void CollectAtFromParent(NodeList& list, const Point& parent, const NodePred* pred = nullptr);
    void CollectAtGlobal(NodeList& list, const Point& global, const NodePred* pred = nullptr);

    int HitTestHandleFromParent(const Point& parent) const;
    int HitTestHandleGlobal(const Point& global) const;

    // The node's own handle points (its space); shapes keep them current.
    const std::vector<Point>& GetHandlePoints() const { return handles_; }

    // ---- defaults and ids ----------------------------------------------------

    // The node's record, or the process-wide shared one.
    Defaults* GetDefaults() const;
    // Sets the record (nothing when it is already the node's): an empty id is
    // generated, then the children get the same record.
    void SetDefaults(Defaults* defaults);

protected:
    bool SwapFlag(std::int32_t mask, bool on) {
        const bool previous = Has(mask);
        Set(mask, on);
        return previous;
    }
    // Takes the child out of the list and clears its parent link. The kept
    // changes of its subtree leave the batches above it (see DropKeptChanges).
    void Unlink(Node* child, const Node* destination = nullptr);
    // RemoveChild of a node that goes on to `destination` (null: nowhere).
    [[nodiscard]] bool RemoveChildTowards(Node* child, const Node* destination);
    // The attachment shared by AddChild and InsertChild (neither calls the
    // other's override).
    [[nodiscard]] bool Attach(Node* child, std::size_t index);
    // The nodes of the listed subtrees leave this node: this node and each
    // ancestor that does not hold `destination` (null: every ancestor) forget
    // the changes they keep for a flush from those nodes, which they neither
    // own nor hear about any more once the nodes are gone.
    void DropKeptChanges(const NodeList& leaving, const Node* destination);
    // Takes the given nodes out of this node's pending sets.
    void ForgetPending(const std::set<Node*>& nodes);
    // The deletion of a child marked as being deleted: its notice, then it is
    // unlinked and deleted (unless a listener moved it elsewhere).
    void EndChild(Node* child);

    Defaults* defaults_ = nullptr;
    std::string id_;
    std::string label_;
    std::string typeWord_;
    Node* parent_ = nullptr;
    ChildList children_;
    Point position_;
    // The canvas recomputes its transform on each read and keeps it here.
    mutable AffineTransform transform_;
    mutable AffineTransform globalTransform_;
    mutable double hitTolerance_ = kHitDistance;
    int suppression_ = 0;
    State* state_ = nullptr;
    Style style_;
    std::vector<Point> handles_;
    std::map<Listener*, int> listeners_;
    bool batching_ = false;
    std::map<int, std::set<Node*>> pending_;
    std::map<std::string, std::string> attributes_;
    // Set while the node's deletion is under way (Delete, DeleteChild): a
    // request to delete it again from inside that deletion does nothing.
    bool deleting_ = false;
};

// The lowest node that is or contains every node of the list: null for an
// empty list or nodes of different trees, the node itself for one node.
Node* CommonAncestor(const NodeList& nodes);

}  // namespace annotation
