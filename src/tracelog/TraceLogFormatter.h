#pragma once
// Writing a trace entry: a Formatter is made for one message with its source
// file text, line, trace id and level, and its call operator formats the
// message printf-style and dispatches it:
//
//   TraceLog::Formatter("src\\proc2d\\image_processor", __LINE__, TraceLog::Id::NONE,
//                       TraceLog::ERROR)("Failed to load the image in the image processor.");

#include <string>

#include "tracelog/TraceLogEntry.h"
#include "tracelog/TraceLogLevels.h"

namespace TraceLog {

class Formatter : public LogEntry {
public:
    // Texts are kept at most this long, the terminating zero included.
    static constexpr int kBufferSize = 4096;

    Formatter(const std::string& file, int line, int id, int level);
    // A null file gives the empty file text.
    Formatter(const char* file, int line, int id, int level);

    // Formats the message (at most kBufferSize - 1 bytes; a longer one is cut
    // there and marked), stores it as the entry's text, dispatches the entry
    // and answers the text. A null format gives the empty text.
    std::string operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Hands the entry to the manager, then writes it through a temporary
    // debugger outputter. Answers the manager's result (false also when the
    // outputter cannot be made).
    [[nodiscard]] static bool Dispatch(const LogEntry& entry);
};

}  // namespace TraceLog

// Traces "<name>: Entry" when made and "<name>: Leave" when destroyed, at
// level DEBUG and id 0.
class CAutoTraceEntryLeave {
public:
    explicit CAutoTraceEntryLeave(const std::string& name);
    virtual ~CAutoTraceEntryLeave();
    CAutoTraceEntryLeave(const CAutoTraceEntryLeave&) = delete;
    CAutoTraceEntryLeave& operator=(const CAutoTraceEntryLeave&) = delete;

private:
    std::string m_name;
};
