#pragma once
// A group that behaves as one annotation: it is picked, selected, styled and
// dragged as a whole. Its children are muted while they belong to it (the
// composite speaks for them), its handles are its children's handles numbered
// on (the first child's from 0, the second's after them, ...), and its position
// stays at the centre of its content's box.

#include <vector>

#include "annotation/node.h"

namespace annotation {

class Composite : public Node {
public:
    // An empty id, no defaults record, the atomic flag set.
    Composite();
    Composite(const Composite& other) = default;

    Node* Clone() const override;
    // Only from another composite.
    void Assign(const Node& source) override;
    // VisitComposite, then every child (the stop flag is not consulted).
    void Accept(Visitor& visitor) override;
    // Attaches at the end, then deselects and mutes the child, takes over its
    // listeners, takes a clone of its state when the state classes differ, and
    // moves the position to the centre of the content's box.
    [[nodiscard]] bool AddChild(Node* child) override;
    // Always false: a composite's children are appended.
    [[nodiscard]] bool InsertChild(Node* child, std::size_t index) override;
    Node* AsGroup() override { return nullptr; }
    const Node* AsGroup() const override { return nullptr; }
    Composite* AsComposite() override { return this; }
    const Composite* AsComposite() const override { return this; }
    // Every child is (de)selected; when any of them changed, the composite's own
    // state follows and it sends StateChanged (0x20).
    bool Select(bool select) override;
    // The composite's state, and a clone of it for each child.
    void SetState(State* state) override;
    // The composite's style, and the same for each child.
    void SetStyle(const Style& style) override;
    int GetHandleCount() const override;
    Point GetHandle(int index) const override;
    int HitTestHandle(const Point& local) const override;
    std::vector<int> GetHandlesInRect(const Rect& globalRect) const override;
    // Between ContentChanging (0x4000) and ContentChanged (0x8000): the covering
    // child's handle moves (the vector converted into its space) and the
    // position follows the content's centre.
    // An index no child covers comes back unchanged and nothing happens.
    int DragHandle(int index, const Point& vector) override;
    // Collected as a whole when its global box lies inside; the children are
    // never searched.
    void CollectInRect(NodeList& list, const Rect& globalRect) override;

    // AddChild of each node in order; true.
    bool AddChildren(const NodeList& nodes);
    // Hands the children to the composite's parent, keeping their place on
    // screen (their transforms absorb the composite's), deselected and unmuted,
    // appended in their order. The composite stays in its parent, empty. Nothing
    // happens without a parent.
    void Ungroup();

private:
    // The child whose handles cover the index, and the number of handles of the
    // children before it; null when none covers it.
    Node* ChildForHandle(int index, int* before) const;
};

}  // namespace annotation
