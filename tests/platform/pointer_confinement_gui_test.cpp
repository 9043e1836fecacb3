// The system's confiner on the display server, with no toolkit capture in
// the way: the pointer stays inside the rectangle whatever motion is sent,
// a new rectangle replaces the old, and the release frees it. A rectangle
// wholly off the screen cannot hold the pointer: it is kept as asked, and
// nothing is held, as by an empty one or one beyond the display's range.

#include <climits>
#include <ostream>

#include <gtest/gtest.h>
#include <wx/window.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "platform/pointer_confinement.h"

void PrintTo(const wxPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

namespace {

class SystemConfinement : public testing::Test {
protected:
    // A window of the program's own, as the toolkit's pointer helpers expect one.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "confinement", wxPoint(1200, 800), wxSize(100, 60));
        frame_->Show();
    }
    void TearDown() override {
        platform::ReleasePointer();
        frame_->Destroy();
    }

    wxPoint MoveTo(const wxPoint& point) {
        mouse_.MouseMove(point);
        for (int i = 0; i < 5; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
        return wxGetMousePosition();
    }

    wxUIActionSimulator mouse_;
    wxFrame* frame_ = nullptr;
};

TEST_F(SystemConfinement, HoldsThePointerInsideTheRectangleUntilReleased) {
    MoveTo(wxPoint(300, 200));
    const platform::ScreenRect rect{250, 150, 349, 162};
    platform::ConfinePointer(rect);
    ASSERT_TRUE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_EQ(platform::SystemPointerConfinement(), rect);
    const struct {
        const char* name;
        wxPoint sent;
        wxPoint kept;
    } cases[] = {
        {"far right and below", wxPoint(900, 700), wxPoint(349, 162)},
        {"far left and above", wxPoint(10, 10), wxPoint(250, 150)},
        {"above the middle", wxPoint(300, 0), wxPoint(300, 150)},
        {"inside", wxPoint(320, 155), wxPoint(320, 155)},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveTo(c.sent), c.kept) << c.name;

    // A new rectangle takes the old one's place.
    platform::ConfinePointer({600, 400, 619, 409});
    EXPECT_EQ(MoveTo(wxPoint(0, 0)), wxPoint(600, 400));
    EXPECT_EQ(MoveTo(wxPoint(900, 900)), wxPoint(619, 409));

    platform::ReleasePointer();
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_FALSE(platform::SystemPointerConfinement());
    EXPECT_EQ(MoveTo(wxPoint(900, 700)), wxPoint(900, 700));
    platform::ReleasePointer();  // harmless when nothing is confined
}

TEST_F(SystemConfinement, ARectangleOffTheScreenIsKeptButHoldsNothing) {
    const platform::ScreenRect off{-500, -500, -401, -481};
    platform::ConfinePointer(off);
    EXPECT_EQ(platform::SystemPointerConfinement(), off);
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    EXPECT_EQ(MoveTo(wxPoint(700, 500)), wxPoint(700, 500));
    // An empty rectangle likewise, and one beyond the display protocol's range.
    for (const platform::ScreenRect& rect : {platform::ScreenRect{10, 10, 9, 9}, platform::ScreenRect{0, 0, 70000, 10},
                                             platform::ScreenRect{INT_MIN, 0, INT_MAX, 10}}) {
        platform::ConfinePointer(rect);
        EXPECT_EQ(platform::SystemPointerConfinement(), rect);
        EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    }
    EXPECT_EQ(MoveTo(wxPoint(710, 510)), wxPoint(710, 510));
}

}  // namespace
