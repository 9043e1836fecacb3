// The text button under a real display: its colours by state, its best size,
// and the clicks and navigation requests it queues.

#include <wx/uiaction.h>
#include <wx/utils.h>

#include "widgets/pointer.h"
#include "widgets/text_button.h"
#include "widgets/widget_fixture.h"

namespace {

using kelto::TextButton;

class TextButtonTest : public widgettest::WidgetTest {};

TEST_F(TextButtonTest, BlueButtonColoursFollowTheState) {
    TextButton* button = kelto::CreateBlueTextButton(panel_, wxID_ANY, "Open", wxSize(80, 30));
    button->SetSize(10, 10, 80, 30);
    Settle();
    wxUIActionSimulator mouse;
    // The pointer is moved 50 pixels beyond the frame's bottom-right corner so no hover is left
    // over when the first colour is checked.
    mouse.MouseMove(frame_->GetScreenRect().GetBottomRight() + wxPoint(50, 50));  // away from the frame
    Settle();
    EXPECT_FALSE(kelto::IsMouseInWindow(button));
    EXPECT_EQ(button->GetFillColour(), wxColour(0, 120, 255));
    mouse.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(40, 15));
    Settle();
    EXPECT_TRUE(kelto::IsMouseInWindow(button));
    EXPECT_TRUE(kelto::IsMouseInWindow(panel_));  // a parent of the window under the pointer
    EXPECT_EQ(button->GetFillColour(), wxColour(0, 85, 255));
    // The simulated press goes straight to the handler, and the fill returns to the same value as
    // with no hover.
    Mouse(button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_EQ(button->GetFillColour(), wxColour(0, 120, 255));
    button->Enable(false);
    // When disabled, the fill changes, the state drops to 0 and the text colour stays white.
    EXPECT_EQ(button->GetFillColour(), wxColour(151, 184, 233));
    EXPECT_EQ(button->GetButtonState(), 0);
    EXPECT_EQ(button->GetColours().text, wxColour(255, 255, 255));
    // The press may have captured the mouse. Releasing the capture and moving the pointer away
    // stops the next test from starting with capture or hover.
    if (button->HasCapture()) button->ReleaseMouse();
    mouse.MouseMove(frame_->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    Settle();
}

TEST_F(TextButtonTest, BestSizeIsTheLabelWithMarginsRaisedToTheMinimum) {
    TextButton* button = new TextButton(panel_, wxID_ANY, "Label");
    // A button built directly, not through a Create helper, uses the grey colours.
    EXPECT_EQ(button->GetColours().normal, kelto::greyButtonColours.normal);
    wxCoord w = 0, h = 0;
    button->GetTextExtent("Label", &w, &h);
    const int margin = button->GetCharWidth();
    // The natural size adds one character width on each side horizontally and half of that,
    // rounded down, above and below.
    const wxSize natural(w + 2 * margin, h + 2 * (margin / 2));
    EXPECT_EQ(button->GetBestSize(), natural);
    const struct {
        wxSize minimum;
        wxSize best;
    } cases[] = {
        {wxSize(400, 90), wxSize(400, 90)},
        {wxSize(-1, 90), wxSize(natural.x, 90)},
        {wxSize(1, 1), natural},
        {wxDefaultSize, natural},
    };
    // The minimum raises the best size on each axis separately: -1 keeps the natural value on that
    // axis, and a minimum below the natural size has no effect. InvalidateBestSize makes the
    // toolkit drop its cached best size.
    for (const auto& c : cases) {
        button->SetMinSize(c.minimum);
        button->InvalidateBestSize();
        EXPECT_EQ(button->GetBestSize(), c.best) << c.minimum.x << "," << c.minimum.y;
    }
    EXPECT_EQ(button->GetMinSize(), wxDefaultSize);  // the toolkit's own minimum is untouched
}

TEST_F(TextButtonTest, ClicksCarryTheLabelAndKeysClickOnRelease) {
    TextButton* button = kelto::CreateGreyTextButton(panel_, wxID_ANY, "Reset", wxSize(80, 30));
    button->SetSize(10, 10, 80, 30);
    // A button-up inside clicks, also without a button-down before it; outside it does not.
    Mouse(button, wxEVT_LEFT_UP, wxPoint(5, 5));
    // x 500 lies outside the 80-pixel-wide button, so this release does not click.
    Mouse(button, wxEVT_LEFT_UP, wxPoint(500, 5));
    Mouse(button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    Mouse(button, wxEVT_LEFT_UP, wxPoint(6, 6));
    EXPECT_FALSE(button->HasCapture());
    // Keys: nothing on press, a click on the release of space or Enter.
    EXPECT_TRUE(Key(button, wxEVT_KEY_DOWN, WXK_SPACE));
    // Clicks are queued rather than sent at once. The two from the mouse (the lone release at (5,
    // 5) and the press-and-release pair) arrive only when Deliver runs, and pressing space adds
    // none.
    EXPECT_TRUE(received_.empty());
    Deliver();
    EXPECT_EQ(received_.size(), 2u);
    EXPECT_TRUE(Key(button, wxEVT_KEY_UP, WXK_SPACE));
    EXPECT_TRUE(Key(button, wxEVT_KEY_UP, WXK_RETURN));
    // All three releases are skipped so the key goes on. Space and Enter each queue a click, and
    // 'A' queues nothing.
    EXPECT_TRUE(Key(button, wxEVT_KEY_UP, 'A'));
    EXPECT_TRUE(button->HandleCommand(TextButton::kAcceleratorCommand, button->GetId()));
    button->Enable(false);
    // The accelerator is accepted only while the button is enabled. This brings the total to five:
    // two from the mouse, two from the keys and one from the accelerator.
    EXPECT_FALSE(button->HandleCommand(TextButton::kAcceleratorCommand, button->GetId()));
    Deliver();
    ASSERT_EQ(received_.size(), 5u);
    for (const auto& r : received_) {
        EXPECT_EQ(r.type, wxEVT_BUTTON);
        EXPECT_EQ(r.text, "Reset");
        EXPECT_EQ(r.object, button);
    }
}

TEST_F(TextButtonTest, TabQueuesANavigationRequestAndTheKeyGoesOn) {
    TextButton* button = new TextButton(panel_, wxID_ANY, "Next");
    // Tab and Shift+Tab each queue one navigation request and are still skipped. 'X' is skipped
    // too but queues nothing.
    EXPECT_TRUE(Key(button, wxEVT_KEY_DOWN, WXK_TAB, true));
    EXPECT_TRUE(Key(button, wxEVT_KEY_DOWN, WXK_TAB, false));
    EXPECT_TRUE(Key(button, wxEVT_KEY_DOWN, 'X'));
    EXPECT_TRUE(received_.empty());
    Deliver();
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].type, wxEVT_NAVIGATION_KEY);
    EXPECT_FALSE(received_[0].forward);  // Shift+Tab goes backward
    EXPECT_TRUE(received_[0].fromTab);
    EXPECT_TRUE(received_[1].forward);
}

}  // namespace
