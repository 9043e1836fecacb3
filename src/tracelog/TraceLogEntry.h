#pragma once
// One trace entry: where it was written (source file text and line), which
// module wrote it (trace id), how severe it is (level bit) and the message.
// Entries are plain values; the manager keeps copies of them.

#include <string>

namespace TraceLog {

class LogEntry {
public:
    // Empty file, no line (-1), id 0, level 0, empty text.
    LogEntry() = default;
    LogEntry(const std::string& file, int line, int id, int level, const std::string& text);
    LogEntry(const LogEntry&) = default;
    LogEntry& operator=(const LogEntry&) = default;
    virtual ~LogEntry() = default;

    const std::string& GetFile() const { return m_file; }
    int GetLine() const { return m_line; }
    int GetId() const { return m_id; }
    int GetLevel() const { return m_level; }
    const std::string& GetText() const { return m_text; }

    void SetFile(const std::string& file) { m_file = file; }
    // A null pointer gives the empty text.
    void SetFile(const char* file);
    void SetLine(int line) { m_line = line; }
    void SetId(int id) { m_id = id; }
    void SetLevel(int level) { m_level = level; }
    void SetText(const std::string& text) { m_text = text; }

    // Back to the default values.
    void Reset();

    // All five fields equal.
    bool operator==(const LogEntry& other) const;

private:
    std::string m_file;
    int m_line = -1;
    int m_id = 0;
    int m_level = 0;
    std::string m_text;
};

}  // namespace TraceLog
