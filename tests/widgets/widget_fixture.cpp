/*
 * Shared fixture for the widget tests. SetUp swaps in a recording pointer confiner, opens a frame
 * at (900, 520) holding a black panel, and binds the panel so button, toggle, scroll and
 * navigation events become entries in received_. Mouse and Key build an event and process it at
 * once on the window's handler. Events a widget queues reach received_ only when Deliver runs the
 * application's pending events. TearDown delivers what is left, destroys the frame and puts the
 * earlier confiner back, so SetUp and TearDown must run as a pair.
 */
#include "widgets/widget_fixture.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

namespace widgettest {

void RecordingConfiner::Confine(const platform::ScreenRect& r) {
    // Each request is stored as text in the form "confine left,top,right,bottom", so tests can
    // compare it with a plain string.
    requests.push_back("confine " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.right) + "," + std::to_string(r.bottom));
}

void RecordingConfiner::Release() { requests.push_back("release"); }

void WidgetTest::SetUp() {
    // The confiner that was installed before is kept so TearDown can restore it once this
    // fixture's confiner goes away.
    previousConfiner_ = platform::SetPointerConfiner(&confiner_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "widgets", wxPoint(900, 520), wxSize(400, 300));
    panel_ = new wxPanel(frame_, wxID_ANY);
    panel_->SetBackgroundColour(wxColour(0, 0, 0));
    auto record = [this](wxEvent& event) {
        // The defaults are value 0, orientation -1 and empty text; each dynamic_cast below fills
        // only the fields that its event class carries.
        Received r{event.GetEventType(), event.GetId(), 0, -1, event.GetEventObject(), {}};
        if (auto* command = dynamic_cast<wxCommandEvent*>(&event)) {
            r.value = command->GetInt();
            r.text = command->GetString().utf8_string();
        }
        if (auto* scroll = dynamic_cast<wxScrollEvent*>(&event)) {
            r.value = scroll->GetPosition();
            r.orientation = scroll->GetOrientation();
        }
        if (auto* navigation = dynamic_cast<wxNavigationKeyEvent*>(&event)) {
            r.forward = navigation->GetDirection();
            r.fromTab = navigation->IsFromTab();
            r.object = navigation->GetEventObject();
        }
        received_.push_back(r);
    };
    // Each Bind needs its own lambda with the exact event class. Every lambda holds a copy of
    // record, which captures this.
    panel_->Bind(wxEVT_BUTTON, [record](wxCommandEvent& e) { record(e); });
    panel_->Bind(wxEVT_TOGGLEBUTTON, [record](wxCommandEvent& e) { record(e); });
    panel_->Bind(wxEVT_SCROLL_CHANGED, [record](wxScrollEvent& e) { record(e); });
    panel_->Bind(wxEVT_SCROLL_THUMBRELEASE, [record](wxScrollEvent& e) { record(e); });
    panel_->Bind(wxEVT_NAVIGATION_KEY, [record](wxNavigationKeyEvent& e) { record(e); });
    frame_->Show();
    Settle();
}

void WidgetTest::TearDown() {
    // Pending events are delivered while the frame and its widgets still exist.
    Deliver();
    frame_->Destroy();
    Settle();
    platform::SetPointerConfiner(previousConfiner_);
}

void WidgetTest::Mouse(wxWindow* window, wxEventType type, wxPoint point) {
    wxMouseEvent event(type);
    event.SetPosition(point);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    // Left-down, motion and double-click report the left button as held, so motion reads as a
    // drag; a left-up reports it released.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION || type == wxEVT_LEFT_DCLICK;
    window->GetEventHandler()->ProcessEvent(event);
}

bool WidgetTest::Key(wxWindow* window, wxEventType type, int keyCode, bool shift) {
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.m_shiftDown = shift;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
    // True means the handler skipped the event and let the key go on to other handlers.
    return event.GetSkipped();
}

void WidgetTest::Deliver() {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void WidgetTest::Settle() {
    // Five rounds of yielding with a 5 ms sleep, about 25 ms in all, give the real display time to
    // apply moves, sizes and pointer changes.
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
}

wxBitmap SolidBitmap(int width, int height, const wxColour& colour) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y) {
    const wxImage image = bitmap.ConvertToImage();
    // The bitmap is converted to an image on each call, so x and y must lie inside the bitmap.
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace widgettest
