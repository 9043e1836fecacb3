// Handle tables of the entry points: 32-bit handles (0 = none) to shared
// objects, under a mutex of their own. A call finds its object, leaves the
// table's lock and then works under the object's own lock, so calls on
// different handles run side by side; an object destroyed during a call on
// it lives until that call ends.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace wessomar {

template <class T>
class HandleTable {
public:
    // Handles are taken from first..last, round and round (tables of
    // different kinds use different ranges, so that a handle of one kind is
    // unknown to the other).
    HandleTable(int first, int last) : first_(first), last_(last), next_(first) {}

    int Add(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        for (;;) {
            const int handle = next_;
            next_ = next_ >= last_ ? first_ : next_ + 1;
            if (handle != 0 && objects_.find(handle) == objects_.end()) {
                objects_.emplace(handle, std::move(object));
                return handle;
            }
        }
    }

    std::shared_ptr<T> Find(int handle) {
        if (handle == 0) return nullptr;
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> Remove(int handle) {
        if (handle == 0) return nullptr;
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        if (it == objects_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<T>> objects_;
    int first_;
    int last_;
    int next_;
};

}  // namespace wessomar
