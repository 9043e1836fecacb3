// A program with one top-level window for the desktop tests:
//   window_owner <title>
// Ends with 0 when its window is closed. Left behind by a test that ended
// without closing it, it ends by itself once that test is gone, with an exit
// code of its own: an end that no close request brought never passes for one.

#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace {

// The exit code of an owner whose test has gone.
constexpr int kLeftBehind = 3;
// How often the owner looks whether the test that started it is still there.
constexpr int kParentCheckMs = 500;

class OwnerApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        auto* frame = new wxFrame(nullptr, wxID_ANY, argv[1], wxPoint(40, 30), wxSize(320, 240));
        frame->Show();
        parent_ = getppid();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (getppid() != parent_) GetMainLoop()->ScheduleExit(kLeftBehind);
        });
        timer_.Start(kParentCheckMs);
        return true;
    }

private:
    pid_t parent_ = 0;
    wxTimer timer_;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(OwnerApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
