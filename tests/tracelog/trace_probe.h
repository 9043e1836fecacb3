#pragma once
// For tests of any subsystem: read what was traced as an ERROR through the
// process-wide trace manager. Header-only; include as "tracelog/trace_probe.h".
//
//   traceprobe::ErrorCapture errors;          // starts from an empty history
//   processor.Load(...);
//   auto last = errors.Last();                 // std::optional<TraceLog::LogEntry>
//   ASSERT_TRUE(last);
//   EXPECT_EQ(last->GetFile(), "src\\proc2d\\image_processor");
//   EXPECT_EQ(last->GetText(), "Failed to load the image in the image processor.");
//
// The history holds the last ten ERROR entries, newest first.

#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "tracelog/TraceLogEntry.h"
#include "tracelog/TraceLogLevels.h"
#include "tracelog/TraceLogManager.h"

namespace TraceLog {
// Readable entries in GoogleTest messages.
inline void PrintTo(const LogEntry& entry, std::ostream* os) {
    *os << "{file \"" << entry.GetFile() << "\", line " << entry.GetLine() << ", id " << entry.GetId() << ", level "
        << entry.GetLevel() << ", text \"" << entry.GetText() << "\"}";
}
}  // namespace TraceLog

namespace traceprobe {

// Empties the ERROR history of the process-wide manager.
inline void ClearErrors() {
    if (TraceLog::Manager* manager = TraceLog::Manager::Instance()) manager->ClearErrors();
}

// The number of kept ERROR entries (at most ten).
inline int ErrorCount() {
    TraceLog::Manager* manager = TraceLog::Manager::Instance();
    return manager ? manager->GetErrorCount() : 0;
}

// The kept ERROR entry at index (0 the newest), or nothing.
inline std::optional<TraceLog::LogEntry> Error(int index = 0) {
    TraceLog::Manager* manager = TraceLog::Manager::Instance();
    TraceLog::LogEntry entry;
    if (manager && manager->GetError(entry, index)) return entry;
    return std::nullopt;
}

// Every kept ERROR entry, newest first.
inline std::vector<TraceLog::LogEntry> Errors() {
    std::vector<TraceLog::LogEntry> entries;
    TraceLog::Manager* manager = TraceLog::Manager::Instance();
    if (!manager) return entries;
    TraceLog::AutoLockLog lock(manager);
    TraceLog::LogEntry entry;
    for (int i = 0; manager->GetError(entry, i); ++i) entries.push_back(entry);
    return entries;
}

// Clears the history when made, so what it reports was traced since; the
// history is cleared again when it goes, leaving nothing for the next test.
class ErrorCapture {
public:
    ErrorCapture() { ClearErrors(); }
    ~ErrorCapture() { ClearErrors(); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    int Count() const { return ErrorCount(); }
    bool Empty() const { return ErrorCount() == 0; }
    std::optional<TraceLog::LogEntry> Last() const { return Error(0); }
    std::vector<TraceLog::LogEntry> All() const { return Errors(); }
    // Whether a kept ERROR entry has exactly this text.
    bool HasText(const std::string& text) const {
        for (const TraceLog::LogEntry& entry : Errors()) {
            if (entry.GetText() == text) return true;
        }
        return false;
    }
};

}  // namespace traceprobe
