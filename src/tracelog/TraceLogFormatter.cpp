#include "tracelog/TraceLogFormatter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "tracelog/TraceLogManager.h"
#include "tracelog/TraceLogOutputter.h"

namespace TraceLog {

namespace {

// The source text under which the entry/leave tracer writes.
constexpr const char* kTracerFile = "third_party\\src\\TraceLog\\TraceLogFormatter";

std::string FormatBounded(const char* format, va_list args) {
    if (!format) return std::string();
    char buffer[Formatter::kBufferSize];
    buffer[0] = '\0';
    // The last byte stays a terminator even when the C library gives up on
    // a conversion half-way (an encoding error answers -1).
    buffer[Formatter::kBufferSize - 1] = '\0';
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf always terminates within the buffer; a text that needs the
    // whole buffer or more lost its tail and says so.
    if (needed < 0) return std::string(buffer, ::strnlen(buffer, Formatter::kBufferSize - 1));
    if (needed >= Formatter::kBufferSize) {
        return std::string(buffer, Formatter::kBufferSize - 1) +
               "... (truncated by TraceLog::Formatter::operator() when longer than " +
               IntToText(Formatter::kBufferSize) + " bytes)";
    }
    return std::string(buffer);
}

}  // namespace

Formatter::Formatter(const std::string& file, int line, int id, int level) {
    SetFile(file);
    SetLine(line);
    SetId(id);
    SetLevel(level);
}

Formatter::Formatter(const char* file, int line, int id, int level) {
    SetFile(file);
    SetLine(line);
    SetId(id);
    SetLevel(level);
}

std::string Formatter::operator()(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(format, args);
    va_end(args);
    SetText(text);
    // A trace that could not be written has nowhere else to be reported.
    static_cast<void>(Dispatch(*this));
    return text;
}

bool Formatter::Dispatch(const LogEntry& entry) {
    const bool result = Manager::Log(entry);
    // Outside the manager's lock: this outputter belongs to this call alone.
    std::unique_ptr<OutputterDebugger> debugger(new (std::nothrow) OutputterDebugger(std::string(), 0, 0));
    if (!debugger) return false;
    if (debugger->Open()) {
        // The answer is the manager's: this extra copy for the debugger
        // changes nothing when it does not arrive.
        static_cast<void>(debugger->Output(entry));
        static_cast<void>(debugger->Close());
    }
    return result;
}

}  // namespace TraceLog

CAutoTraceEntryLeave::CAutoTraceEntryLeave(const std::string& name) : m_name(name) {
    TraceLog::Formatter(TraceLog::kTracerFile, 105, TraceLog::Id::NONE, TraceLog::DEBUG)("%s: Entry", m_name.c_str());
}

CAutoTraceEntryLeave::~CAutoTraceEntryLeave() {
    TraceLog::Formatter(TraceLog::kTracerFile, 110, TraceLog::Id::NONE, TraceLog::DEBUG)("%s: Leave", m_name.c_str());
}
