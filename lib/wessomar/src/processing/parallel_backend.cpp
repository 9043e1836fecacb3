#include "processing/parallel_backend.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core/parallel/parallel_backend.hpp>

namespace wessomar {

namespace {

using Body = cv::parallel::ParallelForAPI::FN_parallel_for_body_cb_t;

// Worker threads started when a loop first wants them and kept for the
// process's life (a pool is never destroyed: a worker may still wait on it
// while the process ends). One loop at a time uses them; a loop that
// finds them busy runs on its calling thread, and so does a loop started
// inside a loop (on the loop's caller or on a worker). No thread-local
// state: the library is loaded at run time, and the leak checker of the
// sanitizer builds cannot walk such a library's thread-local blocks.
class Pool {
public:
    explicit Pool(int wanted) : wanted_(std::max(1, wanted)) {}

    int Threads() const { return wanted_; }

    void Run(int tasks, Body body, void* data) {
        if (busy_.exchange(true, std::memory_order_acquire)) {
            body(0, tasks, data);
            return;
        }
        StartWorkers(std::min(tasks, wanted_) - 1);
        {
            std::lock_guard<std::mutex> guard(lock_);
            body_ = body;
            data_ = data;
            tasks_ = tasks;
            next_.store(0);
            working_ = workers_;
            ++generation_;
        }
        wake_.notify_all();
        Take();
        {
            std::unique_lock<std::mutex> guard(lock_);
            done_.wait(guard, [this] { return working_ == 0; });
            body_ = nullptr;
        }
        busy_.store(false, std::memory_order_release);
    }

private:
    // Tasks one at a time until none are left. OpenCV's bodies hand their
    // exceptions to the loop's caller themselves; one that escaped would end
    // the process on a worker.
    void Take() {
        for (int task = next_++; task < tasks_; task = next_++) {
            try {
                body_(task, task + 1, data_);
            } catch (...) {
            }
        }
    }

    // Tries to have `count` workers; those the system refuses are left out
    // (and tried again by a later loop).
    void StartWorkers(int count) {
        while (workers_ < count) {
            try {
                // It takes the loops after the current generation, the coming one first.
                std::thread(&Pool::Work, this, generation_).detach();
            } catch (...) {
                return;
            }
            std::lock_guard<std::mutex> guard(lock_);
            ++workers_;
        }
    }

    void Work(std::uint64_t seen) {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [&] { return generation_ != seen; });
                seen = generation_;
            }
            Take();
            {
                std::lock_guard<std::mutex> guard(lock_);
                --working_;
            }
            done_.notify_one();
        }
    }

    const int wanted_;
    std::atomic<bool> busy_{false};  // set by the loop that uses the workers
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;
    int workers_ = 0;
    int working_ = 0;  // workers that have not yet finished the current loop
    Body body_ = nullptr;
    void* data_ = nullptr;
    int tasks_ = 0;
    std::atomic<int> next_{0};
};

// The pool in use, with the process it belongs to. A child process made by
// fork has none of the parent's workers (and the pool's locks may have been
// held by one of them): its first loop makes a pool of its own, and the
// parent's is left as it is.
struct OwnedPool {
    Pool* pool;
    pid_t owner;
};
std::atomic<OwnedPool*> currentPool{nullptr};

OwnedPool* NewPool() {
    return new OwnedPool{new Pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))), getpid()};
}

Pool& ProcessPool() {
    OwnedPool* current = currentPool.load();
    if (current->owner != getpid()) {
        OwnedPool* fresh = NewPool();
        if (currentPool.compare_exchange_strong(current, fresh)) {
            current = fresh;
        } else {
            delete fresh->pool;  // never used: no worker of its own yet
            delete fresh;
        }
    }
    return *current->pool;
}

class Backend final : public cv::parallel::ParallelForAPI {
public:
    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override {
        if (tasks <= 0) return;
        if (tasks == 1) {
            body(0, 1, data);
            return;
        }
        ProcessPool().Run(tasks, body, data);
    }
    int getThreadNum() const override { return 0; }
    int getNumThreads() const override { return ProcessPool().Threads(); }
    int setNumThreads(int) override { return getNumThreads(); }
    const char* getName() const override { return "wessomar"; }
};

struct Installer {
    Installer() { InstallParallelBackend(); }
} installer;

}  // namespace

void InstallParallelBackend() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            currentPool.store(NewPool());
            cv::parallel::setParallelForBackend(std::make_shared<Backend>(), false);
        } catch (...) {
            // OpenCV keeps its own then.
        }
    });
}

}  // namespace wessomar
