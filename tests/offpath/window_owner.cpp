// A program with one top-level window for the desktop tests:
//   window_owner <title>
// Ends when its window is closed, or after 30 s.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace {

class OwnerApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        auto* frame = new wxFrame(nullptr, wxID_ANY, argv[1], wxPoint(40, 30), wxSize(320, 240));
        frame->Show();
        timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxTheApp->ExitMainLoop(); });
        timer_.StartOnce(30000);
        return true;
    }

private:
    wxTimer timer_;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(OwnerApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
