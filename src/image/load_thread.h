#pragma once
// Loading a document on a worker thread and handing the result back to the
// interface thread.
//
// The window that starts loads owns a LoadTarget. A LoadImageThread runs the
// document's Load and queues one command event, EVT_LOAD_IMAGE_DONE or
// EVT_LOAD_IMAGE_FAILED, to the target's handler; the event carries the
// document's load id (GetLoadId), so the window can tell a result of its
// current document from that of a load it has since replaced. When the
// target has been detached (the window is going) nothing is queued, and the
// worker never touches a window otherwise.
//
// Every load sends exactly one result: a Load that throws (an allocation that
// failed, anything) counts as failed. Only once the loads are abandoned (the
// program is ending) is nothing sent.
//
// Running loads are counted until their worker thread has ended, past the
// toolkit's own thread-exit code; WaitForLoads lets the application wait, for
// a bounded time, for those still running when it ends, after AbandonLoads
// has told them to give up, before the toolkit's exit-time clean-up runs.

#include <chrono>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <wx/event.h>
#include <wx/thread.h>

namespace orvane {

class ImageModel;

wxDECLARE_EVENT(EVT_LOAD_IMAGE_FAILED, wxCommandEvent);
wxDECLARE_EVENT(EVT_LOAD_IMAGE_DONE, wxCommandEvent);

// The load id that a result event carries.
long GetLoadId(const wxCommandEvent& event);

namespace detail {
struct LoadTargetLink;
}

// The receiving end of load results, owned by the window that starts loads
// (made with the window's event handler). Destroying it, or Detach, ends
// every delivery to the handler: afterwards no worker queues anything to it.
class LoadTarget {
public:
    explicit LoadTarget(wxEvtHandler* handler);
    ~LoadTarget();
    LoadTarget(const LoadTarget&) = delete;
    LoadTarget& operator=(const LoadTarget&) = delete;

    // Waits for a delivery in progress, then stops all further ones.
    void Detach();
    const std::shared_ptr<detail::LoadTargetLink>& GetLink() const { return link_; }

private:
    std::shared_ptr<detail::LoadTargetLink> link_;
};

// A detached worker that loads one document. It keeps the document alive
// until it ends and deletes itself when done.
class LoadImageThread : public wxThread {
public:
    LoadImageThread(const boost::shared_ptr<ImageModel>& document, const LoadTarget& target);
    ~LoadImageThread() override;

    // Makes and runs a worker for the document; false (nothing runs) when the
    // system refused the thread.
    [[nodiscard]] static bool Start(const boost::shared_ptr<ImageModel>& document, const LoadTarget& target);

protected:
    // Loads the document unless it is loaded already and queues the result.
    ExitCode Entry() override;

private:
    std::shared_ptr<detail::LoadTargetLink> target_;
    boost::shared_ptr<ImageModel> document_;
    wxMutex lock_;
    bool endCountedAtThreadEnd_ = false;  // set by Entry: its thread's end counts the load's
};

// Loads made and not yet ended: the worker has let the document go and its
// thread has run its last instruction of the toolkit's (or never started).
int GetRunningLoadCount();
// For the end of the program: from now on every load, running or still to
// start, gives up at its next check (before each block it unpacks, and
// before the image goes to the processing library) and fails, removing what
// it unpacked; no result is sent any more. Any thread.
void AbandonLoads();
bool AreLoadsAbandoned();
// Waits until no load is running or the time is up; true when none runs.
[[nodiscard]] bool WaitForLoads(std::chrono::milliseconds timeout);

}  // namespace orvane
