#include "image/row_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvane {

namespace {

// Chunks of a count shared by the calling thread and the helpers.
class ChunkQueue {
public:
    ChunkQueue(int count, int chunkRows, const std::function<void(int, int)>& work)
        : count_(count), chunkRows_(chunkRows), chunks_((count + chunkRows - 1) / chunkRows), work_(&work) {}
    int Chunks() const { return chunks_; }
    // Takes chunks and does them until none is left. The work is called only
    // for a chunk taken, so it need not outlive the wait for the taken ones.
    void Drain() {
        for (;;) {
            const int chunk = next_.fetch_add(1);
            if (chunk >= chunks_) return;
            (*work_)(chunk * chunkRows_, std::min(count_, (chunk + 1) * chunkRows_));
            const std::lock_guard<std::mutex> lock(mutex_);
            if (++finished_ == chunks_) allFinished_.notify_all();
        }
    }
    void WaitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        allFinished_.wait(lock, [this] { return finished_ == chunks_; });
    }

private:
    const int count_;
    const int chunkRows_;
    const int chunks_;
    const std::function<void(int, int)>* const work_;
    std::atomic<int> next_{0};
    std::mutex mutex_;
    std::condition_variable allFinished_;
    int finished_ = 0;
};

// Helper threads that wait for queues to drain. They are started as the
// first callers need them and live as long as the process: the pool is
// never destroyed, so that no thread is left waiting on a destroyed lock at
// exit (a helper holds no resource and calls nothing but the work, and only
// while a caller waits for it).
class Helpers {
public:
    static Helpers& Instance() {
        static Helpers* const helpers = new Helpers;
        return *helpers;
    }

    // Offers the queue to `count` helpers, starting those that are not
    // running yet; fewer when the system starts no more threads (a later
    // call tries again, so that helpers come back once the system has room).
    void Offer(const std::shared_ptr<ChunkQueue>& queue, int count) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (started_ < count) {
                try {
                    std::thread([this] { Serve(); }).detach();
                } catch (const std::system_error&) {
                    break;  // no thread to be had: the caller does the rest
                }
                ++started_;
            }
            for (int i = 0; i < std::min(count, started_); ++i) offered_.push_back(queue);
        }
        waiting_.notify_all();
    }

private:
    Helpers() = default;

    void Serve() {
        for (;;) {
            std::shared_ptr<ChunkQueue> queue;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                waiting_.wait(lock, [this] { return !offered_.empty(); });
                queue = std::move(offered_.front());
                offered_.pop_front();
            }
            queue->Drain();
        }
    }

    std::mutex mutex_;
    std::condition_variable waiting_;
    // One entry for each helper a queue was offered to; a queue drained
    // before a helper takes its entry costs that helper nothing.
    std::deque<std::shared_ptr<ChunkQueue>> offered_;
    int started_ = 0;
};

}  // namespace

void RunInChunks(int count, int chunkRows, int minRowsForHelpers, int maxHelpers,
                 const std::function<void(int, int)>& work) {
    if (count <= 0) return;
    auto queue = std::make_shared<ChunkQueue>(count, std::max(1, chunkRows), work);
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int helpers = count < minRowsForHelpers ? 0 : std::min({maxHelpers, hardware - 1, queue->Chunks() - 1});
    if (helpers > 0) Helpers::Instance().Offer(queue, helpers);
    queue->Drain();
    queue->WaitForAll();
}

}  // namespace orvane
