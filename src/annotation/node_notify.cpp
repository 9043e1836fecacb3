// Listeners and change delivery: filtering, forwarding up the parent chain,
// and the batches that keep changes for one flush.

#include "annotation/node.h"

#include <iterator>

namespace annotation {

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

}  // namespace annotation
