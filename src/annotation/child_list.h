#pragma once
// The ordered child list of an annotation node: a vector of node pointers
// that also gives up its first element in constant time.
//
// A tree is deleted from its first child on (each child's deletion notice is
// heard while the children after it are still listed), so a plain vector
// would move every remaining pointer at each step and a wide group would
// cost the square of its children. Here the first element only moves a start
// mark; the storage is compacted once the unused front outgrows the listed
// part, which keeps every step constant on average.
//
// Reading is that of a constant vector (iterators, indices, front and back);
// a ChildList converts to a NodeList (a copy) where a snapshot is needed.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "annotation/listener.h"

namespace annotation {

class ChildList {
public:
    using value_type = Node*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = Node* const&;
    using reference = const_reference;
    using const_iterator = std::vector<Node*>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = std::vector<Node*>::const_reverse_iterator;
    using reverse_iterator = const_reverse_iterator;

    const_iterator begin() const { return items_.begin() + static_cast<difference_type>(head_); }
    const_iterator end() const { return items_.end(); }
    const_reverse_iterator rbegin() const { return items_.rbegin(); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_type size() const { return items_.size() - head_; }
    bool empty() const { return head_ == items_.size(); }
    Node* operator[](size_type index) const { return items_[head_ + index]; }
    Node* front() const { return items_[head_]; }
    Node* back() const { return items_.back(); }

    // A copy of the listed pointers, in order.
    operator NodeList() const { return NodeList(begin(), end()); }

    void push_back(Node* node) { items_.push_back(node); }
    // Inserts before the element at `position`; answers the new element.
    const_iterator insert(const_iterator position, Node* node) {
        if (position == begin() && head_ > 0) {
            items_[--head_] = node;
            return begin();
        }
        return items_.insert(position, node);
    }
    // Removes the element at `position`; answers the element after it.
    const_iterator erase(const_iterator position) {
        if (position != begin()) {
            return items_.erase(position);
        }
        items_[head_++] = nullptr;
        if (head_ == items_.size()) {
            clear();
        } else if (head_ > items_.size() - head_) {
            items_.erase(items_.begin(), items_.begin() + static_cast<difference_type>(head_));
            head_ = 0;
        }
        return begin();
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    std::vector<Node*> items_;
    // The number of unused places before the first listed element.
    size_type head_ = 0;
};

inline bool operator==(const ChildList& list, const NodeList& other) {
    return list.size() == other.size() && std::equal(list.begin(), list.end(), other.begin());
}

}  // namespace annotation
