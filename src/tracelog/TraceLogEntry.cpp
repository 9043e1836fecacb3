/*
 * Stores the five fields of one trace entry, with setters, a reset to the defaults and field-wise
 * equality.
 */
#include "tracelog/TraceLogEntry.h"

namespace TraceLog {

LogEntry::LogEntry(const std::string& file, int line, int id, int level, const std::string& text)
    : m_file(file), m_line(line), m_id(id), m_level(level), m_text(text) {}

void LogEntry::SetFile(const char* file) {
    if (file) {
        m_file = file;
    } else {
        m_file.clear();
    }
}

// These values match the member initialisers, so a reset entry compares equal to a
// default-constructed one.
void LogEntry::Reset() {
    m_file.clear();
    m_line = -1;
    m_id = 0;
    m_level = 0;
    m_text.clear();
}

bool LogEntry::operator==(const LogEntry& other) const {
    return m_file == other.m_file && m_line == other.m_line && m_id == other.m_id && m_level == other.m_level &&
           m_text == other.m_text;
}

}  // namespace TraceLog
