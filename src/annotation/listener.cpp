#include "annotation/listener.h"

#include "annotation/node.h"

namespace annotation {

Listener::~Listener() {
    // RemoveListener makes this listener forget the node, so the set shrinks at
    // every step; the erase below only guards against a node that no longer
    // had this listener entered.
    while (!nodes_.empty()) {
        Node* node = *nodes_.begin();
        node->RemoveListener(this);
        nodes_.erase(node);
    }
}

void Listener::OnNodesChanged(int code, const NodeList& nodes) {
    for (Node* node : nodes) {
        OnNodeChanged(code, node);
    }
}

void Listener::AddNode(Node* node) { nodes_.insert(node); }

void Listener::RemoveNode(Node* node) { nodes_.erase(node); }

}  // namespace annotation
