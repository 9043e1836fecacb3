// The call for a thread's end comes after everything else the thread leaves
// behind: its C++ thread-local objects and the per-thread data of the
// libraries it used, whichever slot that data has.

#include <pthread.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/thread_end.h"

namespace {

std::mutex orderLock;
std::vector<std::string> order;

void Record(const std::string& what) {
    std::lock_guard<std::mutex> guard(orderLock);
    order.push_back(what);
}

struct ThreadObject {
    ~ThreadObject() { Record("thread-local object"); }
};

void LibraryDataGoes(void*) { Record("library's per-thread data"); }
void ThreadEnded(void* argument) { Record(static_cast<const char*>(argument)); }

TEST(ThreadEnd, TheCallComesAfterTheThreadsOwnObjectsAndLibrariesData) {
    // A library's slot made before the first registration, and one made after it.
    pthread_key_t before;
    ASSERT_EQ(pthread_key_create(&before, LibraryDataGoes), 0);
    std::thread([] { EXPECT_TRUE(platform::CallAtThreadEnd(ThreadEnded, const_cast<char*>("warm-up"))); }).join();
    pthread_key_t after;
    ASSERT_EQ(pthread_key_create(&after, LibraryDataGoes), 0);
    order.clear();

    int data = 0;
    std::thread([&] {
        EXPECT_TRUE(platform::CallAtThreadEnd(ThreadEnded, const_cast<char*>("thread ended")));
        thread_local ThreadObject object;
        (void)object;
        pthread_setspecific(before, &data);
        pthread_setspecific(after, &data);
    }).join();
    const std::vector<std::string> expected = {"thread-local object", "library's per-thread data",
                                               "library's per-thread data", "thread ended"};
    EXPECT_EQ(order, expected);
    pthread_key_delete(before);
    pthread_key_delete(after);
}

// A second registration on a thread replaces the first: one call.
TEST(ThreadEnd, OneCallPerThread) {
    order.clear();
    std::thread([] {
        EXPECT_TRUE(platform::CallAtThreadEnd(ThreadEnded, const_cast<char*>("first")));
        EXPECT_TRUE(platform::CallAtThreadEnd(ThreadEnded, const_cast<char*>("second")));
    }).join();
    EXPECT_EQ(order, std::vector<std::string>{"second"});
    EXPECT_FALSE(platform::CallAtThreadEnd(nullptr, nullptr));
}

}  // namespace
