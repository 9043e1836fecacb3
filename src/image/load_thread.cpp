#include "image/load_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "image/image_model.h"
#include "platform/thread_end.h"

namespace orvane {

wxDEFINE_EVENT(EVT_LOAD_IMAGE_FAILED, wxCommandEvent);
wxDEFINE_EVENT(EVT_LOAD_IMAGE_DONE, wxCommandEvent);

namespace detail {

// Shared by the target and every worker that reports to it; the handler is
// cleared under the lock, so a delivery either completes before Detach
// returns or does not happen.
struct LoadTargetLink {
    std::mutex lock;
    wxEvtHandler* handler = nullptr;

    void Deliver(wxEventType type, long loadId) {
        std::lock_guard<std::mutex> guard(lock);
        if (handler == nullptr) return;
        auto* event = new wxCommandEvent(type, 0);
        event->SetExtraLong(loadId);
        wxQueueEvent(handler, event);  // handled later on the interface thread
    }
};

}  // namespace detail

namespace {

std::mutex countLock;
std::condition_variable countChanged;
int runningLoads = 0;
std::atomic<bool> loadsAbandoned{false};

void CountLoad(int delta) {
    // Notified under the lock: a wait that sees the count fall may let the
    // program end, and the worker must be past its last touch of the
    // condition by then.
    std::lock_guard<std::mutex> guard(countLock);
    runningLoads += delta;
    countChanged.notify_all();
}

// A worker's load counts as ended when its thread has ended, past the
// toolkit's own thread code (deleting the thread object, its thread
// bookkeeping, its per-thread data): a program that ends right after the
// count has fallen no longer pulls the toolkit's exit-time clean-up from
// under a worker still inside that code.
void EndLoadAtThreadEnd(void*) { CountLoad(-1); }

}  // namespace

long GetLoadId(const wxCommandEvent& event) { return event.GetExtraLong(); }

LoadTarget::LoadTarget(wxEvtHandler* handler) : link_(std::make_shared<detail::LoadTargetLink>()) {
    link_->handler = handler;
}

LoadTarget::~LoadTarget() { Detach(); }

void LoadTarget::Detach() {
    std::lock_guard<std::mutex> guard(link_->lock);
    link_->handler = nullptr;
}

LoadImageThread::LoadImageThread(const boost::shared_ptr<ImageModel>& document, const LoadTarget& target)
    : wxThread(wxTHREAD_DETACHED), target_(target.GetLink()), document_(document) {
    CountLoad(+1);
}

LoadImageThread::~LoadImageThread() {
    // The document goes (when this was its last owner) before the load counts as ended.
    document_.reset();
    // A worker that ran counts its end when its thread ends, unless that
    // could not be arranged; this one never ran, or it could not.
    if (!endCountedAtThreadEnd_) CountLoad(-1);
}

bool LoadImageThread::Start(const boost::shared_ptr<ImageModel>& document, const LoadTarget& target) {
    LoadImageThread* thread = nullptr;
    try {
        thread = new LoadImageThread(document, target);
    } catch (...) {
        return false;  // no memory for it: as if the system refused the thread
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;  // never ran: a detached thread that did not start is deleted by its maker
        return false;
    }
    return true;
}

wxThread::ExitCode LoadImageThread::Entry() {
    endCountedAtThreadEnd_ = platform::CallAtThreadEnd(EndLoadAtThreadEnd, nullptr);
    wxMutexLocker locked(lock_);
    if (!document_ || document_->IsLoaded()) return 0;
    bool loaded = false;
    try {
        loaded = document_->Load();
    } catch (...) {
        // Whatever went wrong, the window is told: the load failed.
        loaded = false;
    }
    // A concurrent load of the same document got there first and reports for it.
    if (!loaded && document_->IsLoaded()) return 0;
    // The program is ending: nothing would show the result.
    if (AreLoadsAbandoned()) return 0;
    target_->Deliver(loaded ? EVT_LOAD_IMAGE_DONE : EVT_LOAD_IMAGE_FAILED, document_->GetLoadId());
    return 0;
}

int GetRunningLoadCount() {
    std::lock_guard<std::mutex> guard(countLock);
    return runningLoads;
}

void AbandonLoads() { loadsAbandoned.store(true, std::memory_order_release); }

bool AreLoadsAbandoned() { return loadsAbandoned.load(std::memory_order_acquire); }

bool WaitForLoads(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(countLock);
    return countChanged.wait_for(guard, timeout, [] { return runningLoads == 0; });
}

}  // namespace orvane
