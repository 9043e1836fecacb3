// The floating adjustment window under a window manager (openbox, started by
// tests/app/under_openbox on a display of its own), driven as a user drives
// it: the pointer drags the main window by the title bar the manager draws,
// and the manager's close key goes to the floating window.

#include <functional>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "app/app_fixture.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "app/operate_window.h"
#include "app/x_windows.h"

namespace {

class UnderWindowManager : public apptest::ViewerTest {
protected:
    void SetUp() override {
        apptest::ViewerTest::SetUp();
        ASSERT_TRUE(WaitFor([&] { return apptest::HasWindowManagerFrame(frame_); }))
            << "no window manager framed the main window";
    }
    void TearDown() override {
        if (Panel()->GetOperateWindow()->IsShown()) Panel()->GetOperateWindow()->Hide();
        apptest::ViewerTest::TearDown();
    }
    orvane::OperateWindow* Window() const { return Panel()->GetOperateWindow(); }
    static bool WaitFor(const std::function<bool()>& condition) { return apptest::WaitUntil(condition); }
    // Shows the floating window and waits until the manager has it on the
    // screen at the main panel's corner.
    void Operate() {
        wxCommandEvent press;
        Panel()->OnOperate(press);
        ASSERT_TRUE(WaitFor([&] { return apptest::HasWindowManagerFrame(Window()); }));
        ASSERT_TRUE(WaitFor([&] { return WindowCorner() == PanelCorner(); }))
            << "the floating window's corner " << WindowCorner().x << ", " << WindowCorner().y << ", the panel's "
            << PanelCorner().x << ", " << PanelCorner().y;
    }
    // The main panel's bottom-right client corner on the screen, and the
    // floating window's bottom-right corner, both as the X server has them.
    wxPoint PanelCorner() const {
        const wxSize client = Panel()->GetClientSize();
        return Panel()->ClientToScreen(wxPoint(client.x, client.y));
    }
    wxPoint WindowCorner() const {
        const wxRect window = apptest::ClientRectOnScreen(Window());
        return window.GetTopLeft() + window.GetSize();
    }
    // Does the user's step until its effect shows, at most three times: on a
    // loaded machine the manager may take a motion before the press that
    // starts its drag, or a key before the click that focused the window.
    // Each step has a third of the test's patience to show its effect, so a
    // step that is merely slow is not done twice.
    static bool Retry(const std::function<void(int attempt)>& step, const std::function<bool()>& effect) {
        constexpr int kAttempts = 3;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            step(attempt);
            if (apptest::WaitUntil(effect, testsupport::kPatience / kAttempts)) return true;
        }
        return false;
    }
    // A point on the title bar the manager draws over the main window.
    wxPoint TitleBarPoint() const {
        const wxRect outer = apptest::OuterRectOnScreen(frame_);
        const wxRect client = apptest::ClientRectOnScreen(frame_);
        return wxPoint(outer.x + outer.width / 2, outer.y + (client.y - outer.y) / 2);
    }
};

// The window manager moves its frame of the main window at each step of the
// drag, and tells the main window only at the release; the floating window
// keeps to the main panel's corner all along.
TEST_F(UnderWindowManager, TheFloatingWindowFollowsTheMainWindowWhileItIsDragged) {
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();

    wxUIActionSimulator pointer;
    const wxPoint grip = TitleBarPoint();
    ASSERT_GT(grip.y, apptest::OuterRectOnScreen(frame_).y) << "the manager draws no title bar";
    pointer.MouseMove(grip);
    apptest::Pump(50);
    pointer.MouseDown();
    apptest::Pump(50);
    wxPoint corner = PanelCorner();
    for (int step = 1; step <= 5; ++step) {
        // The button is still held: the drag goes on.
        ASSERT_TRUE(Retry([&](int attempt) { pointer.MouseMove(grip + wxPoint(step * 25 + attempt, step * 15)); },
                          [&] { return PanelCorner() != corner; }))
            << "the main window did not move, step " << step;
        corner = PanelCorner();
        ASSERT_TRUE(WaitFor([&] { return WindowCorner() == PanelCorner(); }))
            << "step " << step << ": the floating window's corner " << WindowCorner().x << ", " << WindowCorner().y
            << ", the panel's " << PanelCorner().x << ", " << PanelCorner().y;
    }
    pointer.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return WindowCorner() == PanelCorner(); }));
}

// The manager's close key on the floating window only hides it; the
// operation button, an open and a resize of the main window find it again.
TEST_F(UnderWindowManager, TheManagersCloseKeyOnlyHidesTheFloatingWindow) {
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();
    wxWeakRef<orvane::OperateWindow> held(Window());

    // A click on the floating window's top bar gives it the focus (the
    // manager focuses the window clicked); then Alt+F4.
    wxUIActionSimulator user;
    const wxRect window = apptest::ClientRectOnScreen(held);
    user.MouseMove(window.GetTopLeft() + wxPoint(20, 5));
    apptest::Pump(50);
    ASSERT_TRUE(Retry([&](int) { user.MouseClick(); }, [&] { return held->IsActive(); }))
        << "the click did not focus the floating window";
    ASSERT_TRUE(Retry([&](int) { user.Char(WXK_F4, wxMOD_ALT); }, [&] { return !held || !held->IsShown(); }))
        << "the close key did not reach the window";
    apptest::Pump(200);  // idle time, in which a closed frame would go
    ASSERT_TRUE(held) << "the window was destroyed";
    EXPECT_FALSE(held->IsShown());

    Operate();
    EXPECT_EQ(Window(), held.get());
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("other.dcm"), 300, 200, 100)));
    EXPECT_EQ(held->GetMode(), orvane::OperateWindow::kXray);
    frame_->SetSize(frame_->GetSize() + wxSize(60, 40));
    EXPECT_TRUE(WaitFor([&] { return WindowCorner() == PanelCorner(); }));
}

}  // namespace
