// A load whose worker thread the system refuses: the main panel answers that
// the load did not start, and the user learns of it as of any failed load.
//
// The test stands in for the system's thread call of the whole process: armed,
// it refuses the next thread asked for, as a system out of threads does.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/main_frame.h"
#include "app/main_panel.h"

namespace {

std::atomic<bool> refuseNextThread{false};
std::atomic<int> threadsRefused{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto system = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refuseNextThread.exchange(false)) {
        ++threadsRefused;
        return EAGAIN;
    }
    return system(thread, attributes, start, argument);
}

namespace {

using LoadRefused = apptest::ViewerTest;

TEST_F(LoadRefused, ALoadWithoutAWorkerAnswersFalseAndFailsAsAnyLoad) {
    const std::string path = apptest::WriteHalvesDicom(Path("halves.dcm"), 40, 30, 20);
    // A load that starts: true, and it shows (it also makes whatever a first
    // load makes, so that the refused thread below is the worker's).
    ASSERT_TRUE(Open(path));
    ASSERT_TRUE(Panel()->IsDocumentReady());

    struct Case {
        const char* how;
        bool (*open)(orvane::MainFrame& frame, const wxString& path);
    };
    const Case cases[] = {
        {"the panel",
         [](orvane::MainFrame& frame, const wxString& p) {
             return frame.GetMainPanel()->LoadImage(p);
         }},
        {"the main window, as the command line",
         [](orvane::MainFrame& frame, const wxString& p) {
             return frame.OpenFile(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::DialogRecorder dialogs;
        threadsRefused = 0;
        refuseNextThread = true;
        const bool started = c.open(*frame_, wxString::FromUTF8(path));
        refuseNextThread = false;
        ASSERT_EQ(threadsRefused.load(), 1);
        EXPECT_FALSE(started);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].message, "Failed to load image.");
        EXPECT_FALSE(Panel()->IsDocumentReady());
    }

    // The next load starts again.
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(Panel()->IsDocumentReady());
}

}  // namespace
