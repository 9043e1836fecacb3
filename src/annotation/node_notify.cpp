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

namespace {

// The nodes of the subtrees, compared by address only.
std::set<Node*> SubtreesOf(const NodeList& roots) {
    std::set<Node*> nodes;
    NodeList stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (node != nullptr && nodes.insert(node).second) {
            const ChildList& children = node->GetChildren();
            stack.insert(stack.end(), children.begin(), children.end());
        }
    }
    return nodes;
}

}  // namespace

void Node::ForgetPending(const std::set<Node*>& nodes) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        for (Node* node : nodes) {
            it->second.erase(node);
        }
        it = it->second.empty() ? pending_.erase(it) : std::next(it);
    }
}

void Node::DropKeptChanges(const NodeList& leaving, const Node* destination) {
    // A batch keeps bare pointers to the nodes below it until its flush. A node
    // that leaves is no longer this group's to announce, and its new owner may
    // destroy it before the flush; so every group that it leaves forgets it and
    // its subtree. Groups that hold the destination keep the node below them
    // and keep its changes; their ancestors hold it too, so the walk stops there.
    std::set<Node*> nodes;
    bool gathered = false;
    for (Node* group = this; group != nullptr; group = group->parent_) {
        if (destination != nullptr && group->Contains(destination)) {
            break;
        }
        if (group->pending_.empty()) {
            continue;
        }
        if (!gathered) {
            nodes = SubtreesOf(leaving);
            gathered = true;
        }
        group->ForgetPending(nodes);
    }
}

void Node::ForwardChange(int code, Node* changed) {
    if (IsBlocked(code)) {
        return;
    }
    if (code == Deleting && !pending_.empty()) {
        // A node about to be deleted must not be delivered later by a flush.
        ForgetPending(SubtreesOf(NodeList{changed}));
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
    if (code == Deleting && !pending_.empty()) {
        ForgetPending(SubtreesOf(changed));
    }
    if (!batching_ || code == Deleting) {
        DeliverChanges(code, changed);
    } else if (!changed.empty()) {
        // An empty list leaves nothing to deliver at the flush.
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
