#pragma once
// The process-wide receiver of trace entries. It filters each entry by a level
// mask per trace id, hands the enabled ones to its outputters and keeps the
// last ten ERROR entries (enabled or not) for anyone who asks.
//
// Every operation runs under the manager's re-entrant lock, so any thread may
// trace; an outputter's own lock is only ever taken inside the manager's.

#include <deque>
#include <vector>

#include "tracelog/TraceLogEntry.h"
#include "tracelog/TraceLogMutex.h"
#include "tracelog/TraceLogOutputter.h"

namespace TraceLog {

class Manager {
public:
    // How many ERROR entries the history keeps.
    static constexpr int kErrorHistorySize = 10;

    // Resets the process-wide filter (every level of every id enabled).
    Manager();
    // Closes and deletes the outputters and empties the history; the
    // process-wide manager answers null from Instance from then on.
    virtual ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // The process-wide manager, made on first use; null once it has been
    // destroyed at exit.
    static Manager* Instance();

    // The manager's part of dispatching an entry: written to every outputter
    // when the filter enables its id and level (else nothing is written and
    // the answer is true), kept when it is an ERROR. True when there is no
    // manager any more (the entry is dropped).
    static bool Log(const LogEntry& entry);

    // Output on every outputter in order; true only when all answered true.
    [[nodiscard]] bool WriteAll(const LogEntry& entry);

    // Keeps a copy of an entry of level exactly ERROR, newest first, at most
    // kErrorHistorySize; other levels are ignored.
    void AddToErrorHistory(const LogEntry& entry);
    // Index 0 is the newest kept ERROR entry; false (entry untouched) for an
    // index outside the history.
    [[nodiscard]] bool GetError(LogEntry& entry, int index);
    int GetErrorCount();
    void ClearErrors();

    // Opens the outputter and, when that succeeds, takes it over (true).
    // False for null, for a failed Open and for an outputter already held;
    // then the caller keeps what it passed.
    [[nodiscard]] bool AddOutputter(Outputter* outputter);
    // Closes and deletes every outputter; false when any Close failed (the
    // list is emptied all the same).
    [[nodiscard]] bool RemoveAllOutputters();
    // RemoveAllOutputters, then AddOutputter; true only when both succeeded.
    // Whether the new outputter was taken shows in GetOutputter / Holds.
    // An outputter already held survives as the only one.
    [[nodiscard]] bool SetOutputter(Outputter* outputter);
    // Null when the index is out of range.
    Outputter* GetOutputter(int index);
    int GetOutputterCount();
    // Whether the manager owns this outputter now.
    bool Holds(const Outputter* outputter);

    void Lock();
    void Unlock();

private:
    std::vector<Outputter*> m_outputters;
    Mutex m_lock;
    std::deque<LogEntry> m_errors;
};

// Holds a manager's lock for its own life; does nothing for null.
class AutoLockLog {
public:
    explicit AutoLockLog(Manager* manager);
    virtual ~AutoLockLog();
    AutoLockLog(const AutoLockLog&) = delete;
    AutoLockLog& operator=(const AutoLockLog&) = delete;

private:
    Manager* m_manager;
};

// The process-wide filter: one level mask per trace id 0 to 14, read without
// the manager's lock.
// Every mask -1: every level of every id enabled.
void ResetFilter();
// The id lies in 0 to 14 and every bit of level is in its mask (so level 0
// is enabled for every valid id, and no level for any other id).
bool IsEnabled(int id, int level);
// mask[id] |= bits; ids outside 0 to 14 change nothing.
void EnableLevels(int id, int bits);
// mask[id] &= ~bits; ids outside 0 to 14 change nothing. The way to switch a
// level off again (ResetFilter switches everything back on).
void DisableLevels(int id, int bits);

// The same operations on the process-wide manager; false or 0 when there is
// none any more.
// On failure the caller keeps the outputter.
[[nodiscard]] bool AddOutputter(Outputter* outputter);
// A non-null outputter that the manager did not take is deleted; one that it
// holds stays its own, whatever the answer.
[[nodiscard]] bool SetOutputter(Outputter* outputter);
[[nodiscard]] bool RemoveAllOutputters();
int GetOutputterCount();

}  // namespace TraceLog
