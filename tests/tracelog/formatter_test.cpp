// The formatter: the 4096-byte limit, dispatching to the manager, the trace
// line outputters write, and the entry/leave tracer.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tracelog/TraceLogFormatter.h"
#include "tracelog/TraceLogManager.h"
#include "tracelog/TraceLogOutputter.h"
#include "tracelog/trace_probe.h"

namespace {

using namespace TraceLog;

// Keeps every entry it is handed, so tests see what reached the manager's outputters.
class EntrySink : public Outputter {
public:
    explicit EntrySink(std::shared_ptr<std::vector<LogEntry>> entries, bool outputResult = true)
        : Outputter("sink", 0, 0), m_entries(std::move(entries)), m_outputResult(outputResult) {}
    bool Output(const LogEntry& entry) override {
        CAutoLockOutput lock(this);
        m_entries->push_back(entry);
        return m_outputResult;
    }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Flush() override { return true; }
    bool Write(const std::string&) override { return true; }

private:
    std::shared_ptr<std::vector<LogEntry>> m_entries;
    bool m_outputResult;
};

// A debugger outputter whose lines are caught instead of going nowhere.
class CatchingDebugger : public OutputterDebugger {
public:
    CatchingDebugger() : OutputterDebugger("", 0, 0) {}
    bool Write(const std::string& text) override {
        lines.push_back(text);
        return writeResult;
    }
    std::vector<std::string> lines;
    bool writeResult = true;
};

class TraceFormatter : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the emptying counts here, not whether what was there closed.
        static_cast<void>(RemoveAllOutputters());
        ResetFilter();
        traceprobe::ClearErrors();
        entries = std::make_shared<std::vector<LogEntry>>();
        ASSERT_TRUE(AddOutputter(new EntrySink(entries)));
    }
    void TearDown() override {
        // Sinks that refuse to close on purpose may be among them.
        static_cast<void>(RemoveAllOutputters());
        ResetFilter();
        traceprobe::ClearErrors();
    }
    std::shared_ptr<std::vector<LogEntry>> entries;
};

TEST_F(TraceFormatter, FillsAndDispatchesTheEntry) {
    Formatter formatter("src\\proc2d\\image_processor", 375, Id::NONE, ERROR);
    const std::string text = formatter("Failed to load %s (%d of %.1f).", "frame", 3, 2.5);
    EXPECT_EQ(text, "Failed to load frame (3 of 2.5).");

    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front(), LogEntry("src\\proc2d\\image_processor", 375, 0, 4, text));
    EXPECT_EQ(formatter.GetText(), text);

    traceprobe::ErrorCapture errors;  // the entry is also the newest ERROR
    Formatter("src\\theme\\theme", 12, 0, ERROR)("Cannot read %s", "medium.tar");
    auto last = errors.Last();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, LogEntry("src\\theme\\theme", 12, 0, ERROR, "Cannot read medium.tar"));
}

TEST_F(TraceFormatter, NullFileAndNullFormatGiveEmptyTexts) {
    Formatter formatter(static_cast<const char*>(nullptr), 1, 0, USER);
    EXPECT_EQ(formatter.GetFile(), "");
    // Passed through a variable so the compiler's format check lets it by.
    const char* noFormat = nullptr;
    EXPECT_EQ(formatter(noFormat), "");
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().GetText(), "");
}

TEST_F(TraceFormatter, TextsOfFourThousandNinetySixBytesOrMoreAreCutAndMarked) {
    const std::string note = "... (truncated by TraceLog::Formatter::operator() when longer than 4096 bytes)";
    struct Case {
        size_t length;
        bool cut;
    };
    const Case cases[] = {{0, false}, {4094, false}, {4095, false}, {4096, true}, {4097, true}, {20000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string message;
        for (size_t i = 0; i < c.length; ++i) message += static_cast<char>('a' + i % 26);
        const std::string text = Formatter("f", 1, 0, USER)("%s", message.c_str());
        if (c.cut) {
            EXPECT_EQ(text, message.substr(0, 4095) + note);
        } else {
            EXPECT_EQ(text, message);
        }
        EXPECT_EQ(entries->back().GetText(), text);
    }
}

TEST_F(TraceFormatter, LimitCountsTheFormattedTextNotTheArguments) {
    // 4090 characters of padding and a six-digit number: 4096 in all.
    const std::string padding(4090, '.');
    EXPECT_EQ(Formatter("f", 1, 0, USER)("%s%d", padding.c_str(), 12345).size(), 4095u);
    const std::string cut = Formatter("f", 1, 0, USER)("%s%d", padding.c_str(), 123456);
    EXPECT_EQ(cut.substr(0, 4095), padding + "12345");
    EXPECT_EQ(cut.substr(4095, 3), "...");
}

// A conversion the C library cannot make (a wide character outside the "C"
// character set) ends the formatting: what was written before it is the text,
// and the entry is still dispatched.
TEST_F(TraceFormatter, ConversionFailureKeepsWhatWasWritten) {
    const std::string text = Formatter("f", 1, 0, ERROR)("ab%lsc", L"\u00e9");
    EXPECT_EQ(text, "ab");
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().GetText(), "ab");
}

TEST_F(TraceFormatter, DispatchAnswersTheManagersResult) {
    LogEntry entry("src\\x", 9, 0, ERROR, "boom");
    EXPECT_TRUE(Formatter::Dispatch(entry));

    auto failed = std::make_shared<std::vector<LogEntry>>();
    ASSERT_TRUE(AddOutputter(new EntrySink(failed, false)));
    traceprobe::ErrorCapture errors;
    EXPECT_FALSE(Formatter::Dispatch(entry));
    // The other outputter still got it, and it was still kept.
    EXPECT_EQ(entries->size(), 2u);
    EXPECT_EQ(failed->size(), 1u);
    EXPECT_EQ(errors.Count(), 1);
}

TEST(TraceLine, LayoutOfEveryPart) {
    ResetFilter();
    struct Case {
        LogEntry entry;
        const char* line;
    };
    const Case cases[] = {
        {LogEntry("src\\proc2d\\image_processor", 375, 0, ERROR, "Failed to load the image in the image processor."),
         "src\\proc2d\\image_processor(375) : Failed to load the image in the image processor.\n"},
        // Id 0 shows neither id nor level; an empty file shows nothing.
        {LogEntry("", -1, 0, ERROR, "only the text"), "only the text\n"},
        {LogEntry("", -1, 0, 0, ""), "\n"},
        {LogEntry("file", -1, 0, 0, "t"), "file : t\n"},
        {LogEntry("file", 0, 0, 0, ""), "file(0)\n"},
        // A line without a file text writes no "(line)".
        {LogEntry("", 42, 0, ERROR, "t"), "t\n"},
        {LogEntry("", 42, 0, 0, ""), "\n"},
        {LogEntry("f", 7, Id::DICOM, WARNING, "w"), "f(7) : Id(6,Dicom) : Level(2,Warning) : w\n"},
        {LogEntry("", 7, Id::PANO, 0, "t"), "Id(8,Pano) : t\n"},
        {LogEntry("", -1, Id::TRACE, 3, ""), "Id(1,Trace) : Level(3)\n"},
        // An id outside the filter table is never enabled.
        {LogEntry("f", 1, 15, ERROR, "t"), "f(1) : Id(15) : Level(4,Error) disabled : t\n"},
        {LogEntry("f", 1, -1, 0, "t"), "f(1) : Id(-1,unknown tracelog id -1) disabled : t\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLine(c.entry), c.line);
        CatchingDebugger debugger;
        EXPECT_TRUE(debugger.Output(c.entry));
        ASSERT_EQ(debugger.lines.size(), 1u);
        EXPECT_EQ(debugger.lines[0], c.line);
    }
}

TEST(TraceLine, MarksEntriesTheFilterDenies) {
    ResetFilter();
    DisableLevels(Id::DICOM, ERROR);
    const LogEntry denied("f", 1, Id::DICOM, ERROR, "t");
    const LogEntry allowed("f", 1, Id::DICOM, WARNING, "t");
    EXPECT_EQ(FormatLine(denied), "f(1) : Id(6,Dicom) : Level(4,Error) disabled : t\n");
    EXPECT_EQ(FormatLine(allowed), "f(1) : Id(6,Dicom) : Level(2,Warning) : t\n");
    ResetFilter();
    EXPECT_EQ(FormatLine(denied), "f(1) : Id(6,Dicom) : Level(4,Error) : t\n");
}

TEST(TraceLine, OutputAnswersWhatWriteAnswers) {
    CatchingDebugger debugger;
    debugger.writeResult = false;
    EXPECT_FALSE(debugger.Output(LogEntry()));
    OutputterDebugger plain("name", 1, 2);
    EXPECT_TRUE(plain.Open());
    EXPECT_TRUE(plain.Output(LogEntry("f", 1, 0, ERROR, "t")));
    EXPECT_TRUE(plain.Flush());
    EXPECT_TRUE(plain.Close());
}

TEST_F(TraceFormatter, EntryLeaveTracerWritesDebugEntries) {
    {
        CAutoTraceEntryLeave tracer("Render");
        ASSERT_EQ(entries->size(), 1u);
    }
    ASSERT_EQ(entries->size(), 2u);
    const char* file = "third_party\\src\\TraceLog\\TraceLogFormatter";
    EXPECT_EQ((*entries)[0], LogEntry(file, 105, 0, DEBUG, "Render: Entry"));
    EXPECT_EQ((*entries)[1], LogEntry(file, 110, 0, DEBUG, "Render: Leave"));
}

TEST(TraceLogEntry, DefaultsCopiesAndReset) {
    const LogEntry empty;
    EXPECT_EQ(empty.GetFile(), "");
    EXPECT_EQ(empty.GetLine(), -1);
    EXPECT_EQ(empty.GetId(), 0);
    EXPECT_EQ(empty.GetLevel(), 0);
    EXPECT_EQ(empty.GetText(), "");

    LogEntry entry("a", 1, 2, 4, "t");
    LogEntry copy(entry);
    entry.SetText("changed");
    EXPECT_EQ(copy, LogEntry("a", 1, 2, 4, "t"));
    copy = entry;
    EXPECT_EQ(copy.GetText(), "changed");

    entry.SetFile(static_cast<const char*>(nullptr));
    EXPECT_EQ(entry.GetFile(), "");
    entry.SetFile("b.cpp");
    entry.SetLine(3);
    entry.SetId(5);
    entry.SetLevel(8);
    EXPECT_EQ(entry, LogEntry("b.cpp", 3, 5, 8, "changed"));
    entry.Reset();
    EXPECT_EQ(entry, empty);
}

}  // namespace
