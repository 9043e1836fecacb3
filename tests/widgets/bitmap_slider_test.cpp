// The bitmap slider under a real display: its geometry with the built-in
// thumb, dragging with the queued scroll events, and the pointer confinement
// it asks the platform for.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "harness/test_support.h"
#include "platform/pointer_confinement.h"
#include "widgets/bitmap_slider.h"
#include "widgets/widget_fixture.h"

// Screen points in failure messages.
void PrintTo(const wxPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

namespace {

using kelto::BitmapSlider;

class BitmapSliderTest : public widgettest::WidgetTest {
protected:
    // A slider 100 wide at (20, 40) in the panel; the built-in thumb is 11 by 13.
    BitmapSlider* Make(int value, int min, int max) {
        BitmapSlider* slider = kelto::CreateBitmapSlider(panel_, wxID_ANY, value, min, max);
        slider->SetSize(20, 40, 100, 13);
        return slider;
    }
    std::string ScreenRectOf(BitmapSlider* slider) {
        const wxPoint p = slider->GetScreenPosition();
        return "confine " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.x + 99) + "," +
               std::to_string(p.y + 12);
    }
    void Finish(BitmapSlider* slider) {
        if (slider->HasCapture()) slider->ReleaseMouse();
    }
};

TEST_F(BitmapSliderTest, GeometryWithTheBuiltInThumb) {
    BitmapSlider* slider = Make(0, 0, 255);
    EXPECT_EQ(slider->GetBestSize(), wxSize(wxDefaultCoord, 13));
    EXPECT_EQ(slider->GetTrackLeft(), 10);
    EXPECT_EQ(slider->GetTrackRight(), 89);

    // Position to value: integer steps when the range is not smaller than the
    // span of 80, rounding when it is.
    const struct {
        int min, max, x, value;
    } cases[] = {
        {0, 255, -20, 0},
        {0, 255, 10, 0},
        {0, 255, 11, 3},
        {0, 255, 47, 117},
        {0, 255, 88, 248},
        {0, 255, 89, 255},
        {0, 255, 300, 255},
        {0, 10, 47, 5},
        {0, 10, 50, 5},
        {0, 10, 54, 6},
        {0, 10, 11, 0},
        {-5, 5, 50, 0},
        {7, 7, 30, 7},
        {1, 40, 50, 21},
        // Ranges whose products, or whose width itself, pass an int's.
        {0, 100000000, 47, 46250000},
        {-2000000000, 2000000000, 50, 0},
        {-2000000000, 2000000000, 89, 2000000000},
    };
    for (const auto& c : cases) {
        slider->SetValueAndRange(c.min, c.min, c.max);
        EXPECT_EQ(slider->PositionToValue(c.x), c.value) << c.min << ".." << c.max << " at " << c.x;
    }

    // Drawn and hit-tested thumb: one pixel apart at the maximum.
    slider->SetValueAndRange(255, 0, 255);
    EXPECT_EQ(slider->GetThumbDrawX(), 85);
    EXPECT_EQ(slider->GetThumbRect(), wxRect(84, 0, 11, 13));
    slider->SetValueAndRange(100000000, 0, 100000000);  // a wide range: the same ends
    EXPECT_EQ(slider->GetThumbDrawX(), 85);
    EXPECT_EQ(slider->GetThumbRect(), wxRect(84, 0, 11, 13));
    slider->SetValueAndRange(0, -2000000000, 2000000000);
    EXPECT_EQ(slider->GetThumbDrawX(), 45);
    slider->SetValueAndRange(0, 0, 255);
    EXPECT_EQ(slider->GetThumbDrawX(), 5);
    EXPECT_EQ(slider->GetThumbRect(), wxRect(5, 0, 11, 13));
    // min equal to max: range 1, the thumb centred on the track's left end.
    slider->SetValueAndRange(3, 3, 3);
    EXPECT_EQ(slider->GetThumbDrawX(), 5);
    // Values outside the range are not clamped.
    slider->SetValue(300);
    EXPECT_EQ(slider->GetValue(), 300);
    EXPECT_GT(slider->GetThumbDrawX(), 100);
    EXPECT_EQ(slider->GetRange(), 0);
    EXPECT_EQ(slider->GetValueOffset(), 297);

    // Painted: the blue thumb where the drawing x says, the track's dark middle rows elsewhere.
    slider->SetValueAndRange(0, 0, 10);
    wxBitmap surface(100, 13);
    {
        wxMemoryDC dc(surface);
        slider->Draw(dc);
    }
    const wxColour thumb = widgettest::PixelAt(surface, 5 + 5, 6);
    EXPECT_GT(thumb.Blue(), thumb.Red() + 60);
    const wxColour track = widgettest::PixelAt(surface, 50, 6);  // rows 2..5 of the 8-row track, centred
    EXPECT_EQ(track, wxColour(84, 84, 84));
    EXPECT_EQ(widgettest::PixelAt(surface, 50, 0), wxColour(0, 0, 0));  // the parent's background
    EXPECT_EQ(widgettest::PixelAt(surface, 2, 6), wxColour(0, 0, 0));   // left of the track
}

TEST_F(BitmapSliderTest, DragQueuesChangesAndOneReleaseAndConfinesThePointerMeanwhile) {
    BitmapSlider* slider = Make(0, 0, 10);
    Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(10, 6));  // on the thumb
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(slider->HasCapture());
    EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(slider)}));
    Mouse(slider, wxEVT_MOTION, wxPoint(47, 6));   // 5
    Mouse(slider, wxEVT_MOTION, wxPoint(48, 6));   // still 5: no event
    Mouse(slider, wxEVT_MOTION, wxPoint(500, 6));  // clamped to the maximum
    Mouse(slider, wxEVT_MOTION, wxPoint(-50, 6));  // and to the minimum
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(received_.empty());                // queued, not yet delivered
    Mouse(slider, wxEVT_LEFT_UP, wxPoint(30, 6));  // 20 * 10 / 80 + 0.5 -> 3
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(slider->HasCapture());
    EXPECT_EQ(slider->GetValue(), 3);
    EXPECT_EQ(confiner_.requests.back(), "release");
    Deliver();
    std::vector<std::pair<wxEventType, int>> events;
    for (const auto& r : received_) {
        events.emplace_back(r.type, r.value);
        EXPECT_EQ(r.id, slider->GetId());
        EXPECT_EQ(r.orientation, 0);
        EXPECT_EQ(r.object, slider);
    }
    EXPECT_EQ(events, (std::vector<std::pair<wxEventType, int>>{{wxEVT_SCROLL_CHANGED, 5},
                                                                {wxEVT_SCROLL_CHANGED, 10},
                                                                {wxEVT_SCROLL_CHANGED, 0},
                                                                {wxEVT_SCROLL_THUMBRELEASE, 3}}));

    // A drag that ends where it began: only the release.
    received_.clear();
    slider->SetValueAndRange(5, 0, 10);
    const int x = slider->GetThumbRect().x + 5;
    Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(x, 6));
    ASSERT_TRUE(slider->IsDragging());
    Mouse(slider, wxEVT_LEFT_UP, wxPoint(x, 6));
    Deliver();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].type, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_EQ(received_[0].value, slider->GetValue());
}

TEST_F(BitmapSliderTest, PressesThatStartNoDragStillConfineUntilTheRelease) {
    BitmapSlider* slider = Make(0, 0, 10);
    const struct {
        const char* name;
        bool enabled;
        wxPoint press;
    } cases[] = {
        {"beside the thumb", true, wxPoint(60, 6)},
        {"on the thumb of a disabled slider", false, wxPoint(10, 6)},
    };
    for (const auto& c : cases) {
        confiner_.requests.clear();
        slider->Enable(c.enabled);
        Mouse(slider, wxEVT_LEFT_DOWN, c.press);
        EXPECT_FALSE(slider->IsDragging()) << c.name;
        Mouse(slider, wxEVT_MOTION, wxPoint(80, 6));
        Mouse(slider, wxEVT_LEFT_UP, wxPoint(80, 6));
        EXPECT_EQ(slider->GetValue(), 0) << c.name;
        EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(slider), "release"})) << c.name;
        Finish(slider);
    }
    // A release without the capture does nothing.
    confiner_.requests.clear();
    slider->Enable(true);
    Mouse(slider, wxEVT_LEFT_UP, wxPoint(80, 6));
    EXPECT_TRUE(confiner_.requests.empty());
    Deliver();
    EXPECT_TRUE(received_.empty());
}

// Beyond the release: losing the capture and going away while pressed also
// lift the confinement, so it never outlasts the press.
TEST_F(BitmapSliderTest, CaptureLossAndDestructionLiftTheConfinement) {
    BitmapSlider* slider = Make(0, 0, 10);
    Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(10, 6));
    ASSERT_TRUE(slider->IsDragging());
    wxMouseCaptureLostEvent lost(slider->GetId());
    slider->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(slider), "release"}));
    Finish(slider);
    Deliver();
    EXPECT_TRUE(received_.empty());  // no event for a lost drag

    confiner_.requests.clear();
    Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(60, 6));
    ASSERT_EQ(confiner_.requests.size(), 1u);
    delete slider;
    EXPECT_EQ(confiner_.requests.back(), "release");

    // A slider that never confined releases nothing when it goes.
    confiner_.requests.clear();
    delete Make(0, 0, 10);
    EXPECT_TRUE(confiner_.requests.empty());

    // A capture taken away without notice (another window of the viewer
    // capturing): the release still frees the pointer.
    BitmapSlider* other = Make(0, 0, 10);
    Mouse(other, wxEVT_LEFT_DOWN, wxPoint(10, 6));
    ASSERT_TRUE(other->HasCapture());
    other->ReleaseMouse();
    Mouse(other, wxEVT_LEFT_UP, wxPoint(10, 6));
    EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(other), "release"}));
}

// The server reports the button up as soon as it is released, while the
// release event may still wait in the toolkit's queue: a check of the
// button's state falling in between must not end the press, or the release,
// handled next, finds no capture and its value (where it happened, not where
// the last motion was) is lost. Here the button is up from the start (the
// press is handed to the slider, the display never saw it): the first check
// comes 100 ms after the press, the second 100 ms after the first; the
// release comes between the two. A machine so busy that the events were
// handled only after the second check was due gives no such moment: the
// press is then made again.
TEST_F(BitmapSliderTest, AReleaseHandledAfterOneCheckFoundTheButtonUpKeepsItsValue) {
    constexpr std::chrono::milliseconds kCheckInterval{100};
    constexpr int kAttempts = 20;
    BitmapSlider* slider = Make(0, 0, 10);
    for (int attempt = 1;; ++attempt) {
        Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(10, 6));  // on the thumb
        ASSERT_TRUE(slider->IsDragging());
        const auto pressed = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - pressed < kCheckInterval * 3 / 2) {
            wxYield();
            wxMilliSleep(5);
        }
        // Events were last handled before the second check was due.
        if (std::chrono::steady_clock::now() - pressed < kCheckInterval * 2) break;
        ASSERT_LT(attempt, kAttempts) << "never a moment between the two checks";
        if (slider->HasCapture()) Mouse(slider, wxEVT_LEFT_UP, wxPoint(10, 6));
        Deliver();
        received_.clear();
        confiner_.requests.clear();
    }
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(slider->HasCapture());
    Mouse(slider, wxEVT_LEFT_UP, wxPoint(30, 6));  // 20 * 10 / 80 + 0.5 -> 3
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(slider->IsConfining());
    EXPECT_EQ(slider->GetValue(), 3);
    EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(slider), "release"}));
    Deliver();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].type, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_EQ(received_[0].value, 3);
}

TEST_F(BitmapSliderTest, SettersRepaintOrNotifyAsTheySay) {
    BitmapSlider* slider = Make(2, 0, 10);
    slider->SetValue(2);
    slider->SetValue(4);
    slider->SetValueAndNotify(4);  // unchanged: nothing
    Deliver();
    EXPECT_TRUE(received_.empty());
    slider->SetValueAndNotify(6);
    Deliver();
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].type, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(received_[1].type, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_EQ(received_[1].value, 6);
    // Sliders share the built-in bitmaps.
    BitmapSlider* other = Make(0, 0, 1);
    EXPECT_EQ(other->GetBestSize(), slider->GetBestSize());
    slider->SetBitmap(BitmapSlider::kThumb, wxBitmap());
    slider->InvalidateBestSize();
    EXPECT_EQ(slider->GetBestSize(), wxSize(wxDefaultCoord, wxDefaultCoord));
    EXPECT_EQ(slider->GetThumbRect(), wxRect(0, 0, 0, 0));
    EXPECT_EQ(other->GetBestSize(), wxSize(wxDefaultCoord, 13));
}

}  // namespace

namespace {

// Through the display server: press on the thumb, drag past the right end,
// release outside the slider.
TEST_F(BitmapSliderTest, RealDragThroughTheDisplayServer) {
    BitmapSlider* slider = Make(0, 0, 10);
    Settle();
    const wxPoint origin = slider->GetScreenPosition();
    wxUIActionSimulator mouse;
    mouse.MouseMove(origin + wxPoint(10, 6));
    Settle();
    mouse.MouseDown();
    Settle();
    EXPECT_TRUE(slider->IsDragging());
    mouse.MouseMove(origin + wxPoint(50, 6));
    Settle();
    mouse.MouseMove(origin + wxPoint(250, 30));  // outside: the capture keeps the motion coming
    Settle();
    mouse.MouseUp();
    Settle();
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 10);
    Deliver();
    ASSERT_GE(received_.size(), 2u);
    EXPECT_EQ(received_.front().type, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(received_.back().type, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_EQ(received_.back().value, 10);
    EXPECT_EQ(confiner_.requests, (std::vector<std::string>{ScreenRectOf(slider), "release"}));
}

// The system's confiner on the display server: with the slider pressed,
// motion sent beyond its edges leaves the pointer on the slider's last
// column and row (the toolkit's own capture of the press notwithstanding),
// and the drag goes on; the release, a lost capture and a release the slider
// never hears each free the pointer again.
class RealConfinement : public BitmapSliderTest {
protected:
    void SetUp() override {
        BitmapSliderTest::SetUp();
        // The system's confiner instead of the fixture's recording one.
        previous_ = platform::SetPointerConfiner(nullptr);
        slider_ = Make(0, 0, 10);
        Settle();
        origin_ = slider_->GetScreenPosition();
        last_ = origin_ + wxPoint(99, 12);  // the last column and row inside
    }
    void TearDown() override {
        mouse_.MouseUp();
        Settle();
        platform::ReleasePointer();
        platform::SetPointerConfiner(previous_);
        BitmapSliderTest::TearDown();
    }
    // Sends the pointer to the screen point and answers where it went.
    wxPoint MoveTo(const wxPoint& point) {
        mouse_.MouseMove(point);
        Settle();
        return wxGetMousePosition();
    }
    void PressOnTheThumb() {
        MoveTo(origin_ + wxPoint(10, 6));
        mouse_.MouseDown();
        Settle();
    }

    wxUIActionSimulator mouse_;
    BitmapSlider* slider_ = nullptr;
    wxPoint origin_;
    wxPoint last_;
    platform::PointerConfiner* previous_ = nullptr;
};

TEST_F(RealConfinement, MotionBeyondThePressedSliderLeavesThePointerOnItUntilTheRelease) {
    PressOnTheThumb();
    ASSERT_TRUE(slider_->IsDragging());
    ASSERT_TRUE(platform::IsSystemPointerConfinementEnforced());
    const struct {
        const char* name;
        wxPoint sent;
        wxPoint kept;
    } cases[] = {
        {"beyond the right and bottom edges", origin_ + wxPoint(300, 80), last_},
        {"beyond the left and top edges", origin_ - wxPoint(200, 90), origin_},
        {"straight down", origin_ + wxPoint(40, 400), wxPoint(origin_.x + 40, last_.y)},
        {"inside", origin_ + wxPoint(50, 6), origin_ + wxPoint(50, 6)},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveTo(c.sent), c.kept) << c.name;
    // The slider kept hearing the motion: the thumb follows the pointer.
    EXPECT_TRUE(slider_->IsDragging());
    EXPECT_EQ(slider_->GetValue(), slider_->PositionToValue(50));
    MoveTo(origin_ + wxPoint(300, 6));
    EXPECT_EQ(slider_->GetValue(), 10);

    mouse_.MouseUp();
    Settle();
    EXPECT_FALSE(slider_->IsDragging());
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_EQ(MoveTo(origin_ + wxPoint(300, 80)), origin_ + wxPoint(300, 80));
    Deliver();
    ASSERT_FALSE(received_.empty());
    EXPECT_EQ(received_.back().type, wxEVT_SCROLL_THUMBRELEASE);
}

TEST_F(RealConfinement, ALostCaptureFreesThePointer) {
    PressOnTheThumb();
    ASSERT_TRUE(platform::IsSystemPointerConfinementEnforced());
    ASSERT_EQ(MoveTo(origin_ + wxPoint(300, 80)), last_);
    // Hiding the pressed slider breaks the toolkit's grab: the capture is lost.
    slider_->Hide();
    Settle();
    EXPECT_FALSE(slider_->IsConfining());
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_EQ(MoveTo(origin_ + wxPoint(300, 80)), origin_ + wxPoint(300, 80));
}

TEST_F(RealConfinement, AReleaseTheSliderNeverHearsStillFreesThePointer) {
    // A press the display never saw (the button is up): the check of the
    // button's state ends it, as it does a release made over another
    // application's window.
    Mouse(slider_, wxEVT_LEFT_DOWN, wxPoint(10, 6));
    ASSERT_TRUE(slider_->IsConfining());
    ASSERT_TRUE(platform::IsSystemPointerConfinementEnforced());
    const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
    while (slider_->IsConfining() && std::chrono::steady_clock::now() < end) {
        Settle();
        wxMilliSleep(10);
    }
    EXPECT_FALSE(slider_->IsConfining());
    EXPECT_FALSE(slider_->IsDragging());
    EXPECT_FALSE(slider_->HasCapture());
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_EQ(MoveTo(origin_ + wxPoint(300, 80)), origin_ + wxPoint(300, 80));
}

}  // namespace
