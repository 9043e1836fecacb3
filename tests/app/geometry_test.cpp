// The image view's arithmetic (image rectangle, zoom levels, clamping, the
// point kept under the pointer), the scaling of picture parts, and the wheel
// routing rule.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "app/app_fixture.h"
#include "app/custom_event_loop.h"
#include "app/view_geometry.h"
#include "app/x_windows.h"
#include "image/picture_scaling.h"
#include "image/shown_picture.h"

namespace {

using orvane::ClampViewRect;
using orvane::ComputeImageRect;
using orvane::ComputeZoomLevels;

TEST(ViewGeometry, ImageRectKeepsSmallPicturesAndFitsOthers) {
    struct Case {
        wxSize client;
        wxSize picture;
        wxRect expected;
    };
    const Case cases[] = {
        {{1000, 750}, {400, 300}, {300, 225, 400, 300}},   // smaller both ways: own size, centred
        {{1000, 750}, {1000, 300}, {0, 225, 1000, 300}},   // as wide: fitted (scale 1)
        {{1000, 750}, {4000, 3000}, {0, 0, 1000, 750}},    // same aspect: fills
        {{1000, 750}, {3000, 1500}, {0, 125, 1000, 500}},  // wider: bands above and below
        {{1000, 750}, {999, 1500}, {250, 0, 499, 750}},    // taller: truncated width, centred
        {{1000, 750}, {0, 0}, {500, 375, 0, 0}},           // no picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeImageRect(c.client, c.picture), c.expected)
            << c.picture.x << "x" << c.picture.y << " in " << c.client.x << "x" << c.client.y;
    }
}

TEST(ViewGeometry, ZoomLevelsStepASeventhTowardTheImageRectangle) {
    const auto levels = ComputeZoomLevels({4000, 3000}, {1000, 750});
    ASSERT_EQ(levels.size(), 8u);
    const int widths[] = {4000, 3572, 3144, 2716, 2288, 1860, 1432, 1004};
    const int heights[] = {3000, 2679, 2358, 2037, 1716, 1395, 1074, 753};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i], wxSize(widths[i], heights[i])) << "level " << i;
    }
    // A picture that fits has the one level; so has one exactly as wide.
    EXPECT_EQ(ComputeZoomLevels({400, 300}, {400, 300}).size(), 1u);
    EXPECT_EQ(ComputeZoomLevels({1000, 300}, {1000, 300}).size(), 1u);
    // A little larger than the rectangle: steps of 0, eight equal levels.
    const auto equal = ComputeZoomLevels({1005, 754}, {1000, 750});
    ASSERT_EQ(equal.size(), 8u);
    EXPECT_EQ(equal.back(), wxSize(1005, 754));
    // Sides shrink by separate whole steps: the aspect is kept only roughly.
    const auto wide = ComputeZoomLevels({3000, 1500}, {1000, 500});
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_EQ(wide[1], wxSize(2715, 1358));
    EXPECT_EQ(wide[7], wxSize(1005, 506));
}

TEST(ViewGeometry, VisiblePartNeverLeavesThePicture) {
    const wxSize picture(3000, 1500);
    struct Case {
        wxPoint centre;
        wxSize size;
        wxRect expected;
    };
    const Case cases[] = {
        {{1500, 750}, {1000, 500}, {1000, 500, 1000, 500}},
        {{100, 100}, {1000, 500}, {0, 0, 1000, 500}},
        {{2990, 1490}, {1000, 500}, {2000, 1000, 1000, 500}},
        {{-500, 2000}, {3000, 1500}, {0, 0, 3000, 1500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampViewRect(c.centre, c.size, picture), c.expected) << c.centre.x << "," << c.centre.y;
    }
}

TEST(ViewGeometry, ZoomKeepsThePointUnderThePointer) {
    const wxRect rect(0, 125, 1000, 500);
    const wxSize oldSize(3000, 1500);
    const wxSize newSize(2714, 1357);
    const wxPoint pointer(250, 125 + 100);  // picture point (750, 300) at level 0
    const wxPoint centre = orvane::ZoomCentre({1500, 750}, oldSize, newSize, rect, pointer);
    const wxRect v = ClampViewRect(centre, newSize, {3000, 1500});
    const double scale = static_cast<double>(rect.width) / newSize.x;
    EXPECT_NEAR(v.x + (pointer.x - rect.x) / scale, 750.0, 2.0);
    EXPECT_NEAR(v.y + (pointer.y - rect.y) / scale, 300.0, 2.0);
    // Dragging right by 10 screen pixels moves the visible part left by 10 scaled pixels.
    const wxPoint panned = orvane::PanCentre({1500, 750}, newSize, rect, {10, 0});
    EXPECT_EQ(panned, wxPoint(1500 - static_cast<int>(10 * 2.714), 750));
}

// The source part of the picture scaled into a shown picture of the target
// size, as the view scales; an invalid image when nothing was scaled.
wxImage ScaledPart(const wxImage& image, const wxRect& source, const wxSize& target) {
    orvane::ScalingSource picture;
    if (image.IsOk()) picture.SetImage(image);
    orvane::ShownPicture shown;
    if (!orvane::ScalePartIntoPicture(picture, source, target, shown)) {
        EXPECT_FALSE(shown.IsOk()) << "a failed scaling leaves no picture";
        return wxImage();
    }
    return shown.ToImage();
}

TEST(PictureScaling, PartsScaleByTheirOwnPixels) {
    wxImage image(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 60), 7);
    }
    // Same size: a copy of the part.
    const wxImage copy = ScaledPart(image, wxRect(2, 1, 4, 2), wxSize(4, 2));
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetRed(0, 0), 60);
    EXPECT_EQ(copy.GetGreen(3, 1), 120);
    EXPECT_EQ(copy.GetBlue(3, 1), 7);
    // Half size: each target pixel averages a two-by-two block.
    const wxImage half = ScaledPart(image, wxRect(0, 0, 8, 4), wxSize(4, 2));
    ASSERT_TRUE(half.IsOk());
    EXPECT_EQ(half.GetRed(0, 0), 15);     // columns 0 and 1: (0 + 30) / 2
    EXPECT_EQ(half.GetRed(3, 0), 195);    // columns 6 and 7
    EXPECT_EQ(half.GetGreen(0, 1), 150);  // rows 2 and 3
    EXPECT_EQ(half.GetBlue(2, 1), 7);
    // Enlarging takes the nearest pixel.
    const wxImage twice = ScaledPart(image, wxRect(4, 0, 2, 2), wxSize(4, 4));
    ASSERT_TRUE(twice.IsOk());
    EXPECT_EQ(twice.GetRed(0, 0), 120);
    EXPECT_EQ(twice.GetRed(3, 3), 150);
    // A source reaching past the picture is clipped; nothing to scale gives nothing.
    EXPECT_TRUE(ScaledPart(image, wxRect(6, 2, 10, 10), wxSize(2, 2)).IsOk());
    EXPECT_FALSE(ScaledPart(image, wxRect(9, 0, 4, 4), wxSize(2, 2)).IsOk());
    EXPECT_FALSE(ScaledPart(image, wxRect(0, 0, 4, 4), wxSize(0, 2)).IsOk());
    EXPECT_FALSE(ScaledPart(wxImage(), wxRect(0, 0, 4, 4), wxSize(2, 2)).IsOk());
}

TEST(WheelRouting, TheWheelGoesToTheWindowUnderThePointerInsideTheMainWindow) {
    apptest::SetUpViewerEnvironment();
    auto* top = new wxFrame(nullptr, wxID_ANY, "wheel", wxPoint(50, 50), wxSize(400, 300));
    auto* left = new wxPanel(top, wxID_ANY, wxPoint(0, 0), wxSize(200, 300));
    auto* right = new wxPanel(top, wxID_ANY, wxPoint(200, 0), wxSize(200, 300));
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(700, 50), wxSize(200, 200));
    top->Show();
    other->Show();
    // Where the windows are comes from the X server.
    ASSERT_TRUE(apptest::WaitUntil([&] { return apptest::IsOnScreen(top) && apptest::IsOnScreen(other); }));
    const wxPoint inRight = right->ClientToScreen(wxPoint(50, 60));
    EXPECT_EQ(orvane::CustomEventLoop::FindWheelTarget(top, inRight), right);
    EXPECT_EQ(orvane::CustomEventLoop::FindWheelTarget(top, other->ClientToScreen(wxPoint(10, 10))), nullptr);
    EXPECT_EQ(orvane::CustomEventLoop::FindWheelTarget(nullptr, inRight), nullptr);

    // A wheel event of the focused left panel reaches the right one, at its own client point.
    int rightWheels = 0;
    wxPoint seenAt;
    right->Bind(wxEVT_MOUSEWHEEL, [&](wxMouseEvent& e) {
        ++rightWheels;
        seenAt = e.GetPosition();
    });
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(left);
    wheel.m_wheelRotation = 120;
    EXPECT_TRUE(orvane::CustomEventLoop::RouteWheelEvent(wheel, top, inRight));
    EXPECT_EQ(rightWheels, 1);
    EXPECT_EQ(seenAt, wxPoint(50, 60));
    // Already at the right window, or outside the main window: left alone.
    wheel.SetEventObject(right);
    EXPECT_FALSE(orvane::CustomEventLoop::RouteWheelEvent(wheel, top, inRight));
    wheel.SetEventObject(left);
    EXPECT_FALSE(orvane::CustomEventLoop::RouteWheelEvent(wheel, top, other->ClientToScreen(wxPoint(5, 5))));
    EXPECT_EQ(rightWheels, 1);
    top->Destroy();
    other->Destroy();
    apptest::Pump(20);
}

}  // namespace
