// The floating adjustment window: its pages by document, its place at the main
// panel's corner, and the sliders and reset of its pages driving the document.

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/app_fixture.h"
#include "app/color_control_panel.h"
#include "app/image_panel.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "app/operate_window.h"
#include "app/xray_control_panel.h"
#include "image/image_model.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"

namespace {

class FloatingWindow : public apptest::ViewerTest {
protected:
    orvane::OperateWindow* Window() const { return Panel()->GetOperateWindow(); }
    void Operate() {
        wxCommandEvent press;
        Panel()->OnOperate(press);
        apptest::Pump(20);
    }
    void TearDown() override {
        Window()->Hide();
        apptest::ViewerTest::TearDown();
    }
    // The panel's client corner on the screen, and the window's.
    wxPoint PanelCorner() const {
        return Panel()->ClientToScreen(wxPoint(Panel()->GetClientSize().x, Panel()->GetClientSize().y));
    }
    wxPoint WindowCorner() const {
        return Window()->GetScreenPosition() + wxPoint(Window()->GetSize().x, Window()->GetSize().y);
    }
};

TEST_F(FloatingWindow, PagesFollowTheDocumentAndTheWindowSitsInThePanelsCorner) {
    Operate();
    EXPECT_TRUE(Window()->IsShown());
    EXPECT_EQ(Window()->GetMode(), orvane::OperateWindow::kNoImage);
    EXPECT_EQ(Window()->GetSize(), wxSize(200, 120));
    EXPECT_TRUE(Window()->GetNoImagePanel()->IsShown());
    EXPECT_EQ(WindowCorner(), PanelCorner());

    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    EXPECT_EQ(Window()->GetMode(), orvane::OperateWindow::kXray);
    EXPECT_EQ(Window()->GetSize(), wxSize(200, 120));
    EXPECT_TRUE(Window()->GetXrayPanel()->IsShown());
    EXPECT_FALSE(Window()->GetColorPanel()->IsShown());
    EXPECT_EQ(WindowCorner(), PanelCorner());

    // The close button hides it; the operation button brings it back in place.
    wxCommandEvent close(wxEVT_BUTTON, Window()->GetCloseButton()->GetId());
    Window()->GetCloseButton()->GetParent()->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(Window()->IsShown());
    frame_->Move(wxPoint(40, 30));
    apptest::Pump(50);
    Operate();
    EXPECT_TRUE(Window()->IsShown());
    EXPECT_EQ(WindowCorner(), PanelCorner());
}

TEST_F(FloatingWindow, ColourImagesGetTheColourPage) {
    wxImage colour(120, 80);
    colour.SetRGB(wxRect(0, 0, 120, 80), 200, 40, 30);
    const std::string path = Path("photo.png");
    ASSERT_TRUE(colour.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(Open(path));
    Operate();
    EXPECT_EQ(Window()->GetMode(), orvane::OperateWindow::kColor);
    EXPECT_EQ(Window()->GetSize(), wxSize(200, 200));
    EXPECT_EQ(WindowCorner(), PanelCorner());
    auto& rows = Window()->GetColorPanel()->GetRows();
    ASSERT_EQ(rows.size(), 6u);
    const int ranges[][2] = {{-128, 127}, {-128, 127}, {-180, 180}, {-100, 100}, {0, 10}, {-128, 127}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].slider->GetMin(), ranges[i][0]) << i;
        EXPECT_EQ(rows[i].slider->GetMax(), ranges[i][1]) << i;
    }

    // A failed load shrinks the window to the notice page where it stands;
    // the operation button then places it by the size of the page it shows.
    testsupport::DialogRecorder dialogs;
    ASSERT_TRUE(Open(dir_.Write("broken.png", "no picture here")));
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(Window()->GetMode(), orvane::OperateWindow::kNoImage);
    Operate();
    EXPECT_EQ(Window()->GetSize(), wxSize(200, 120));
    EXPECT_EQ(WindowCorner(), PanelCorner());
}

TEST_F(FloatingWindow, XraySlidersDriveTheDocumentAndResetReadsItsDefaults) {
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();
    orvane::XrayControlPanel* page = Window()->GetXrayPanel();
    auto& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 3u);
    const auto& document = Panel()->GetImageModel();
    const int defaults[] = {document->GetAdjustmentParameter(orvane::ImageModel::kBrightness),
                            document->GetAdjustmentParameter(orvane::ImageModel::kContrast),
                            document->GetAdjustmentParameter(orvane::ImageModel::kGamma)};
    const double before =
        apptest::MeanGrey(Panel()->GetImagePanel()->GetScaledBitmap().ConvertToImage(), wxRect(250, 0, 100, 300));

    // A drag of the brightness slider to 40, as the slider reports it.
    for (int value : {10, 25, 40}) {
        wxScrollEvent drag(wxEVT_SCROLL_CHANGED, rows[0].slider->GetId(), value);
        page->GetEventHandler()->ProcessEvent(drag);
    }
    EXPECT_EQ(document->GetAdjustmentParameter(orvane::ImageModel::kBrightness), 40);
    EXPECT_EQ(rows[0].slider->GetValue(), 40);
    EXPECT_EQ(rows[0].value->GetLabel(), "40");
    const double after =
        apptest::MeanGrey(Panel()->GetImagePanel()->GetScaledBitmap().ConvertToImage(), wxRect(250, 0, 100, 300));
    EXPECT_GT(after, before) << "the view shows the brighter picture";

    wxCommandEvent reset(wxEVT_BUTTON, page->GetResetButton()->GetId());
    page->GetEventHandler()->ProcessEvent(reset);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].slider->GetValue(), defaults[i]) << i;
        EXPECT_EQ(rows[i].value->GetLabel(), wxString::Format("%d", defaults[i])) << i;
    }
}

// A value label as wide as the widest value of its row's range: whatever a
// row shows, its slider keeps its place and length, so the track does not
// move under the pointer while it is dragged.
TEST_F(FloatingWindow, SlidersKeepTheirLengthWhateverTheValueShows) {
    wxImage colour(120, 80);
    colour.SetRGB(wxRect(0, 0, 120, 80), 200, 40, 30);
    const std::string photo = Path("photo.png");
    ASSERT_TRUE(colour.SaveFile(wxString::FromUTF8(photo), wxBITMAP_TYPE_PNG));
    struct Page {
        const char* name;
        std::string path;
        orvane::OperateWindow::Mode mode;
    };
    const Page pages[] = {
        {"colour", photo, orvane::OperateWindow::kColor},
        {"x-ray", apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200), orvane::OperateWindow::kXray},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(Open(page.path));
        Operate();
        ASSERT_EQ(Window()->GetMode(), page.mode);
        auto& rows = page.mode == orvane::OperateWindow::kColor ? Window()->GetColorPanel()->GetRows()
                                                                : Window()->GetXrayPanel()->GetRows();
        auto slidersAt = [&](bool atMinimum) {
            for (auto& row : rows) {
                const int value = atMinimum ? row.setting.minimum : 0;
                // Through the slider, as a drag reports it.
                wxScrollEvent drag(wxEVT_SCROLL_CHANGED, row.slider->GetId(), value);
                row.slider->GetParent()->GetEventHandler()->ProcessEvent(drag);
                EXPECT_EQ(row.value->GetLabel(), wxString::Format("%d", value)) << row.setting.tooltip;
            }
            apptest::Pump(20);
            std::vector<wxRect> places;
            for (auto& row : rows) places.push_back(row.slider->GetRect());
            return places;
        };
        const std::vector<wxRect> atZero = slidersAt(false);
        const std::vector<wxRect> atMinimum = slidersAt(true);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(atMinimum[i].x, atZero[i].x) << rows[i].setting.tooltip;
            EXPECT_EQ(atMinimum[i].width, atZero[i].width) << rows[i].setting.tooltip;
            EXPECT_GT(atZero[i].width, 0) << rows[i].setting.tooltip;
        }
        // Rows of one range have tracks of one length.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].setting.minimum == rows[0].setting.minimum &&
                rows[i].setting.maximum == rows[0].setting.maximum) {
                EXPECT_EQ(atZero[i].width, atZero[0].width) << rows[i].setting.tooltip;
            }
        }
    }
}

}  // namespace
