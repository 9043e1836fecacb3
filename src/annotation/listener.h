#pragma once
// Observers of annotation nodes.
//
// A listener registers at a node with a mask of change codes (Node::Change) and
// hears the changes of that node and of every node below it. Node and listener
// each keep their side of the registration and both destructors undo it, so
// neither ever holds a pointer to a destroyed partner.

#include <set>
#include <vector>

namespace annotation {

class Node;
using NodeList = std::vector<Node*>;

class Listener {
public:
    Listener() = default;
    // A copy starts without registrations: nodes only know the listeners that
    // registered with them.
    Listener(const Listener&) {}
    Listener& operator=(const Listener&) { return *this; }

    // Unregisters from every node at which the listener is registered.
    virtual ~Listener();

    // A list notification (a flushed batch, or all children unlinked at once).
    // By default OnNodeChanged for each node in order.
    virtual void OnNodesChanged(int code, const NodeList& nodes);
    // One change of `changed`, the node at which it happened (not necessarily
    // the node at which this listener is registered).
    virtual void OnNodeChanged(int code, Node* changed) = 0;

    // Bookkeeping of the nodes this listener is entered at; only the node's
    // registration operations call these.
    void AddNode(Node* node);
    void RemoveNode(Node* node);
    const std::set<Node*>& GetNodes() const { return nodes_; }

private:
    std::set<Node*> nodes_;
};

}  // namespace annotation
