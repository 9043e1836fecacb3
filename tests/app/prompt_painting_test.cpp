// What the user waits for shows on the screen in the event that changes it,
// together with the picture: a slider's value beside the slider, and the
// rotate, flip and mirror buttons when a load's result arrives (not at the
// next pass of the interface updates, nor at the display's next frame).
// Read from the X server right after the event's handling, before the
// toolkit runs its loop again.

#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>

#include "app/app_fixture.h"
#include "app/color_control_panel.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "app/operate_window.h"
#include "app/x_windows.h"
#include "app/xray_control_panel.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"
#include "widgets/bitmap_toggle_button.h"

namespace {

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

class PromptPainting : public apptest::ViewerTest {
protected:
    void TearDown() override {
        if (Panel()->GetOperateWindow()->IsShown()) Panel()->GetOperateWindow()->Hide();
        apptest::ViewerTest::TearDown();
    }
    void Operate() {
        wxCommandEvent press;
        Panel()->OnOperate(press);
    }
    // The strip of a page's row from its value label to the page's right edge.
    static wxRect ValueStrip(const orvane::ControlPanelRow& row) {
        const wxRect label = row.value->GetScreenRect();
        const wxRect page = row.value->GetParent()->GetScreenRect();
        return wxRect(label.x, label.y, page.GetRight() + 1 - label.x, label.height);
    }
    std::string WritePhoto() {
        wxImage colour(120, 80);
        colour.SetRGB(wxRect(0, 0, 120, 80), 200, 40, 30);
        const std::string path = Path("photo.png");
        return colour.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path : std::string();
    }
};

TEST_F(PromptPainting, WhatAnEventChangesIsOnTheScreenWhenItsHandlingEnds) {
    struct Case {
        const char* name;
        // Opens what the case needs and answers the screen rectangle that the event changes.
        std::function<wxRect()> prepare;
        std::function<void()> event;
    };
    const std::string radiograph = apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);
    const std::string photo = WritePhoto();
    ASSERT_FALSE(photo.empty());
    orvane::XrayControlPanel* xray = nullptr;
    orvane::ColorControlPanel* colour = nullptr;
    const Case cases[] = {
        {"the rotate, flip and mirror buttons when the load's result arrives",
         // First, in a main window that has shown no image yet: the buttons
         // are disabled (by the interface updates), and shown so before the load.
         [&] {
             EXPECT_TRUE(apptest::WaitUntil([&] { return !Panel()->GetRotateButton()->IsEnabled(); }));
             EXPECT_TRUE(apptest::RepaintWhole(frame_));
             EXPECT_TRUE(frame_->OpenFile(wxString::FromUTF8(radiograph)));
             // The worker has finished; its result waits in the queue.
             EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60)));
             const wxRect first = Panel()->GetRotateButton()->GetScreenRect();
             const wxRect last = Panel()->GetMirrorButton()->GetScreenRect();
             return wxRect(first.GetTopLeft(), last.GetBottomRight());
         },
         [&] {
             // The queued result only: no idle time, so no pass of the interface updates.
             wxTheApp->ProcessPendingEvents();
             EXPECT_TRUE(Panel()->IsDocumentReady());
             EXPECT_TRUE(Panel()->GetRotateButton()->IsEnabled());
             EXPECT_TRUE(Panel()->GetFlipButton()->IsEnabled());
             EXPECT_TRUE(Panel()->GetMirrorButton()->IsEnabled());
         }},
        {"a radiograph's brightness value",
         [&] {
             EXPECT_TRUE(Open(radiograph));
             Operate();
             xray = Panel()->GetOperateWindow()->GetXrayPanel();
             EXPECT_TRUE(apptest::RepaintWhole(Panel()->GetOperateWindow()));
             return ValueStrip(xray->GetRows()[0]);
         },
         [&] {
             wxScrollEvent drag(wxEVT_SCROLL_CHANGED, xray->GetRows()[0].slider->GetId(), 40);
             xray->GetEventHandler()->ProcessEvent(drag);
         }},
        {"a radiograph's values after its reset",
         [&] {
             EXPECT_TRUE(Open(radiograph));
             Operate();
             xray = Panel()->GetOperateWindow()->GetXrayPanel();
             wxScrollEvent drag(wxEVT_SCROLL_CHANGED, xray->GetRows()[1].slider->GetId(), 77);
             xray->GetEventHandler()->ProcessEvent(drag);
             EXPECT_TRUE(apptest::RepaintWhole(Panel()->GetOperateWindow()));
             return ValueStrip(xray->GetRows()[1]);
         },
         [&] {
             wxCommandEvent reset(wxEVT_BUTTON, xray->GetResetButton()->GetId());
             xray->GetEventHandler()->ProcessEvent(reset);
         }},
        {"a colour image's hue value",
         [&] {
             EXPECT_TRUE(Open(photo));
             Operate();
             colour = Panel()->GetOperateWindow()->GetColorPanel();
             EXPECT_TRUE(apptest::RepaintWhole(Panel()->GetOperateWindow()));
             return ValueStrip(colour->GetRows()[2]);
         },
         [&] {
             wxScrollEvent drag(wxEVT_SCROLL_CHANGED, colour->GetRows()[2].slider->GetId(), -45);
             colour->GetEventHandler()->ProcessEvent(drag);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxRect strip = c.prepare();
        ASSERT_FALSE(strip.IsEmpty());
        const wxImage before = apptest::GrabScreenRect(strip);
        c.event();
        const wxImage atOnce = apptest::GrabScreenRect(strip);
        // Painted whole afterwards, the windows show everything the event changed.
        EXPECT_TRUE(apptest::RepaintWhole(frame_));
        if (Panel()->GetOperateWindow()->IsShown()) {
            EXPECT_TRUE(apptest::RepaintWhole(Panel()->GetOperateWindow()));
        }
        const wxImage settled = apptest::GrabScreenRect(strip);
        ASSERT_TRUE(before.IsOk() && atOnce.IsOk() && settled.IsOk());
        EXPECT_FALSE(SamePixels(before, settled)) << "the event changed nothing on the screen";
        EXPECT_TRUE(SamePixels(atOnce, settled)) << "the screen showed the change only later";
    }
}

}  // namespace
