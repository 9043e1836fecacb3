// OpenCV's parallel loops on the library's own threads: every stripe runs
// once, also for loops inside loops and loops from several threads at once;
// a child process made by fork runs its loops on threads of its own; and
// where the system refuses to start threads, a loop runs on fewer of them,
// down to its caller, instead of ending the process.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include "processing/parallel_backend.h"

namespace {

constexpr int kStripes = 2000;
constexpr int kNestedEvery = 100;
constexpr int kNestedStripes = 50;
// Loops a child process runs, and the time after which a child that still
// waits (for workers that never come) is ended.
constexpr int kChildRounds = 3;
constexpr unsigned kChildSeconds = 60;

// One loop with loops inside it: true when every stripe, outer and inner, ran once.
bool LoopRunsEveryStripeOnce() {
    std::vector<std::atomic<int>> hits(kStripes);
    std::atomic<int> nested{0};
    cv::parallel_for_(cv::Range(0, kStripes), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            ++hits[static_cast<std::size_t>(i)];
            if (i % kNestedEvery == 0) {
                cv::parallel_for_(cv::Range(0, kNestedStripes),
                                  [&](const cv::Range& inner) { nested += inner.end - inner.start; });
            }
        }
    });
    for (const auto& hit : hits) {
        if (hit != 1) return false;
    }
    return nested == kStripes / kNestedEvery * kNestedStripes;
}

TEST(ParallelLoops, RunOnTheLibrarysThreadsEveryStripeOnce) {
    wessomar::InstallParallelBackend();
    constexpr int kCallers = 4;
    constexpr int kRounds = 20;
    std::atomic<int> good{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                if (LoopRunsEveryStripeOnce()) ++good;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(good, kCallers * kRounds);
}

// The parent's workers exist (a loop ran) when it forks; the child has none
// of them: its first loop makes a pool of its own, and its loops run.
TEST(ParallelLoops, AChildMadeByForkRunsItsLoops) {
    wessomar::InstallParallelBackend();
    ASSERT_TRUE(LoopRunsEveryStripeOnce());
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(kChildSeconds);  // a loop that waits for workers that never come ends the child
        bool ok = true;
        for (int round = 0; round < kChildRounds; ++round) ok = LoopRunsEveryStripeOnce() && ok;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a stripe did not run once";
}

// The threads of this process, from /proc.
int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 8, "Threads:") == 0) return std::stoi(line.substr(8));
    }
    return 0;
}

// The architecture the filter below is written for (0: none it knows).
#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0;
#endif

// From here on the system refuses every new thread of this process, as one
// out of threads does: clone3 answers that it does not exist (the C library
// then takes clone) and clone answers EAGAIN for a thread. False where the
// filter cannot be put in place.
bool RefuseThreads() {
    if (kArchitecture == 0) return false;
    // The flags are clone's first argument; its low half (little-endian) holds CLONE_THREAD.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Ends a child that failed, saying why (the death test shows it).
[[noreturn]] void FailChild(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    _exit(1);
}

// In a process where no loop has run yet (no worker of the pool exists) and
// the system starts no thread: the pool's first loops try to start their
// workers, are refused, and run on the calling thread alone.
void RunLoopsWhereNoThreadCanStart() {
    alarm(kChildSeconds);  // a loop that waits for workers that never come ends the child
    if (ThreadsOfThisProcess() != 1) FailChild("the child has threads before its first loop");
    if (!RefuseThreads()) FailChild("the system's thread calls cannot be refused here");
    try {
        std::thread([] {}).join();
        FailChild("threads still start");
    } catch (const std::system_error&) {
    }
    try {
        for (int round = 0; round < kChildRounds; ++round) {
            if (!LoopRunsEveryStripeOnce()) FailChild("a stripe did not run once");
        }
    } catch (const std::exception& e) {
        FailChild((std::string("a loop threw: ") + e.what()).c_str());
    }
    if (ThreadsOfThisProcess() != 1) FailChild("a worker started");
    _exit(0);
}

// A fresh process (this binary again, running only this test), so that the
// pool has no worker yet, whatever tests ran before in this one.
TEST(ParallelLoopsDeathTest, ThreadsTheSystemRefusesLeaveTheLoopsToTheCaller) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: the pool wants no worker";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLoopsWhereNoThreadCanStart(), testing::ExitedWithCode(0), "");
}

}  // namespace
