// Child processes: what a child inherits, how its end is read, command-line
// splitting and the process list.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/process.h"

namespace {

using ::testing::ElementsAreArray;

// Answers -100 when the spawn fails or the child outlasts ten seconds, and -1 when no exit code is
// had (as for a child ended by a signal), so a failing expectation shows which of these happened.
int RunToEnd(const std::vector<wxString>& args) {
    platform::ChildProcess child;
    if (!platform::SpawnProcess(args, child) || !child.Wait(10000)) return -100;
    int code = -1;
    return child.GetExitCode(code) ? code : -1;
}

TEST(SpawnProcess, TheChildGetsOnlyTheStandardDescriptors) {
    const int inherited = open("/dev/null", O_RDONLY);  // without close-on-exec
    ASSERT_GE(inherited, 3);
    // The shell exits 0 when the descriptor number is present in its own /proc/self/fd and 1 when
    // it is not; descriptor 2 is checked too, so a probe that could never succeed does not pass by
    // accident.
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(inherited);
    EXPECT_EQ(RunToEnd({"sh", "-c", probe}), 1);
    EXPECT_EQ(RunToEnd({"sh", "-c", "test -e /proc/self/fd/2"}), 0);
    close(inherited);
}

TEST(SpawnProcess, SignalsThisProcessIgnoresAreTheChildsOwnAgain) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    // SIGTERM is ignored only while the child is spawned and restored at once, so only the child
    // could carry the ignored disposition.
    sigaction(SIGTERM, &ignore, &previous);
    platform::ChildProcess child;
    ASSERT_TRUE(platform::SpawnProcess({"sleep", "10"}, child));
    sigaction(SIGTERM, &previous, nullptr);
    // Had the child kept SIGTERM ignored, sleep would run its ten seconds and the five-second wait
    // would fail.
    kill(static_cast<pid_t>(child.Id()), SIGTERM);
    EXPECT_TRUE(child.Wait(5000));
    int code = 0;
    // A child ended by a signal has no exit code to give.
    EXPECT_FALSE(child.GetExitCode(code));
}

TEST(ChildProcess, TellsARunningChildFromOneThatEnded) {
    // The child ends only once the test lets it (the gate file appears), so
    // it is still running when first asked, however slow the machine.
    testsupport::TempDir dir;
    const std::string gate = (dir.Path() / "gate").string();
    platform::ChildProcess child;
    // The gate path is passed as the script's $0.
    ASSERT_TRUE(platform::SpawnProcess(
        {"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exit 6", wxString::FromUTF8(gate)}, child));
    int code = -1;
    // A zero timeout only polls; it does not block.
    EXPECT_FALSE(child.Wait(0));
    EXPECT_FALSE(child.GetExitCode(code));
    // The copy refers to the same child, and closing the original neither ends the child nor
    // empties the copy.
    const platform::ChildProcess copy = child;
    child.Close();
    EXPECT_FALSE(child.IsValid());
    EXPECT_FALSE(child.Wait(-1));  // an empty handle has nothing to wait for
    dir.Write("gate", "");
    EXPECT_TRUE(copy.Wait(-1));
    EXPECT_TRUE(copy.GetExitCode(code));
    EXPECT_EQ(code, 6);
    // A failed spawn, from an empty argument list or a missing program, leaves the handle empty.
    EXPECT_FALSE(platform::SpawnProcess({}, child));
    EXPECT_FALSE(platform::SpawnProcess({"/nonexistent/program"}, child));
    EXPECT_FALSE(child.IsValid());
}

TEST(SplitCommandLine, SplitsWordsAsAShellDoes) {
    struct Case {
        const char* line;
        std::vector<wxString> words;
    };
    const Case cases[] = {
        {"explorer /select, \"/a b/c\"", {"explorer", "/select,", "/a b/c"}},
        {"  sh   -c 'exit 3'  ", {"sh", "-c", "exit 3"}},
        {"a\\ b \"say \\\"hi\\\"\"", {"a b", "say \"hi\""}},
        {"", {}},
    };
    // Cases cover double and single quotes keeping blanks, a backslash before a blank or a quote,
    // runs of blanks, and an empty line giving no words.
    for (const Case& c : cases) EXPECT_THAT(platform::SplitCommandLine(c.line), ElementsAreArray(c.words)) << c.line;
}

TEST(ListProcesses, HoldsThisProcessUnderItsProgramsName) {
    bool found = false;
    platform::ProcessId last = 0;
    for (const platform::ProcessEntry& process : platform::ListProcesses()) {
        // Ids must rise strictly, so the list is sorted and holds no id twice.
        EXPECT_GT(process.id, last);
        last = process.id;
        if (process.id == getpid()) {
            found = true;
            EXPECT_EQ(process.executableName, "offpath_platform_process_tests");
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(platform::ProcessExists(getpid()));
    // Id 0 is never reported as an existing process.
    EXPECT_FALSE(platform::ProcessExists(0));
}

}  // namespace
