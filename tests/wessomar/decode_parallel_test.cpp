// OpenCV's parallel loops on the library's own threads: every stripe runs
// once, also for loops inside loops and loops from several threads at once;
// a child process made by fork runs its loops on threads of its own; and
// where the system refuses to start threads, a loop runs on fewer of them,
// down to its caller, instead of ending the process.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include "processing/parallel_backend.h"

// AddressSanitizer reserves terabytes of address space: no limit on it there.
#if defined(__SANITIZE_ADDRESS__)
#define PARALLEL_LIMIT_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARALLEL_LIMIT_ADDRESS_SPACE 0
#endif
#endif
#ifndef PARALLEL_LIMIT_ADDRESS_SPACE
#define PARALLEL_LIMIT_ADDRESS_SPACE 1
#endif

namespace {

constexpr int kStripes = 2000;
constexpr int kNestedEvery = 100;
constexpr int kNestedStripes = 50;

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

std::uint64_t VmSizeBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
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
// of them, and, with its address space too small for a thread's stack, can
// start none: its loops still run, on the child's one thread.
TEST(ParallelLoops, ThreadsThatCannotStartLeaveTheLoopToFewerThreads) {
    wessomar::InstallParallelBackend();
    ASSERT_TRUE(LoopRunsEveryStripeOnce());
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "no room for a thread" : "room enough");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            alarm(20);  // a loop that waits for workers that never come ends the child
#if PARALLEL_LIMIT_ADDRESS_SPACE
            if (limited) {
                const rlim_t limit = VmSizeBytes() + (std::uint64_t{4} << 20);
                const rlimit space{limit, limit};
                setrlimit(RLIMIT_AS, &space);
            }
#endif
            bool ok = true;
            for (int round = 0; round < 3; ++round) ok = LoopRunsEveryStripeOnce() && ok;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a stripe did not run once";
    }
}

}  // namespace
