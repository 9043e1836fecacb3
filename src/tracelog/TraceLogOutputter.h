#pragma once
// Destinations of trace entries. An outputter writes one line per entry and
// serialises its own writes with its own lock, which is always taken after
// the manager's lock, never before it.

#include <string>

#include "tracelog/TraceLogEntry.h"
#include "tracelog/TraceLogMutex.h"

namespace TraceLog {

class Outputter {
public:
    // The name and the first int are not kept.
    Outputter(const std::string& name, int first, int second);
    virtual ~Outputter() = default;
    Outputter(const Outputter&) = delete;
    Outputter& operator=(const Outputter&) = delete;

    // Writes one entry.
    [[nodiscard]] virtual bool Output(const LogEntry& entry) = 0;
    [[nodiscard]] virtual bool Open() = 0;
    [[nodiscard]] virtual bool Close() = 0;
    [[nodiscard]] virtual bool Flush() = 0;
    // Writes one finished line.
    [[nodiscard]] virtual bool Write(const std::string& text) = 0;
    // Enter and leave this outputter's own critical section; true.
    virtual bool Lock();
    virtual bool Unlock();

protected:
    int m_value;

private:
    Mutex m_lock;
};

// Holds one outputter's lock for its own life; does nothing for null.
class CAutoLockOutput {
public:
    explicit CAutoLockOutput(Outputter* outputter);
    virtual ~CAutoLockOutput();
    CAutoLockOutput(const CAutoLockOutput&) = delete;
    CAutoLockOutput& operator=(const CAutoLockOutput&) = delete;

private:
    Outputter* m_outputter;
};

// The outputter that every dispatched entry passes through. It builds the
// trace line and hands it to OutputToDebugger, which sends it nowhere: no
// trace leaves the process.
class OutputterDebugger : public Outputter {
public:
    OutputterDebugger(const std::string& name, int first, int second);
    ~OutputterDebugger() override;

    // Builds the line (see FormatLine) and writes it through Write.
    [[nodiscard]] bool Output(const LogEntry& entry) override;
    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool Flush() override;
    [[nodiscard]] bool Write(const std::string& text) override;
};

// The trace line of an entry, ending in "\n":
//   file "(" line ")" " : " IdText " : " LevelText " disabled" " : " text
// The file part when the file text is non-empty, "(line)" only after it and
// for a line of 0 or more; the id part (with the level part for a non-zero
// level and " disabled" when the filter denies the entry) only for a non-zero
// id; the text part when the text is non-empty. " : " separates parts.
std::string FormatLine(const LogEntry& entry);

// Where a debugger outputter's lines would go; deliberately empty.
void OutputToDebugger(const std::string& text);

}  // namespace TraceLog
