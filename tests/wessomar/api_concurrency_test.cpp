// Calls on different handles from several threads at once give what they give
// one at a time.
#include <atomic>
#include <thread>

#include "api_fixtures.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

// Runs one mixed workload on eight handles, first one after another to record reference pictures,
// then in three rounds with each handle on its own thread, and requires every threaded result to
// match its reference pixel for pixel. The second test shares one handle among four rendering
// threads while a fifth destroys it, and requires each bitmap to keep the full 200 x 100 size and
// the handle to render nothing afterwards.
TEST(ConcurrencyTest, DifferentHandlesOnDifferentThreads) {
    testsupport::TempDir dir;
    const std::string grey = WritePng(dir, "g.png", DistinctGrey(300, 200));
    const std::string colour = WritePng(dir, "c.png", DistinctColour(300, 200));

    // What each thread's work gives when done alone.
    auto work = [&](int index, cv::Mat* out) {
        const int h = ImageProcessor2DCreate();
        if (ImageProcessor2DLoadImage(h, index % 2 ? colour.c_str() : grey.c_str()) == 0) return false;
        ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 1);
        ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, index * 5);
        ImageProcessor2DEnableAlgo(h, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, index % 3 == 0);
        ImageProcessor2DEnableAlgo(h, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM, index % 4 == 0);
        // The local processor's bitmap is only released, never compared; its calls just overlap
        // with the other threads' work.
        const int local = LocalProcessor2DCreate(h, index % 2, 64, 64);
        WsmBitmapBlock* part = LocalProcessor2DExecute(local, 20, 20, nullptr, nullptr);
        if (part == nullptr) return false;
        part->release(part);
        LocalProcessor2DDestroy(local);
        // The state is read and set back before rendering, so the comparison also covers that
        // round trip.
        const std::string state = ImageProcessor2DGetState(h);
        bool ok = ImageProcessor2DSetState(h, state.c_str()) != 0;
        Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(h));
        ok = ok && bitmap != nullptr;
        if (ok) *out = PictureOf(bitmap.get());
        ImageProcessor2DDestroy(h);
        return ok;
    };

    constexpr int kThreads = 8;
    std::vector<cv::Mat> alone(kThreads);
    // The references come first, one at a time; if any handle fails on its own, the threaded
    // rounds are skipped.
    for (int i = 0; i < kThreads; ++i) ASSERT_TRUE(work(i, &alone[i]));

    for (int round = 0; round < 3; ++round) {
        std::vector<cv::Mat> together(kThreads);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // Each thread copies its own index i, and the result vector is sized beforehand, so
            // threads write separate elements and nothing reallocates.
            threads.emplace_back([&, i] {
                if (!work(i, &together[i])) ++failures;
            });
        }
        for (auto& t : threads) t.join();
        ASSERT_EQ(failures.load(), 0);
        for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(SamePixels(together[i], alone[i])) << "thread " << i;
    }
}

TEST(ConcurrencyTest, OneHandleSharedByThreadsStaysConsistent) {
    testsupport::TempDir dir;
    const int h = ImageProcessor2DCreate();
    ASSERT_NE(ImageProcessor2DLoadImage(h, WritePng(dir, "g.png", DistinctGrey(200, 100)).c_str()), 0);
    ASSERT_NE(ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 1), 0);
    std::atomic<bool> bad{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                // The brightness stays within 0 to 99: thread 3 at k 49 gives (150 + 49) % 100 =
                // 99.
                ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, (i * 50 + k) % 100);
                WsmBitmapBlock* b = ImageProcessor2DGetProcessedHBITMAP(h);
                // Null once the handle is gone; before that, whole bitmaps.
                if (b != nullptr && (b->info.bmWidth != 200 || b->info.bmHeight != 100)) bad = true;
                if (b) b->release(b);
            }
        });
    }
    // Destroying the handle while others use it is safe too.
    threads.emplace_back([&] {
        // The short wait lets the workers start, so the destroy can land while they are mid-loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ImageProcessor2DDestroy(h);
    });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(bad);
    // Once destroyed, the old handle number gives no bitmap.
    EXPECT_EQ(ImageProcessor2DGetProcessedHBITMAP(h), nullptr);
}

}  // namespace
}  // namespace wessomar_test
