// Rows shared out between the calling thread and the helper threads: every
// row is done exactly once and the call returns only then, for any count and
// chunk size, for several callers at once, and where no thread can start.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image/row_chunks.h"

namespace {

constexpr int kChunkRows = 32;
constexpr int kMinRowsForHelpers = 128;
constexpr int kMaxHelpers = 3;

// How often each row of [0, count) was done; the chunks handed out must lie
// inside the count and never be empty.
std::vector<int> DoneCounts(int count, int chunkRows, int maxHelpers) {
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(count > 0 ? count : 0));
    std::atomic<bool> badChunk{false};
    orvane::RunInChunks(count, chunkRows, kMinRowsForHelpers, maxHelpers, [&](int first, int end) {
        if (first < 0 || end > count || first >= end) badChunk = true;
        for (int row = first; row < end && row < count; ++row) done[static_cast<std::size_t>(row)]++;
    });
    EXPECT_FALSE(badChunk);
    std::vector<int> counts;
    for (const auto& d : done) counts.push_back(d.load());
    return counts;
}

// The virtual size of this process, in bytes (from /proc).
long VirtualBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// In a child where the system starts no more threads (its address space has
// no room for another stack), the calling thread does every row itself and
// the call returns. First in this file, so that the child is forked before
// this process has any helper and tries to start its own; helpers that a
// parent had started are not in a child either, and are not waited for.
TEST(RowChunks, WithoutAnyThreadToBeHadTheCallerDoesEveryRow) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for a few pages more, not for a thread's stack.
        rlimit space{};
        space.rlim_cur = space.rlim_max = static_cast<rlim_t>(VirtualBytes() + 2 * 1024 * 1024);
        if (setrlimit(RLIMIT_AS, &space) != 0) _exit(3);
        // Threads that wait take every stack the process kept from threads
        // that ended, until the system refuses one.
        std::atomic<bool> release{false};
        std::vector<std::thread> waiting;
        waiting.reserve(256);
        bool refused = false;
        for (int i = 0; i < 256 && !refused; ++i) {
            try {
                waiting.emplace_back([&release] {
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
            } catch (...) {
                refused = true;
            }
        }
        if (!refused) _exit(4);  // the limit did not keep threads from starting
        constexpr int kCount = 4096;
        static unsigned char done[kCount];
        try {
            orvane::RunInChunks(kCount, kChunkRows, kMinRowsForHelpers, kMaxHelpers, [&](int first, int end) {
                for (int row = first; row < end; ++row) done[row]++;
            });
        } catch (...) {
            _exit(5);  // a refused thread must not reach the caller
        }
        release = true;
        for (std::thread& thread : waiting) thread.join();
        for (unsigned char d : done) {
            if (d != 1) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 4) << "threads still started under the limit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RowChunks, EveryRowIsDoneExactlyOnce) {
    struct Case {
        int count;
        int chunkRows;
        int maxHelpers;
    } const cases[] = {
        {0, kChunkRows, kMaxHelpers},
        {1, kChunkRows, kMaxHelpers},
        {127, kChunkRows, kMaxHelpers},
        {128, kChunkRows, kMaxHelpers},
        {129, kChunkRows, kMaxHelpers},
        {798, kChunkRows, kMaxHelpers},
        {100000, kChunkRows, kMaxHelpers},
        {1000, 1, kMaxHelpers},
        {1000, 5000, kMaxHelpers},
        {1000, kChunkRows, 0},
        {1000, 0, kMaxHelpers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, chunks of " << c.chunkRows << ", " << c.maxHelpers
                                        << " helpers");
        const std::vector<int> counts = DoneCounts(c.count, c.chunkRows, c.maxHelpers);
        int wrong = 0;
        for (int n : counts) wrong += n != 1;
        EXPECT_EQ(wrong, 0);
    }
}

// Several threads at once, each many times over: the helpers serve every
// caller, and no caller returns before its own rows are done (every chunk is
// slow, so that helpers take some and a caller that did not wait for them
// would find their rows undone).
TEST(RowChunks, SeveralCallersAtOnceEachGetTheirRowsDone) {
    constexpr int kCallers = 6;
    constexpr int kCalls = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        callers.emplace_back([&, t] {
            for (int call = 0; call < kCalls; ++call) {
                const int count = 128 + 97 * t + call;
                std::vector<unsigned char> done(static_cast<std::size_t>(count), 0);
                orvane::RunInChunks(count, kChunkRows, kMinRowsForHelpers, kMaxHelpers, [&](int first, int end) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    for (int row = first; row < end; ++row) done[static_cast<std::size_t>(row)]++;
                });
                for (unsigned char d : done) {
                    if (d != 1) {
                        ++failures;
                        break;
                    }
                }
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
