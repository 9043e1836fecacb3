#include "tracelog/TraceLogManager.h"

#include <algorithm>
#include <atomic>

#include "tracelog/TraceLogLevels.h"

namespace TraceLog {

namespace {

// Trivially destructible, so traces written by other exit-time destructors
// after the manager has gone still find the flag and the filter intact.
std::atomic<bool> g_instanceDestroyed{false};
std::atomic<Manager*> g_instance{nullptr};

// Read without a lock by every trace; atomics keep that free of data races.
// Every level enabled from the start of the process.
std::atomic<int> g_filter[kIdCount] = {ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL, ALL};
static_assert(kIdCount == 15, "one initial mask per trace id");

bool IsValidId(int id) { return id >= 0 && id < kIdCount; }

}  // namespace

// --- filter ---------------------------------------------------------------

void ResetFilter() {
    for (auto& mask : g_filter) mask.store(ALL, std::memory_order_relaxed);
}

bool IsEnabled(int id, int level) {
    if (!IsValidId(id)) return false;
    return (level & g_filter[static_cast<size_t>(id)].load(std::memory_order_relaxed)) == level;
}

void EnableLevels(int id, int bits) {
    if (IsValidId(id)) g_filter[static_cast<size_t>(id)].fetch_or(bits, std::memory_order_relaxed);
}

void DisableLevels(int id, int bits) {
    if (IsValidId(id)) g_filter[static_cast<size_t>(id)].fetch_and(~bits, std::memory_order_relaxed);
}

// --- manager --------------------------------------------------------------

Manager::Manager() { ResetFilter(); }

Manager::~Manager() {
    if (g_instance.load() == this) g_instanceDestroyed.store(true);
    AutoLockLog lock(this);
    // The manager goes either way; an outputter that fails to close has no
    // one left to tell.
    static_cast<void>(RemoveAllOutputters());
    m_errors.clear();
}

Manager* Manager::Instance() {
    // Past the exit destructor the static must not be reached again.
    if (g_instanceDestroyed.load()) return nullptr;
    static Manager manager;
    g_instance.store(&manager);
    return &manager;
}

bool Manager::Log(const LogEntry& entry) {
    Manager* manager = Instance();
    if (!manager) return true;
    AutoLockLog lock(manager);
    const bool result = IsEnabled(entry.GetId(), entry.GetLevel()) ? manager->WriteAll(entry) : true;
    manager->AddToErrorHistory(entry);
    return result;
}

bool Manager::WriteAll(const LogEntry& entry) {
    AutoLockLog lock(this);
    bool result = true;
    for (Outputter* outputter : m_outputters) {
        // Every outputter gets the entry, even after one has failed.
        if (outputter && !outputter->Output(entry)) result = false;
    }
    return result;
}

void Manager::AddToErrorHistory(const LogEntry& entry) {
    if (entry.GetLevel() != ERROR) return;
    AutoLockLog lock(this);
    m_errors.push_front(entry);
    while (m_errors.size() > static_cast<size_t>(kErrorHistorySize)) m_errors.pop_back();
}

bool Manager::GetError(LogEntry& entry, int index) {
    AutoLockLog lock(this);
    if (index < 0 || static_cast<size_t>(index) >= m_errors.size()) return false;
    entry = m_errors[static_cast<size_t>(index)];
    return true;
}

int Manager::GetErrorCount() {
    AutoLockLog lock(this);
    return static_cast<int>(m_errors.size());
}

void Manager::ClearErrors() {
    AutoLockLog lock(this);
    m_errors.clear();
}

bool Manager::AddOutputter(Outputter* outputter) {
    AutoLockLog lock(this);
    // Held twice, it would be deleted twice.
    if (!outputter || Holds(outputter)) return false;
    if (!outputter->Open()) return false;
    m_outputters.push_back(outputter);
    return true;
}

bool Manager::RemoveAllOutputters() {
    AutoLockLog lock(this);
    bool result = true;
    std::vector<Outputter*> outputters;
    outputters.swap(m_outputters);
    for (Outputter* outputter : outputters) {
        if (!outputter) continue;
        if (!outputter->Close()) result = false;
        delete outputter;
    }
    return result;
}

bool Manager::SetOutputter(Outputter* outputter) {
    AutoLockLog lock(this);
    if (outputter && Holds(outputter)) {
        // Removing everything would delete the very outputter to be set.
        m_outputters.erase(std::remove(m_outputters.begin(), m_outputters.end(), outputter), m_outputters.end());
        const bool removed = RemoveAllOutputters();
        m_outputters.push_back(outputter);
        return removed;
    }
    const bool removed = RemoveAllOutputters();
    const bool added = AddOutputter(outputter);
    return removed && added;
}

Outputter* Manager::GetOutputter(int index) {
    AutoLockLog lock(this);
    if (index < 0 || static_cast<size_t>(index) >= m_outputters.size()) return nullptr;
    return m_outputters[static_cast<size_t>(index)];
}

int Manager::GetOutputterCount() {
    AutoLockLog lock(this);
    return static_cast<int>(m_outputters.size());
}

bool Manager::Holds(const Outputter* outputter) {
    AutoLockLog lock(this);
    return outputter && std::find(m_outputters.begin(), m_outputters.end(), outputter) != m_outputters.end();
}

void Manager::Lock() { m_lock.Lock(); }

void Manager::Unlock() { m_lock.Unlock(); }

AutoLockLog::AutoLockLog(Manager* manager) : m_manager(manager) {
    if (m_manager) m_manager->Lock();
}

AutoLockLog::~AutoLockLog() {
    if (m_manager) m_manager->Unlock();
}

// --- free functions over the process-wide manager -------------------------

bool AddOutputter(Outputter* outputter) {
    Manager* manager = Manager::Instance();
    return manager ? manager->AddOutputter(outputter) : false;
}

bool SetOutputter(Outputter* outputter) {
    Manager* manager = Manager::Instance();
    if (!manager) {
        delete outputter;
        return false;
    }
    // Held across both steps, so no other thread can take or delete the
    // outputter between setting it and asking who owns it.
    AutoLockLog lock(manager);
    const bool result = manager->SetOutputter(outputter);
    if (!result && outputter && !manager->Holds(outputter)) delete outputter;
    return result;
}

bool RemoveAllOutputters() {
    Manager* manager = Manager::Instance();
    return manager ? manager->RemoveAllOutputters() : false;
}

int GetOutputterCount() {
    Manager* manager = Manager::Instance();
    return manager ? manager->GetOutputterCount() : 0;
}

}  // namespace TraceLog
