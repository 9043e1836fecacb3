// Sizing, image and bitmap-drawing helpers, and the display queries.

#include <cmath>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "widgets/drawing.h"
#include "widgets/monitor.h"
#include "widgets/widget_fixture.h"

namespace {

using widgettest::PixelAt;
using widgettest::SolidBitmap;

// The scale is the smaller of the two bounds-to-size ratios and is applied to both sides,
// truncating toward zero. For 3x7 in 10x10 the ratios are 10/3 and 10/7; 10/7 gives 3*10/7 = 4.28,
// which becomes 4, and 7*10/7 = 10. A zero or negative side in either size gives 0x0 and a scale
// of 0.
TEST(FitSizeKeepingAspect, ScalesBySmallerRatioAndRefusesEmptySizes) {
    const struct {
        wxSize size, bounds, result;
        double scale;
    } cases[] = {
        {{400, 300}, {800, 800}, {800, 600}, 2.0},
        {{1000, 500}, {300, 300}, {300, 150}, 0.3},
        {{300, 300}, {300, 300}, {300, 300}, 1.0},
        {{3, 7}, {10, 10}, {4, 10}, 10.0 / 7},  // truncated toward zero
        // Nothing to fit, or nowhere to fit it: no size and no scale.
        {{0, 300}, {800, 800}, {0, 0}, 0.0},
        {{400, 300}, {0, 800}, {0, 0}, 0.0},
        {{400, -1}, {800, 800}, {0, 0}, 0.0},
        {{400, 300}, {800, -5}, {0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the out-parameter is written on every case, including the
        // refused ones, where it must become 0.
        double scale = -1;
        EXPECT_EQ(kelto::FitSizeKeepingAspect(c.size, c.bounds, &scale), c.result) << c.size.x << "x" << c.size.y;
        EXPECT_DOUBLE_EQ(scale, c.scale);
        // Leaving out the scale pointer must give the same size.
        EXPECT_EQ(kelto::FitSizeKeepingAspect(c.size, c.bounds), c.result);
    }
}

TEST(ImageHelpers, DecodeScaleAndRectangles) {
    wxImage source(8, 4);
    wxMemoryOutputStream out;
    // The PNG handler is added only when none is registered, so the test never registers a second
    // one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(source.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::vector<unsigned char> bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    EXPECT_EQ(kelto::LoadImageFromMemory(bytes.data(), bytes.size(), wxBITMAP_TYPE_PNG).GetSize(), wxSize(8, 4));
    // Half of the encoded bytes is a cut-off PNG, and decoding it must fail rather than return a
    // partial image.
    EXPECT_FALSE(kelto::LoadImageFromMemory(bytes.data(), bytes.size() / 2, wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_FALSE(kelto::LoadImageFromMemory(nullptr, 0, wxBITMAP_TYPE_PNG).IsOk());

    // An 8x4 image in a box 4 wide is scaled by 0.5 to 4x2; the height of 100 does not limit it.
    EXPECT_EQ(kelto::ScaleImageToFit(source, wxRect(0, 0, 4, 100)).GetSize(), wxSize(4, 2));
    EXPECT_FALSE(kelto::ScaleImageToFit(source, wxRect(0, 0, 1, 100)).IsOk());  // height would be 0
    EXPECT_FALSE(kelto::ScaleImageToFit(wxImage(), wxRect(0, 0, 10, 10)).IsOk());

    // The corners are put in order and both ends count, so x 2..5 gives width 4 and y 3..9 gives
    // height 7. Equal points give 1x1.
    EXPECT_EQ(kelto::RectFromPoints(wxPoint(5, 9), wxPoint(2, 3)), wxRect(2, 3, 4, 7));
    EXPECT_EQ(kelto::RectFromPoints(wxPoint(1, 1), wxPoint(1, 1)), wxRect(1, 1, 1, 1));
}

class DrawingTest : public widgettest::WidgetTest {};

// The slider's track example: 7-pixel caps and a 3-pixel middle in a
// rectangle at x 5, 90 wide. The last tile covers the right cap's first columns.
TEST_F(DrawingTest, ThreePartBarDrawsCapsThenTilesTheMiddleOverTheRightCap) {
    // Each bitmap has its own colour, so a pixel tells which bitmap painted it. The middle tile is
    // one middleA column followed by two middleB columns.
    const wxColour left(255, 0, 0), middleA(0, 255, 0), middleB(0, 0, 255), right(255, 255, 0);
    wxImage middleImage(3, 4);
    middleImage.SetRGB(wxRect(0, 0, 1, 4), middleA.Red(), middleA.Green(), middleA.Blue());
    middleImage.SetRGB(wxRect(1, 0, 2, 4), middleB.Red(), middleB.Green(), middleB.Blue());
    wxBitmap surface(110, 20);
    {
        // The DC lives in its own block so the bitmap is released from it before PixelAt reads it.
        wxMemoryDC dc(surface);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        // The 8-high caps are centred in the 20-high rectangle at y 6..13, and the 4-high middle
        // at y 8..11. The left cap covers x 5..11 and the right cap x 88..94. Tiles then start at
        // x 12 every 3 pixels, so x 50 falls on a middleB column and x 51 on middleA. The tile at
        // x 87 paints x 87..89, covering x 88 and 89 of the right cap, so the right colour shows
        // only from x 90.
        kelto::DrawThreePartBar(dc, wxRect(5, 0, 90, 20), SolidBitmap(7, 8, left), wxBitmap(middleImage),
                                SolidBitmap(7, 8, right));
    }
    const struct {
        int x, y;
        wxColour colour;
    } pixels[] = {
        {4, 10, *wxBLACK}, {5, 10, left},     {11, 10, left},     {12, 10, middleA}, {13, 10, middleB},
        {15, 10, middleA}, {84, 10, middleA}, {87, 10, middleA},  {88, 10, middleB}, {89, 10, middleB},
        {90, 10, right},   {94, 10, right},   {95, 10, *wxBLACK}, {5, 6, left},      {5, 5, *wxBLACK},
        {50, 8, middleB},  {50, 7, *wxBLACK}, {51, 8, middleA},   {51, 11, middleA}, {51, 12, *wxBLACK},
    };
    for (const auto& p : pixels) EXPECT_EQ(PixelAt(surface, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(DrawingTest, MonitorQueriesAndCentring) {
    // The expected rectangles come from display 0, so the test assumes the frame opens on the
    // first display.
    const wxRect work = wxDisplay(0u).GetClientArea();
    const wxRect whole = wxDisplay(0u).GetGeometry();
    frame_->SetSize(600, 400);
    kelto::CentreOnMonitor(frame_, nullptr);
    // Centring uses integer halves of the spare space, x = work.x + (work.width - 600) / 2, and
    // leaves the size alone.
    EXPECT_EQ(frame_->GetPosition(), wxPoint(work.x + (work.width - 600) / 2, work.y + (work.height - 400) / 2));
    EXPECT_EQ(frame_->GetSize(), wxSize(600, 400));
    // True asks for the client area and false for the whole display; a null window still gives
    // display 0's geometry.
    EXPECT_EQ(kelto::GetMonitorRect(frame_, true), work);
    EXPECT_EQ(kelto::GetMonitorRect(frame_, false), whole);
    EXPECT_EQ(kelto::GetMonitorRect(nullptr, false), whole);
    // A window or point on no display belongs to the nearest one.
    frame_->Move(whole.GetRight() + 3000, whole.GetBottom() + 3000);
    EXPECT_EQ(kelto::GetMonitorRect(frame_, true), work);
    EXPECT_EQ(kelto::GetMonitorRectAtPoint(wxPoint(-5000, -5000), false), whole);
    EXPECT_EQ(kelto::GetDisplayClientArea(frame_), work);
    EXPECT_EQ(kelto::GetDisplayIndexAt(work.GetTopLeft() + wxPoint(1, 1)), 0);
    // Unlike GetMonitorRectAtPoint, GetDisplayIndexAt does not fall back to the nearest display: a
    // point on no display gives -1.
    EXPECT_EQ(kelto::GetDisplayIndexAt(wxPoint(-5000, -5000)), -1);
    EXPECT_EQ(kelto::GetDisplayIndexOfRect(wxRect(work.x, work.y + 1, 20, 20)), 0);
    // A window larger than the area keeps a negative position.
    frame_->SetSize(work.width + 200, 300);
    kelto::CentreOnMonitor(frame_, frame_);
    // The spare space is work.width - (work.width + 200) = -200, and half of it is -100. The
    // position is not clamped to the area.
    EXPECT_EQ(frame_->GetPosition().x, work.x - 100);
}

TEST(RoundedRegion, CutsTheCorners) {
    // A 40x20 region with corner radius 6.
    const wxRegion region = kelto::CreateRoundedRegion(wxSize(40, 20), 6);
    EXPECT_EQ(region.Contains(20, 10), wxInRegion);
    EXPECT_EQ(region.Contains(0, 10), wxInRegion);
    EXPECT_EQ(region.Contains(20, 0), wxInRegion);
    // Corner pixels fall outside and edge midpoints inside. Column 40 lies past the last column,
    // 39.
    EXPECT_EQ(region.Contains(0, 0), wxOutRegion);
    EXPECT_EQ(region.Contains(39, 19), wxOutRegion);
    EXPECT_EQ(region.Contains(40, 10), wxOutRegion);
}

}  // namespace
