#pragma once
// A shown frame with a panel for the controls under test, mouse and key
// events handed straight to a control's handler, and a record of the events
// the controls queue to the panel.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "platform/pointer_confinement.h"

namespace widgettest {

// An event as the panel received it.
struct Received {
    wxEventType type;
    int id;
    int value;  // the command event's int, or the scroll position
    int orientation;
    wxObject* object;
    std::string text;
    bool forward = false;  // navigation only
    bool fromTab = false;
};

// Keeps every confinement request: "confine l,t,r,b" and "release".
class RecordingConfiner : public platform::PointerConfiner {
public:
    void Confine(const platform::ScreenRect& r) override;
    void Release() override;
    std::vector<std::string> requests;
};

class WidgetTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands a mouse event at the client point to the window's handler.
    void Mouse(wxWindow* window, wxEventType type, wxPoint point = wxPoint(1, 1));
    // Hands a key event to the window's handler; answers whether it was skipped.
    bool Key(wxWindow* window, wxEventType type, int keyCode, bool shift = false);
    // Delivers what the controls queued.
    void Deliver();
    // Lets the toolkit settle (show, size, paint).
    void Settle();

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<Received> received_;
    RecordingConfiner confiner_;

private:
    platform::PointerConfiner* previousConfiner_ = nullptr;
};

// A bitmap of one colour.
wxBitmap SolidBitmap(int width, int height, const wxColour& colour);
// The colour of a pixel of what was drawn into a bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);

}  // namespace widgettest
