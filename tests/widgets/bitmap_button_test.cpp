// Bitmap push and toggle buttons under a real display: the state each mouse
// sequence leaves, the bitmap painted for it, and the events queued to the parent.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "theme/image_ids.h"
#include "theme/theme.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_toggle_button.h"
#include "widgets/widget_fixture.h"

namespace {

using kelto::BitmapButtonBase;
using widgettest::PixelAt;
using widgettest::SolidBitmap;

// Four distinct solid colours, so a single pixel tells which state's bitmap was painted.
const wxColour kNormal(10, 200, 10), kHover(200, 200, 10), kPressed(10, 10, 200), kDisabled(90, 90, 90);

class BitmapButtonTest : public widgettest::WidgetTest {
protected:
    template <class Button>
    Button* Make() {
        // The button is a child of the fixture's panel; each test either destroys it or leaves it
        // to the panel.
        auto* button = new Button(panel_, wxID_ANY);
        // Bitmaps go in state order: normal, hover, pressed, disabled, each 20 by 10.
        button->SetBitmaps(SolidBitmap(20, 10, kNormal), SolidBitmap(20, 10, kHover), SolidBitmap(20, 10, kPressed),
                           SolidBitmap(20, 10, kDisabled));
        // The button is 24 by 30, wider and taller than its bitmap, so it has background to the
        // right of the bitmap and above and below it.
        button->SetSize(10, 10, 24, 30);
        return button;
    }
    // What the button paints: the colour in the bitmap's place and the background beside it.
    static wxColour Painted(BitmapButtonBase* button, wxColour* background = nullptr) {
        // The memory DC sits in its own scope so the drawing is in the bitmap, with the DC
        // deselected, before any pixel is read.
        wxBitmap surface(button->GetClientSize());
        {
            wxMemoryDC dc(surface);
            button->Draw(dc);
        }
        // x 22 is past the bitmap's 20 columns, so this pixel is background.
        if (background) *background = PixelAt(surface, 22, 2);
        return PixelAt(surface, 5, 15);  // the bitmap lies at x 0, y 30 / 2 - 10 / 2 = 10
    }
};

// Mouse sequences on a push button, each from a fresh button: the state they
// leave and the clicks they make.
TEST_F(BitmapButtonTest, PushButtonStatesAndClicks) {
    const wxEventType down = wxEVT_LEFT_DOWN, up = wxEVT_LEFT_UP, enter = wxEVT_ENTER_WINDOW,
                      leave = wxEVT_LEAVE_WINDOW, dclick = wxEVT_LEFT_DCLICK;
    // `out` is beyond the 24-pixel width, so it is off the button.
    const wxPoint in(5, 5), out(60, 5);
    // A double click gives two clicks: one for down and up, and a second for the double-click
    // event and its up. It ends in normal because no enter event was sent. A release with no press
    // before it makes no click.
    const struct {
        const char* name;
        std::vector<std::pair<wxEventType, wxPoint>> steps;
        int state;
        int clicks;
    } cases[] = {
        {"untouched", {}, BitmapButtonBase::kNormal, 0},
        {"hovered", {{enter, in}}, BitmapButtonBase::kHover, 0},
        {"hovered and left", {{enter, in}, {leave, out}}, BitmapButtonBase::kNormal, 0},
        {"held", {{enter, in}, {down, in}}, BitmapButtonBase::kPressed, 0},
        {"clicked", {{enter, in}, {down, in}, {up, in}}, BitmapButtonBase::kHover, 1},
        {"released off the button", {{enter, in}, {down, in}, {leave, out}, {up, out}}, BitmapButtonBase::kNormal, 0},
        {"released after a press elsewhere", {{enter, in}, {up, in}}, BitmapButtonBase::kHover, 0},
        {"double click", {{down, in}, {up, in}, {dclick, in}, {up, in}}, BitmapButtonBase::kNormal, 2},
    };
    // Each case gets a fresh button, so no state or capture carries over from the last case.
    for (const auto& c : cases) {
        auto* button = Make<kelto::BitmapButton>();
        for (const auto& [type, point] : c.steps) Mouse(button, type, point);
        EXPECT_EQ(button->GetState(), c.state) << c.name;
        // Only a press not yet released holds the capture.
        EXPECT_EQ(button->HasCapture(), c.state == BitmapButtonBase::kPressed) << c.name;
        // Clicks are only queued; `Deliver` runs the queue, and `received_` fills only then.
        EXPECT_TRUE(received_.empty()) << c.name << ": clicks are queued, not sent";
        Deliver();
        // ASSERT stops this case here when the count is wrong, before the per-event checks.
        ASSERT_EQ(static_cast<int>(received_.size()), c.clicks) << c.name;
        for (const auto& r : received_) {
            EXPECT_EQ(r.type, wxEVT_BUTTON);
            EXPECT_EQ(r.id, button->GetId());
            EXPECT_EQ(r.object, button);
        }
        // A held case still has the capture; it is released before `Destroy` so it does not
        // outlive the button.
        if (button->HasCapture()) button->ReleaseMouse();
        received_.clear();
        button->Destroy();
    }
}

TEST_F(BitmapButtonTest, PaintsTheBitmapOfItsStateAndDisabledFollowsItsOwnFlag) {
    auto* button = Make<kelto::BitmapButton>();
    wxColour background;
    // The area beside the bitmap shows the black of the parent, not a colour of the button's own.
    EXPECT_EQ(Painted(button, &background), kNormal);
    EXPECT_EQ(background, wxColour(0, 0, 0));  // the parent's colour
    Mouse(button, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(Painted(button), kHover);
    Mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_EQ(Painted(button), kPressed);
    // Capture lost: neither pressed nor hover.
    wxMouseCaptureLostEvent lost(button->GetId());
    // The lost-capture event is sent straight to the button's handler, as the toolkit would send
    // it. The explicit release below covers a capture the toolkit still holds.
    button->GetEventHandler()->ProcessEvent(lost);
    if (button->HasCapture()) button->ReleaseMouse();
    EXPECT_EQ(Painted(button), kNormal);

    Mouse(button, wxEVT_ENTER_WINDOW);
    // `Enable` answers true only when the enabled state actually changes.
    EXPECT_TRUE(button->Enable(false));
    EXPECT_FALSE(button->Enable(false));    // no change, no repaint
    EXPECT_EQ(Painted(button), kDisabled);  // also under the pointer
    EXPECT_TRUE(button->Enable(true));
    // A disabled parent does not make the button show its disabled bitmap.
    panel_->Enable(false);
    // The pointer entered before the button was disabled and enabled again, so the button is back
    // in hover.
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kHover);
    // ... but an accelerator command needs the parents enabled as well.
    EXPECT_FALSE(button->HandleCommand(kelto::BitmapButton::kAcceleratorCommand, button->GetId()));
    panel_->Enable(true);
    // A command code other than `kAcceleratorCommand` is refused even when everything is enabled.
    EXPECT_FALSE(button->HandleCommand(0, button->GetId()));
    // The accepted command queues one click, which the size check below counts.
    EXPECT_TRUE(button->HandleCommand(kelto::BitmapButton::kAcceleratorCommand, button->GetId()));
    Deliver();
    EXPECT_EQ(received_.size(), 1u);
}

TEST_F(BitmapButtonTest, ToggleButtonAlternatesAndShowsPressedWhileToggled) {
    auto* button = Make<kelto::BitmapToggleButton>();
    std::vector<int> values;
    // Three press and release pairs toggle the button on, off and on again; each pair queues one
    // event.
    for (int i = 0; i < 3; ++i) {
        Mouse(button, wxEVT_LEFT_DOWN);
        Mouse(button, wxEVT_LEFT_UP);
    }
    EXPECT_TRUE(button->GetValue());
    EXPECT_EQ(button->GetCheck(), 1);
    Mouse(button, wxEVT_ENTER_WINDOW);
    // A toggled button paints its pressed bitmap even under the pointer.
    EXPECT_EQ(Painted(button), kPressed);  // toggled and hovered
    // Since `SetValue` queues nothing, only the three mouse toggles appear in the list below.
    button->SetValue(false);               // no event
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kHover);
    EXPECT_EQ(button->GetCheck(), 0);
    button->Enable(false);
    // A disabled button reports disabled whatever its value.
    button->SetValue(true);
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kDisabled);
    Deliver();
    for (const auto& r : received_) {
        EXPECT_EQ(r.type, wxEVT_TOGGLEBUTTON);
        EXPECT_EQ(r.object, button);
        values.push_back(r.value);
    }
    EXPECT_EQ(values, (std::vector<int>{1, 0, 1}));
}

TEST_F(BitmapButtonTest, BitmapSettersAndBestSize) {
    auto* button = new kelto::BitmapButton(panel_, wxID_ANY);
    // With no bitmaps set, the best size is `wxDefaultSize`.
    EXPECT_EQ(button->GetBestSize(), wxDefaultSize);  // no bitmaps: the toolkit's default
    button->SetSize(24, 30);
    wxColour background;
    EXPECT_EQ(Painted(button, &background), wxColour(0, 0, 0));  // only the background

    const wxBitmap a = SolidBitmap(20, 10, kNormal), b = SolidBitmap(20, 10, kHover),
                   c = SolidBitmap(20, 10, kDisabled);
    auto states = [&]() {
        std::vector<wxColour> colours;
        // Reads the top-left pixel of each state's bitmap, in State order: normal, hover, pressed,
        // disabled.
        for (int s = 0; s < BitmapButtonBase::kStateCount; ++s) {
            colours.push_back(PixelAt(button->GetBitmap(static_cast<BitmapButtonBase::State>(s)), 0, 0));
        }
        return colours;
    };
    // With three bitmaps, pressed takes the hover bitmap.
    button->SetBitmaps(a, b, c);  // hover also for pressed
    EXPECT_EQ(states(), (std::vector<wxColour>{kNormal, kHover, kHover, kDisabled}));
    // A single bitmap fills all four states.
    button->SetBitmap(b);
    EXPECT_EQ(states(), (std::vector<wxColour>{kHover, kHover, kHover, kHover}));
    // The normal bitmap also serves hover and pressed.
    button->SetBitmapWithDisabled(a, c);
    EXPECT_EQ(states(), (std::vector<wxColour>{kNormal, kNormal, kNormal, kDisabled}));
    // Disabled falls back to the normal bitmap, and pressed to the hover one.
    button->SetBitmapWithHover(a, b);
    EXPECT_EQ(states(), (std::vector<wxColour>{kNormal, kHover, kHover, kNormal}));
    // The best size is cached, so it is invalidated before it is read; it then follows the
    // bitmaps' 20 by 10.
    button->InvalidateBestSize();
    EXPECT_EQ(button->GetBestSize(), wxSize(20, 10));
    EXPECT_TRUE(button->AcceptsFocus());
    EXPECT_EQ(button->GetCursor().IsOk(), true);
}

}  // namespace

namespace {

// Through the display server: the pointer enters, presses and releases.
TEST_F(BitmapButtonTest, RealClickThroughTheDisplayServer) {
    auto* button = Make<kelto::BitmapToggleButton>();
    Settle();
    wxUIActionSimulator mouse;
    // (5, 15) in the button is over the bitmap, which is centred vertically in the 30-pixel
    // height.
    mouse.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(5, 15));
    Settle();
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kHover);
    mouse.MouseDown();
    Settle();
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kPressed);
    mouse.MouseUp();
    Settle();
    Deliver();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].type, wxEVT_TOGGLEBUTTON);
    EXPECT_EQ(received_[0].value, 1);
    // Moving well past the frame's corner takes the pointer off the button.
    mouse.MouseMove(frame_->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    Settle();
    // Off the button, a toggled button stays in pressed.
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kPressed);  // toggled, no longer hovered
    button->SetValue(false);
    // Untoggled with the pointer away, it drops to normal, not hover.
    EXPECT_EQ(button->GetState(), BitmapButtonBase::kNormal);
}

}  // namespace

namespace {

// The main panel's way of dressing a tool button from the theme (normal N,
// hover N + 2, pressed N + 3, disabled N + 1) against the built archive: each
// state paints exactly its theme image.
TEST_F(BitmapButtonTest, ToolButtonStatesPaintTheirThemeImages) {
    // PNG decoding is needed for the theme's images; handlers are added only when PNG is missing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    theme::Theme& theme = *theme::Theme::Instance();
    // Every later check depends on this archive, so a failed load ends the test.
    ASSERT_TRUE(theme.Load(wxString(BRINVALE_THEME_DIR) + "/medium.tar"));
    namespace ids = theme::ids;
    // Each state's image is found as an offset from the tool's first image id.
    const int first = ids::kToolbarButtonMirror;
    auto image = [&](int offset) {
        return wxBitmap(theme.GetImage(first + offset));
    };
    auto* button = new kelto::BitmapToggleButton(panel_, wxID_ANY);
    button->SetBitmaps(image(ids::kStateNormal), image(ids::kStateHover), image(ids::kStatePressed),
                       image(ids::kStateDisabled));
    // The height of 40 exceeds the image, so the button has to centre the image vertically.
    button->SetSize(button->GetBestSize().x, 40);
    EXPECT_EQ(button->GetBestSize(), wxSize(36, 36));

    // With an image passed, it draws that image alone on black at x 0, centred in the 40-pixel
    // height: for a 36-pixel image, y = 20 - 18 = 2. Without one, it paints the button itself.
    auto paint = [&](const wxBitmap* alone) {
        wxBitmap surface(button->GetClientSize());
        wxMemoryDC dc(surface);
        if (alone) {
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.DrawBitmap(*alone, 0, 40 / 2 - alone->GetHeight() / 2, true);
        } else {
            button->Draw(dc);
        }
        // Deselecting the bitmap writes the drawing into it before `ConvertToImage` reads it.
        dc.SelectObject(wxNullBitmap);
        return surface.ConvertToImage();
    };
    auto same = [](const wxImage& a, const wxImage& b) {
        // Compares the RGB bytes, three per pixel; alpha is not compared.
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    const struct {
        const char* name;
        std::function<void()> step;
        int offset;
    } steps[] = {
        {"normal", [] {}, ids::kStateNormal},
        {"hover", [&] { Mouse(button, wxEVT_ENTER_WINDOW); }, ids::kStateHover},
        {"toggled", [&] { button->SetValue(true); }, ids::kStatePressed},
        {"disabled", [&] { button->Enable(false); }, ids::kStateDisabled},
    };
    // Steps build on each other: the toggled step is still hovered, and the disabled step is still
    // toggled.
    for (const auto& s : steps) {
        s.step();
        const wxBitmap expected = image(s.offset);
        EXPECT_TRUE(same(paint(nullptr), paint(&expected))) << s.name;
    }
    // The states really differ, so the comparison above tells them apart.
    const wxBitmap normal = image(ids::kStateNormal), hover = image(ids::kStateHover);
    // The hover and normal images differ, so a match above can only come from the right image.
    EXPECT_FALSE(same(paint(&normal), paint(&hover)));
}

}  // namespace
