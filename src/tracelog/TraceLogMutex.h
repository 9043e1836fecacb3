#pragma once
// The re-entrant critical section of the trace manager and of each outputter.

#include <mutex>

namespace TraceLog {

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Enter and leave; the same thread may enter again. Both answer true.
    bool Lock() {
        m_section.lock();
        return true;
    }
    bool Unlock() {
        m_section.unlock();
        return true;
    }

private:
    std::recursive_mutex m_section;
};

}  // namespace TraceLog
