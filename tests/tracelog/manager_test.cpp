// The trace manager: ERROR history, filtering by id and level, the
// outputters it owns, the free functions, threads and the end of the process.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tracelog/TraceLog.h"
#include "tracelog/trace_probe.h"

namespace {

using namespace TraceLog;

// What a test outputter did, kept apart from it so it can be read after the
// manager deleted the outputter.
struct Record {
    // What Open, Close and Output answer; a test sets these before the manager calls them, or
    // between calls, as the threads and failure cases do.
    bool openResult = true;
    bool closeResult = true;
    bool outputResult = true;
    // Counts of Open and Close calls, so a test can prove an outputter was opened or closed
    // exactly once.
    int opens = 0;
    int closes = 0;
    // Set by the destructor; reading it needs the shared Record because the outputter itself may
    // already be freed.
    bool deleted = false;
    // Copies of every entry Output received, in arrival order.
    std::vector<LogEntry> entries;
};

// Reports every call into a Record that outlives it, which is what lets the ownership tests see
// deletion by the manager.
class TestOutputter : public Outputter {
public:
    explicit TestOutputter(std::shared_ptr<Record> record) : Outputter("test", 0, 0), m_record(std::move(record)) {}
    ~TestOutputter() override { m_record->deleted = true; }
    bool Output(const LogEntry& entry) override {
        // Guards the push_back: entries from several writer threads can reach one outputter at
        // once.
        CAutoLockOutput lock(this);
        m_record->entries.push_back(entry);
        return m_record->outputResult;
    }
    bool Open() override {
        ++m_record->opens;
        return m_record->openResult;
    }
    bool Close() override {
        ++m_record->closes;
        return m_record->closeResult;
    }
    bool Flush() override { return true; }
    bool Write(const std::string&) override { return true; }

private:
    std::shared_ptr<Record> m_record;
};

std::shared_ptr<Record> NewRecord() { return std::make_shared<Record>(); }

class TraceManager : public ::testing::Test {
protected:
    // The manager is one object for the whole process, so each test starts from no outputters, an
    // empty history and the default filter.
    void SetUp() override {
        manager = Manager::Instance();
        ASSERT_NE(manager, nullptr);
        // Only the emptying counts here, not whether what was there closed.
        static_cast<void>(manager->RemoveAllOutputters());
        manager->ClearErrors();
        ResetFilter();
    }
    void TearDown() override {
        // Outputters that refuse to close on purpose may be among them.
        static_cast<void>(manager->RemoveAllOutputters());
        manager->ClearErrors();
        ResetFilter();
    }
    Manager* manager = nullptr;
};

// The same pointer is answered from another thread, not a per-thread manager.
TEST_F(TraceManager, InstanceIsOneManagerForTheProcess) {
    EXPECT_EQ(Manager::Instance(), manager);
    std::atomic<Manager*> seen{nullptr};
    std::thread([&] { seen = Manager::Instance(); }).join();
    EXPECT_EQ(seen.load(), manager);
}

// Twelve errors go in and only ten fit, so index 0 is entry 12, index 9 is entry 3, and entries 1
// and 2 are dropped.
TEST_F(TraceManager, KeepsTheTenNewestErrorsNewestFirst) {
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(Manager::Log(LogEntry("src\\x", i, 0, ERROR, "error " + std::to_string(i))));
    }
    EXPECT_EQ(manager->GetErrorCount(), 10);
    LogEntry entry;
    ASSERT_TRUE(manager->GetError(entry, 0));
    EXPECT_EQ(entry, LogEntry("src\\x", 12, 0, ERROR, "error 12"));
    ASSERT_TRUE(manager->GetError(entry, 9));
    EXPECT_EQ(entry.GetText(), "error 3");

    const LogEntry untouched("keep", 1, 2, 3, "me");
    // An index past the ten kept, or a negative one, answers false and leaves the passed entry as
    // it was.
    for (int index : {10, 11, -1}) {
        entry = untouched;
        EXPECT_FALSE(manager->GetError(entry, index)) << index;
        EXPECT_EQ(entry, untouched);
    }

    manager->ClearErrors();
    EXPECT_EQ(manager->GetErrorCount(), 0);
    EXPECT_FALSE(manager->GetError(entry, 0));
}

// Log keeps an entry only when its level equals ERROR exactly; AddToErrorHistory takes the entry
// without that check.
TEST_F(TraceManager, OnlyLevelErrorItselfIsKept) {
    // ERROR combined with other bits is not an ERROR entry.
    const int levels[] = {NONE, USER, WARNING, INFORMATION, DEBUG, ALL, ERROR | WARNING, ERROR | DEBUG};
    for (int level : levels) {
        Manager::Log(LogEntry("f", 1, 0, level, "not kept"));
    }
    EXPECT_EQ(manager->GetErrorCount(), 0);
    manager->AddToErrorHistory(LogEntry("f", 2, Id::DICOM, ERROR, "kept"));
    EXPECT_EQ(manager->GetErrorCount(), 1);
}

// The filter decides only what outputters see; ERROR entries go to the history whether or not the
// filter lets them through.
TEST_F(TraceManager, FiltersWhatReachesOutputtersButKeepsFilteredErrors) {
    auto record = NewRecord();
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(record)));

    // Only ERROR and DEBUG are turned off for DICOM; its other bits and every other id keep their
    // masks.
    DisableLevels(Id::DICOM, ERROR | DEBUG);
    struct Case {
        int id;
        int level;
        bool written;
        bool kept;
    };
    const Case cases[] = {
        {Id::DICOM, ERROR, false, true},  // filtered out, still kept
        {Id::DICOM, DEBUG, false, false},
        {Id::DICOM, WARNING, true, false},
        {Id::DICOM, ERROR | WARNING, false, false},  // every bit must be enabled
        {Id::DICOM, NONE, true, false},              // level 0 is enabled for a valid id
        {Id::NONE, ERROR, true, true},               // other ids keep their mask
        {Id::OLMBRECK, INFORMATION, true, false},
        {15, ERROR, false, true},  // ids outside 0..14 are never enabled
        {-1, ERROR, false, true},
    };
    // Each case is measured as the change from the counts before it, so the cases do not depend on
    // each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " level " << c.level);
        const size_t written = record->entries.size();
        const int kept = manager->GetErrorCount();
        EXPECT_TRUE(Manager::Log(LogEntry("f", 1, c.id, c.level, "t")));
        EXPECT_EQ(record->entries.size() - written, c.written ? 1u : 0u);
        EXPECT_EQ(manager->GetErrorCount() - kept, c.kept ? 1 : 0);
    }
}

// IsEnabled needs an id in 0..14 and every bit of the level enabled; NONE has no bits, so it is
// true for any valid id but false for 15.
TEST(TraceFilter, EnableDisableResetAndOutOfRangeIds) {
    ResetFilter();
    EXPECT_TRUE(IsEnabled(0, ALL));
    EXPECT_TRUE(IsEnabled(14, ERROR));
    EXPECT_FALSE(IsEnabled(15, ERROR));
    EXPECT_FALSE(IsEnabled(-1, ERROR));
    EXPECT_FALSE(IsEnabled(15, NONE));

    DisableLevels(Id::PANO, ALL);
    EXPECT_FALSE(IsEnabled(Id::PANO, USER));
    EXPECT_TRUE(IsEnabled(Id::PANO, NONE));
    // Enabling adds bits to the mask: after ALL was disabled, only ERROR and WARNING are back, so
    // ERROR|DEBUG stays false.
    EnableLevels(Id::PANO, ERROR | WARNING);
    EXPECT_TRUE(IsEnabled(Id::PANO, ERROR));
    EXPECT_TRUE(IsEnabled(Id::PANO, ERROR | WARNING));
    EXPECT_FALSE(IsEnabled(Id::PANO, ERROR | DEBUG));
    EXPECT_TRUE(IsEnabled(Id::HOLVERA, DEBUG));  // neighbours untouched

    // Ids outside the table change nothing and do not crash.
    EnableLevels(15, ALL);
    EnableLevels(-1, ALL);
    DisableLevels(15, ALL);
    DisableLevels(-100, ALL);
    EXPECT_FALSE(IsEnabled(15, NONE));

    ResetFilter();
    EXPECT_TRUE(IsEnabled(Id::PANO, ALL));
}

// A failing outputter does not stop the ones after it; Log answers false when any of them failed.
TEST_F(TraceManager, WriteAllCallsEveryOutputterAndReportsAnyFailure) {
    auto first = NewRecord();
    auto failing = NewRecord();
    auto last = NewRecord();
    failing->outputResult = false;
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(first)));
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(failing)));
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(last)));
    EXPECT_EQ(manager->GetOutputterCount(), 3);

    EXPECT_FALSE(Manager::Log(LogEntry("f", 1, 0, ERROR, "t")));
    EXPECT_EQ(first->entries.size(), 1u);
    EXPECT_EQ(failing->entries.size(), 1u);
    EXPECT_EQ(last->entries.size(), 1u);
    // The entry still reaches the history even though an outputter failed.
    EXPECT_EQ(manager->GetErrorCount(), 1);

    failing->outputResult = true;
    // With every outputter succeeding again, WriteAll answers true, even for a default entry.
    EXPECT_TRUE(manager->WriteAll(LogEntry()));
}

// No outputters means nothing can fail, so both calls answer true.
TEST_F(TraceManager, WithoutOutputtersLogAnswersTrue) {
    EXPECT_EQ(manager->GetOutputterCount(), 0);
    EXPECT_TRUE(Manager::Log(LogEntry("f", 1, 0, ERROR, "t")));
    EXPECT_TRUE(manager->WriteAll(LogEntry()));
}

// AddOutputter opens the outputter first; on a null pointer or a failed Open it answers false,
// keeps nothing and leaves the object to the caller.
TEST_F(TraceManager, AddOutputterTakesOnlyWhatOpens) {
    EXPECT_FALSE(manager->AddOutputter(nullptr));

    auto refused = NewRecord();
    refused->openResult = false;
    auto* kept = new TestOutputter(refused);
    EXPECT_FALSE(manager->AddOutputter(kept));
    EXPECT_EQ(refused->opens, 1);
    EXPECT_EQ(manager->GetOutputterCount(), 0);
    EXPECT_FALSE(refused->deleted);  // the caller keeps it
    delete kept;

    auto taken = NewRecord();
    auto* outputter = new TestOutputter(taken);
    ASSERT_TRUE(manager->AddOutputter(outputter));
    EXPECT_EQ(manager->GetOutputter(0), outputter);
    EXPECT_EQ(manager->GetOutputter(1), nullptr);
    EXPECT_EQ(manager->GetOutputter(-1), nullptr);
    EXPECT_TRUE(manager->Holds(outputter));

    // Taking the same outputter twice would delete it twice.
    EXPECT_FALSE(manager->AddOutputter(outputter));
    // The second add is refused before Open is called again, so the count stays 1 and so does the
    // number of opens.
    EXPECT_EQ(manager->GetOutputterCount(), 1);
    EXPECT_EQ(taken->opens, 1);
}

// Every outputter is closed and deleted even after one Close fails; the answer is false if any
// Close failed, and true for an already empty list.
TEST_F(TraceManager, RemoveAllClosesAndDeletesEvenWhenACloseFails) {
    auto good = NewRecord();
    auto bad = NewRecord();
    bad->closeResult = false;
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(good)));
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(bad)));

    EXPECT_FALSE(manager->RemoveAllOutputters());
    EXPECT_EQ(manager->GetOutputterCount(), 0);
    for (const auto& record : {good, bad}) {
        EXPECT_EQ(record->closes, 1);
        EXPECT_TRUE(record->deleted);
    }
    EXPECT_TRUE(manager->RemoveAllOutputters());
}

// SetOutputter closes and deletes the outputters held before it and then holds only the new one.
TEST_F(TraceManager, SetOutputterReplacesTheList) {
    auto old = NewRecord();
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(old)));
    auto fresh = NewRecord();
    auto* outputter = new TestOutputter(fresh);
    EXPECT_TRUE(manager->SetOutputter(outputter));
    EXPECT_TRUE(old->deleted);
    EXPECT_EQ(manager->GetOutputterCount(), 1);
    EXPECT_EQ(manager->GetOutputter(0), outputter);

    // Setting the outputter that is already held keeps it, open once.
    auto other = NewRecord();
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(other)));
    // Only the other outputter is closed and deleted; the one passed is neither reopened nor
    // freed.
    EXPECT_TRUE(manager->SetOutputter(outputter));
    EXPECT_TRUE(other->deleted);
    EXPECT_FALSE(fresh->deleted);
    EXPECT_EQ(fresh->opens, 1);
    EXPECT_EQ(manager->GetOutputterCount(), 1);
    EXPECT_EQ(manager->GetOutputter(0), outputter);
}

// The free SetOutputter deletes an outputter on failure only when the manager
// did not take it: a failed Close of the old list must not cost the new one.
TEST_F(TraceManager, FreeSetOutputterDeletesOnlyWhatTheManagerDidNotTake) {
    // answer is what SetOutputter returns, newDeleted whether the new outputter was freed, and
    // count how many outputters are held afterwards.
    struct Case {
        const char* what;
        bool oldCloseFails;
        bool newOpenFails;
        bool answer;
        bool newDeleted;
        int count;
    };
    const Case cases[] = {
        {"all well", false, false, true, false, 1},
        {"old close fails, new taken", true, false, false, false, 1},
        {"new open fails", false, true, false, true, 0},
        {"both fail", true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may leave an outputter that refuses to close.
        static_cast<void>(manager->RemoveAllOutputters());
        auto old = NewRecord();
        old->closeResult = !c.oldCloseFails;
        ASSERT_TRUE(AddOutputter(new TestOutputter(old)));

        auto fresh = NewRecord();
        fresh->openResult = !c.newOpenFails;
        auto* outputter = new TestOutputter(fresh);
        // A failed Close of the old list makes the answer false, yet the new outputter is still
        // held; only a failed Open gets the new one deleted.
        EXPECT_EQ(SetOutputter(outputter), c.answer);
        EXPECT_TRUE(old->deleted);
        EXPECT_EQ(fresh->deleted, c.newDeleted);
        EXPECT_EQ(GetOutputterCount(), c.count);
        // Logging through it proves the held outputter was not freed and is still written to.
        if (c.count == 1) {
            EXPECT_EQ(manager->GetOutputter(0), outputter);
            // Still alive and in use.
            Manager::Log(LogEntry("f", 1, 0, USER, "after"));
            EXPECT_EQ(fresh->entries.size(), 1u);
        }
    }
    // A null outputter answers false and leaves nothing held.
    EXPECT_FALSE(SetOutputter(nullptr));
    EXPECT_EQ(GetOutputterCount(), 0);
}

// Like the member version, the free AddOutputter does not delete an outputter it refused; the
// caller must.
TEST_F(TraceManager, FreeFunctionsWorkOnTheProcessManager) {
    auto record = NewRecord();
    record->openResult = false;
    auto* refused = new TestOutputter(record);
    EXPECT_FALSE(AddOutputter(refused));
    EXPECT_FALSE(record->deleted);
    delete refused;

    ASSERT_TRUE(AddOutputter(new TestOutputter(NewRecord())));
    EXPECT_EQ(GetOutputterCount(), 1);
    EXPECT_EQ(manager->GetOutputterCount(), 1);
    EXPECT_TRUE(RemoveAllOutputters());
    EXPECT_EQ(GetOutputterCount(), 0);
}

// Making a Manager resets the filter, so DisableLevels before it is undone; ending it closes and
// deletes its outputters.
TEST(TraceManagerObject, OwnManagerResetsTheFilterAndDeletesItsOutputters) {
    DisableLevels(Id::TRACE, ERROR);
    auto record = NewRecord();
    {
        Manager own;
        EXPECT_TRUE(IsEnabled(Id::TRACE, ERROR));
        ASSERT_TRUE(own.AddOutputter(new TestOutputter(record)));
        own.AddToErrorHistory(LogEntry("f", 1, 0, ERROR, "own"));
        EXPECT_EQ(own.GetErrorCount(), 1);
        {
            // The same thread may take the lock twice, and a null manager is accepted.
            AutoLockLog lock(&own);
            AutoLockLog again(&own);  // re-entrant
            AutoLockLog none(nullptr);
        }
    }
    EXPECT_EQ(record->closes, 1);
    EXPECT_TRUE(record->deleted);
    // Only the process-wide manager's end makes Instance answer null.
    EXPECT_NE(Manager::Instance(), nullptr);
}

// Many threads trace at once while others change outputters and read the
// history: every entry reaches the outputter whole and the history stays ten.
TEST_F(TraceManager, TracingFromManyThreads) {
    // The record's vector is filled by eight threads through the lock in Output.
    auto record = NewRecord();
    ASSERT_TRUE(manager->AddOutputter(new TestOutputter(record)));

    constexpr int kThreads = 8;
    constexpr int kEntries = 300;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kEntries; ++i) {
                // The thread index goes into the line field, so each entry can be traced back to
                // the thread that wrote it.
                Formatter("src\\thread", t, Id::NONE, ERROR)("thread %d entry %d", t, i);
            }
        });
    }
    std::atomic<int> badReads{0};
    // Runs beside the writers: checks that the newest error is a whole thread entry and that the
    // history never exceeds its size, while adding outputters and reading the list.
    std::thread reader([&] {
        while (!stop) {
            LogEntry entry;
            if (manager->GetError(entry, 0) && entry.GetText().rfind("thread ", 0) != 0) ++badReads;
            if (manager->GetErrorCount() > Manager::kErrorHistorySize) ++badReads;
            // Adds outputters up to four in all; a refused one is freed here because the caller
            // keeps what AddOutputter refuses, and the rest are removed in TearDown.
            if (manager->GetOutputterCount() < 4) {
                auto* extra = new TestOutputter(NewRecord());
                if (!AddOutputter(extra)) delete extra;
            }
            // The answer is dropped; the call only reads the list while other threads write to it.
            manager->GetOutputter(manager->GetOutputterCount() - 1);
        }
    });
    for (auto& writer : writers) writer.join();
    stop = true;
    reader.join();

    EXPECT_EQ(badReads.load(), 0);
    // All 2400 entries reached the first outputter, none lost under contention.
    EXPECT_EQ(record->entries.size(), static_cast<size_t>(kThreads * kEntries));
    EXPECT_EQ(manager->GetErrorCount(), Manager::kErrorHistorySize);
    // Each thread's entries arrived in its own order.
    std::vector<int> next(kThreads, 0);
    // The line field gives the thread; next counts that thread's entries seen so far and must
    // match the number in the text.
    for (const LogEntry& entry : record->entries) {
        const int t = entry.GetLine();
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(entry.GetText(), "thread " + std::to_string(t) + " entry " + std::to_string(next[t]));
        ++next[t];
    }
}

TEST_F(TraceManager, ProbeReadsTheErrorHistory) {
    traceprobe::ErrorCapture errors;
    EXPECT_TRUE(errors.Empty());
    EXPECT_FALSE(errors.Last());
    Formatter("src\\proc2d\\image_processor", 375, 0, ERROR)("Failed to load the image in the image processor.");
    Formatter("src\\theme\\theme", 80, 0, INFORMATION)("not an error");
    Formatter("src\\theme\\theme", 90, 0, ERROR)("Cannot read %s", "a.png");

    EXPECT_EQ(errors.Count(), 2);
    ASSERT_TRUE(errors.Last());
    EXPECT_EQ(*errors.Last(), LogEntry("src\\theme\\theme", 90, 0, ERROR, "Cannot read a.png"));
    const auto all = errors.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].GetLine(), 375);
    EXPECT_TRUE(errors.HasText("Failed to load the image in the image processor."));
    EXPECT_FALSE(errors.HasText("not an error"));
    ASSERT_TRUE(traceprobe::Error(1));
    EXPECT_EQ(traceprobe::Error(1)->GetFile(), "src\\proc2d\\image_processor");
    // Error(1) is the second newest; with two errors there is no Error(2).
    EXPECT_FALSE(traceprobe::Error(2));
}

// Exit-time destructors of other singletons may still trace after the
// manager has gone: Instance answers null and such entries are dropped.
// Runs in a child process of its own, where the order of exit destructors
// is known: the object below is made before the manager, so it ends after it.
struct TracesAfterManagerEnds {
    // Runs at exit after the manager is gone: Instance must answer null and Log must answer true
    // for a dropped entry; _exit ends the process with the result before any other destructor
    // runs.
    ~TracesAfterManagerEnds() {
        const bool gone = Manager::Instance() == nullptr;
        const bool dropped = Manager::Log(LogEntry("f", 1, 0, ERROR, "late"));
        Formatter("src\\late", 2, 0, ERROR)("late %d", 2);
        _exit(gone && dropped ? 42 : 43);
    }
};

// The static is made before the first trace makes the manager, so at std::exit it is destroyed
// after the manager.
void EndProcessAfterTracing() {
    static TracesAfterManagerEnds late;
    Formatter("src\\early", 1, 0, ERROR)("makes the manager");
    std::exit(0);
}

TEST(TraceManagerDeathTest, TracesAfterTheManagerEndedAreDropped) {
    // The threadsafe style starts the child by running the test binary anew, so its statics start
    // with no manager made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 42 means the manager was gone and the late entry was dropped with a true answer;
    // 43 means either check failed.
    EXPECT_EXIT(EndProcessAfterTracing(), ::testing::ExitedWithCode(42), "");
}

}  // namespace
