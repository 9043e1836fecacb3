/*
 * Implements the outputter base lock, the scoped lock holder and the debugger outputter. For the
 * debugger outputter, Output turns an entry into one line with FormatLine and hands it to Write,
 * which passes it to OutputToDebugger, where it is dropped. Write, Open, Close and Flush each hold
 * the outputter's own re-entrant lock while they run and always answer true.
 */
#include "tracelog/TraceLogOutputter.h"

#include "tracelog/TraceLogLevels.h"
#include "tracelog/TraceLogManager.h"

namespace TraceLog {

Outputter::Outputter(const std::string& /*name*/, int /*first*/, int second) : m_value(second) {}

bool Outputter::Lock() { return m_lock.Lock(); }

bool Outputter::Unlock() { return m_lock.Unlock(); }

CAutoLockOutput::CAutoLockOutput(Outputter* outputter) : m_outputter(outputter) {
    if (m_outputter) m_outputter->Lock();
}

CAutoLockOutput::~CAutoLockOutput() {
    if (m_outputter) m_outputter->Unlock();
}

OutputterDebugger::OutputterDebugger(const std::string& name, int first, int second) : Outputter(name, first, second) {}

OutputterDebugger::~OutputterDebugger() = default;

bool OutputterDebugger::Output(const LogEntry& entry) { return Write(FormatLine(entry)); }

// There is nothing to open; taking the lock only makes the call wait for a write in progress on
// another thread.
bool OutputterDebugger::Open() {
    CAutoLockOutput lock(this);
    return true;
}

bool OutputterDebugger::Close() {
    CAutoLockOutput lock(this);
    return true;
}

bool OutputterDebugger::Flush() {
    CAutoLockOutput lock(this);
    return true;
}

bool OutputterDebugger::Write(const std::string& text) {
    CAutoLockOutput lock(this);
    const std::string line = text;
    OutputToDebugger(line);
    return true;
}

std::string FormatLine(const LogEntry& entry) {
    std::string line;
    if (!entry.GetFile().empty()) {
        line += entry.GetFile();
        // A line number without a file names nothing, so it only follows a file.
        if (entry.GetLine() >= 0) line.append("(").append(IntToText(entry.GetLine())).append(")");
    }
    if (entry.GetId() != 0) {
        if (!line.empty()) line += " : ";
        line += IdText(entry.GetId());
        if (entry.GetLevel() != 0) line.append(" : ").append(LevelText(entry.GetLevel()));
        // The filter is read again when the line is built, so the mark shows the filter as it is
        // now, not as it was when the entry was dispatched.
        if (!IsEnabled(entry.GetId(), entry.GetLevel())) line += " disabled";
    }
    if (!entry.GetText().empty()) {
        if (!line.empty()) line += " : ";
        line += entry.GetText();
    }
    return line + "\n";
}

void OutputToDebugger(const std::string& /*text*/) {}

}  // namespace TraceLog
