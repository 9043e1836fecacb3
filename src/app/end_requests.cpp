#include "app/end_requests.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "image/load_thread.h"
#include "platform/display_loss.h"
#include "platform/end_requests.h"
#include "platform/native_dialogs.h"

namespace orvane {

namespace {

// The modal dialogs being shown, innermost last. Once the end is requested,
// no further one is shown (it would hold the end up): it answers Cancel at once.
class ShownDialogs : public wxModalDialogHook {
public:
    void EndRequested() { ending_ = true; }

    // Cancels each, innermost first: one that runs the toolkit's own modal
    // loop through EndModal, a native one (a message box) through the desktop.
    void CancelAll() {
        const std::vector<wxDialog*> shown = dialogs_;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            wxDialog* dialog = *it;
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            } else {
                // A window that is no native dialog is closed with the rest at the end.
                static_cast<void>(platform::CancelNativeDialog(dialog->GetHandle()));
            }
        }
    }

protected:
    int Enter(wxDialog* dialog) override {
        if (ending_) return wxID_CANCEL;
        dialogs_.push_back(dialog);
        return wxID_NONE;  // shown as usual
    }
    void Exit(wxDialog* dialog) override {
        dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
    }

private:
    std::vector<wxDialog*> dialogs_;
    bool ending_ = false;
};

ShownDialogs shownDialogs;
bool watching = false;

void EndOnRequest() {
    AbandonLoads();
    shownDialogs.EndRequested();
    shownDialogs.CancelAll();
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top != nullptr) {
        top->Close(true);
    } else if (wxTheApp != nullptr) {
        wxTheApp->ExitMainLoop();
    }
    // The closed window goes, and the loop ends, in the next idle pass: a
    // request that came while nothing else happens must not wait for an event.
    wxWakeUpIdle();
}

}  // namespace

void HandleEndRequests() {
    if (!watching) {
        shownDialogs.Register();
        watching = true;
    }
    // Without the routing an end request ends the viewer at once; what its
    // loads unpacked then goes at the next start (stale unpack folders).
    static_cast<void>(platform::HandleEndRequests(EndOnRequest));
    // A lost display ends the viewer at once, from within the toolkit.
    platform::RemoveEndRemovalsOnDisplayLoss();
}

void StopWatchingDialogs() {
    if (!watching) return;
    shownDialogs.Unregister();
    watching = false;
}

}  // namespace orvane
