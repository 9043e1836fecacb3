// The floating adjustment window (OperateWindow): its pages by document, its
// place at the main panel's corner, and the sliders and reset of its control
// panels (XrayControlPanel, ColorControlPanel) driving the document.

#include <chrono>
#include <functional>

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/app_fixture.h"
#include "app/color_control_panel.h"
#include "app/image_panel.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "app/operate_window.h"
#include "app/view_geometry.h"
#include "app/x_windows.h"
#include "app/xray_control_panel.h"
#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"

namespace {

class OperateWindowTest : public apptest::ViewerTest {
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
    // A small colour photograph (an ordinary image file); empty when it cannot be written.
    std::string WritePhoto() {
        wxImage colour(120, 80);
        colour.SetRGB(wxRect(0, 0, 120, 80), 200, 40, 30);
        const std::string path = Path("photo.png");
        return colour.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path : std::string();
    }
    // Opens a colour photograph, then a radiograph, and hands the rows of the
    // page each one shows to `check`.
    void ForEachPage(const std::function<void(std::vector<orvane::ControlPanelRow>& rows)>& check) {
        const std::string photo = WritePhoto();
        ASSERT_FALSE(photo.empty());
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
            check(page.mode == orvane::OperateWindow::kColor ? Window()->GetColorPanel()->GetRows()
                                                             : Window()->GetXrayPanel()->GetRows());
        }
    }
    // The panel's client corner on the screen, and the window's.
    wxPoint PanelCorner() const {
        return Panel()->ClientToScreen(wxPoint(Panel()->GetClientSize().x, Panel()->GetClientSize().y));
    }
    wxPoint WindowCorner() const {
        return Window()->GetScreenPosition() + wxPoint(Window()->GetSize().x, Window()->GetSize().y);
    }
};

TEST_F(OperateWindowTest, PagesFollowTheDocumentAndTheWindowSitsInThePanelsCorner) {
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
    ASSERT_TRUE(
        apptest::WaitUntil([this] { return apptest::OuterRectOnScreen(frame_).GetTopLeft() == wxPoint(40, 30); }));
    Operate();
    EXPECT_TRUE(Window()->IsShown());
    EXPECT_EQ(WindowCorner(), PanelCorner());
}

TEST_F(OperateWindowTest, ColourImagesGetTheColourPage) {
    const std::string path = WritePhoto();
    ASSERT_FALSE(path.empty());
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

TEST_F(OperateWindowTest, XraySlidersDriveTheDocumentAndResetReadsItsDefaults) {
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();
    orvane::XrayControlPanel* page = Window()->GetXrayPanel();
    auto& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 3u);
    const auto& document = Panel()->GetImageModel();
    const int defaults[] = {document->GetAdjustmentParameter(proc2d::ids::kBrightness),
                            document->GetAdjustmentParameter(proc2d::ids::kContrast),
                            document->GetAdjustmentParameter(proc2d::ids::kGamma)};
    const double before =
        apptest::MeanGrey(Panel()->GetImagePanel()->GetShownPicture().ToImage(), wxRect(250, 0, 100, 300));

    // A drag of the brightness slider to 40, as the slider reports it.
    for (int value : {10, 25, 40}) {
        wxScrollEvent drag(wxEVT_SCROLL_CHANGED, rows[0].slider->GetId(), value);
        page->GetEventHandler()->ProcessEvent(drag);
    }
    EXPECT_EQ(document->GetAdjustmentParameter(proc2d::ids::kBrightness), 40);
    EXPECT_EQ(rows[0].slider->GetValue(), 40);
    EXPECT_EQ(rows[0].value->GetLabel(), "40");
    const double after =
        apptest::MeanGrey(Panel()->GetImagePanel()->GetShownPicture().ToImage(), wxRect(250, 0, 100, 300));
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
TEST_F(OperateWindowTest, SlidersKeepTheirLengthWhateverTheValueShows) {
    ForEachPage([&](std::vector<orvane::ControlPanelRow>& rows) {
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
    });
}

// Each slider of each page drives its own algorithm of the document and no
// other; each page's reset puts back what that page's reset is for (the
// radiograph's reset only the default window, the colour reset the colour
// settings too).
TEST_F(OperateWindowTest, EachSliderDrivesItsOwnAlgorithm) {
    const std::string photo = WritePhoto();
    ASSERT_FALSE(photo.empty());
    const std::string radiograph = apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);
    struct Row {
        const char* tooltip;
        int algorithm;
        int value;  // inside the row's range, unlike every other row's value
    };
    struct Page {
        const char* name;
        std::string path;
        std::vector<Row> rows;
    };
    const Page pages[] = {
        {"x-ray",
         radiograph,
         {{"Brightness", proc2d::ids::kBrightness, 17},
          {"Contrast", proc2d::ids::kContrast, -23},
          {"Gamma", proc2d::ids::kGamma, 31}}},
        {"colour",
         photo,
         {{"Brightness", proc2d::ids::kBrightness, 17},
          {"Contrast", proc2d::ids::kContrast, -23},
          {"Hue", proc2d::ids::kHue, 45},
          {"Saturation", proc2d::ids::kSaturation, -37},
          {"Emboss", proc2d::ids::kEmboss, 6},
          {"Soften sharpen", proc2d::ids::kSoftenSharpen, 29}}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(Open(page.path));
        Operate();
        const bool isColour = Window()->GetMode() == orvane::OperateWindow::kColor;
        ASSERT_EQ(isColour, page.rows.size() == 6u);
        wxWindow* panel = isColour ? static_cast<wxWindow*>(Window()->GetColorPanel()) : Window()->GetXrayPanel();
        auto& rows = isColour ? Window()->GetColorPanel()->GetRows() : Window()->GetXrayPanel()->GetRows();
        ASSERT_EQ(rows.size(), page.rows.size());
        const auto& document = Panel()->GetImageModel();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& expected = page.rows[i];
            EXPECT_EQ(rows[i].slider->GetToolTipText(), expected.tooltip) << i;
            std::vector<int> others;
            for (const Row& other : page.rows) others.push_back(document->GetAdjustmentParameter(other.algorithm));
            wxScrollEvent drag(wxEVT_SCROLL_CHANGED, rows[i].slider->GetId(), expected.value);
            panel->GetEventHandler()->ProcessEvent(drag);
            for (std::size_t j = 0; j < page.rows.size(); ++j) {
                const int now = document->GetAdjustmentParameter(page.rows[j].algorithm);
                if (j == i) {
                    EXPECT_EQ(now, expected.value) << expected.tooltip;
                } else {
                    EXPECT_EQ(now, others[j]) << expected.tooltip << " moved " << page.rows[j].tooltip;
                }
            }
            EXPECT_EQ(rows[i].value->GetLabel(), wxString::Format("%d", expected.value)) << expected.tooltip;
        }
    }
}

TEST_F(OperateWindowTest, EachPagesResetPutsBackWhatItIsFor) {
    // The radiograph's reset: the default window only; a negative picture stays.
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();
    auto document = Panel()->GetImageModel();
    const int brightness = document->GetAdjustmentParameter(proc2d::ids::kBrightness);
    ASSERT_TRUE(document->SetAdjustment(proc2d::ids::kBrightness, true, brightness + 40, false));
    ASSERT_TRUE(document->SetAdjustment(proc2d::ids::kNegative, true, 0, false));
    orvane::XrayControlPanel* xray = Window()->GetXrayPanel();
    wxCommandEvent xrayReset(wxEVT_BUTTON, xray->GetResetButton()->GetId());
    xray->GetEventHandler()->ProcessEvent(xrayReset);
    EXPECT_EQ(document->GetAdjustmentParameter(proc2d::ids::kBrightness), brightness);
    EXPECT_EQ(xray->GetRows()[0].slider->GetValue(), brightness);
    EXPECT_TRUE(document->IsAdjustmentEnabled(proc2d::ids::kNegative));

    // The colour reset: the colour settings back to 0 as well.
    const std::string photo = WritePhoto();
    ASSERT_FALSE(photo.empty());
    ASSERT_TRUE(Open(photo));
    Operate();
    document = Panel()->GetImageModel();
    for (int algorithm :
         {proc2d::ids::kHue, proc2d::ids::kSaturation, proc2d::ids::kEmboss, proc2d::ids::kSoftenSharpen}) {
        ASSERT_TRUE(document->SetAdjustment(algorithm, true, 5, false)) << algorithm;
    }
    orvane::ColorControlPanel* page = Window()->GetColorPanel();
    wxCommandEvent colourReset(wxEVT_BUTTON, page->GetResetButton()->GetId());
    page->GetEventHandler()->ProcessEvent(colourReset);
    for (int algorithm :
         {proc2d::ids::kHue, proc2d::ids::kSaturation, proc2d::ids::kEmboss, proc2d::ids::kSoftenSharpen}) {
        EXPECT_EQ(document->GetAdjustmentParameter(algorithm), 0) << algorithm;
    }
    for (std::size_t i = 2; i < page->GetRows().size(); ++i) EXPECT_EQ(page->GetRows()[i].slider->GetValue(), 0) << i;
}

// While shown, the window keeps to the main panel's bottom-right corner:
// when the main window moves, and when it is resized (which also sends the
// view back to the whole picture).
TEST_F(OperateWindowTest, TheShownWindowFollowsTheMainWindowAndAResizeShowsTheWholePictureAgain) {
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("large.dcm"), 2400, 1600, 1200)));
    Operate();
    ASSERT_TRUE(Window()->IsShown());
    ASSERT_EQ(WindowCorner(), PanelCorner());
    for (const wxPoint& to : {wxPoint(120, 90), wxPoint(30, 200)}) {
        frame_->Move(to);
        ASSERT_EQ(frame_->GetPosition(), to);
        // The window follows once the toolkit hears of the move from the display.
        EXPECT_TRUE(apptest::WaitUntil([&] { return WindowCorner() == PanelCorner(); }))
            << "moved to " << to.x << ", " << to.y;
    }

    orvane::ImagePanel* view = Panel()->GetImagePanel();
    const wxRect r = view->GetImageRect();
    const wxPoint at(r.x + r.width / 3, r.y + r.height / 3);
    apptest::Wheel(view, at, 120);
    apptest::Wheel(view, at, 120);
    ASSERT_EQ(view->GetLevel(), 2u);
    const wxPoint cornerBefore = PanelCorner();
    frame_->SetSize(wxSize(1200, 800));
    ASSERT_TRUE(apptest::WaitUntil([&] { return PanelCorner() != cornerBefore; }));
    EXPECT_TRUE(apptest::WaitUntil([&] { return view->GetLevel() == 0u; }));
    EXPECT_EQ(view->GetVisibleRect(), wxRect(0, 0, 2400, 1600));
    EXPECT_EQ(view->GetZoomLevels(), orvane::ComputeZoomLevels(wxSize(2400, 1600), view->GetImageRect().GetSize()));
    EXPECT_TRUE(apptest::WaitUntil([&] { return WindowCorner() == PanelCorner(); }));
}

// Every value label is laid out at least as wide as the toolkit's label
// needs for the widest value of its row's range (the x-ray page's labels in
// their small font, the colour page's in the default one): no value is
// clipped, whatever the slider shows.
TEST_F(OperateWindowTest, ValueLabelsHoldEveryValueOfTheirRange) {
    auto check = [](wxWindow* page, std::vector<orvane::ControlPanelRow>& rows) {
        for (orvane::ControlPanelRow& row : rows) {
            const wxString shown = row.value->GetLabel();
            int needed = 0;
            wxString widest;
            for (int v = row.setting.minimum; v <= row.setting.maximum; ++v) {
                row.value->SetLabel(wxString::Format("%d", v));
                row.value->InvalidateBestSize();
                if (row.value->GetBestSize().x > needed) {
                    needed = row.value->GetBestSize().x;
                    widest = row.value->GetLabel();
                }
            }
            row.value->SetLabel(shown);
            page->Layout();
            EXPECT_GE(row.value->GetSize().x, needed) << row.setting.tooltip << ": \"" << widest << "\"";
        }
    };
    ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    Operate();
    ASSERT_EQ(Window()->GetMode(), orvane::OperateWindow::kXray);
    check(Window()->GetXrayPanel(), Window()->GetXrayPanel()->GetRows());

    const std::string path = WritePhoto();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Open(path));
    Operate();
    ASSERT_EQ(Window()->GetMode(), orvane::OperateWindow::kColor);
    check(Window()->GetColorPanel(), Window()->GetColorPanel()->GetRows());
}

// However the desktop asks the window to close, it is only hidden: the main
// panel's window lives as long as the panel, and the operation button, an
// open and a resize of the main window find it as before.
TEST_F(OperateWindowTest, CloseRequestsOnlyHideTheWindow) {
    struct Case {
        const char* name;
        std::function<void(orvane::OperateWindow*)> close;
    };
    const Case cases[] = {
        {"the window manager's close request",
         [](orvane::OperateWindow* w) {
             apptest::SendCloseRequest(w);
         }},
        {"a close that cannot be refused",
         [](orvane::OperateWindow* w) {
             w->Close(true);
         }},
    };
    const std::string photo = WritePhoto();
    ASSERT_FALSE(photo.empty());
    const std::string radiograph = apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(radiograph));
        Operate();
        wxWeakRef<orvane::OperateWindow> held(Window());
        ASSERT_TRUE(held->IsShown());
        const wxPoint placed = PanelCorner();
        c.close(held);
        // The manager's request comes back from the display as an event.
        EXPECT_TRUE(apptest::WaitUntil([&] { return !held || !held->IsShown(); }));
        apptest::Pump(100);  // idle time, in which a closed frame would go
        ASSERT_TRUE(held) << "the window was destroyed";
        EXPECT_FALSE(held->IsShown());
        EXPECT_FALSE(held->IsBeingDeleted());

        Operate();
        EXPECT_EQ(Window(), held.get());
        EXPECT_TRUE(held->IsShown());
        EXPECT_EQ(WindowCorner(), PanelCorner());
        ASSERT_TRUE(Open(photo));
        EXPECT_EQ(held->GetMode(), orvane::OperateWindow::kColor);
        EXPECT_EQ(WindowCorner(), PanelCorner());
        frame_->SetSize(frame_->GetSize() + wxSize(40, 30));
        ASSERT_TRUE(apptest::WaitUntil([&] { return PanelCorner() != placed; }));
        EXPECT_TRUE(apptest::WaitUntil([&] { return WindowCorner() == PanelCorner(); }));
        frame_->SetSize(wxSize(1000, 700));
        ASSERT_TRUE(apptest::WaitUntil([&] { return PanelCorner() == placed; }));
    }
}

// Without a window manager nothing keeps the floating window over the main
// window: whatever brings the main window up, the floating window comes up
// over it again.
TEST_F(OperateWindowTest, TheShownWindowStaysOverTheMainWindow) {
    struct Case {
        const char* name;
        std::function<void()> bringUpTheFrame;
    };
    const Case cases[] = {
        // As the toolkit does when a dialog of the main window (the "Open"
        // dialog, a message box) closes.
        {"the main window presented",
         [this] {
             apptest::PresentWindow(frame_);
         }},
        // No event of the toolkit's tells of it; a dialog's own loop would
        // not deliver one either.
        {"the main window raised by another program",
         [this] {
             apptest::RaiseFromAnotherProgram(frame_);
         }},
        {"the operation button after another program raised the main window",
         [this] {
             apptest::RaiseFromAnotherProgram(frame_);
             Operate();
         }},
    };
    auto waitUntilAbove = [this] {
        return apptest::WaitUntil([&] { return apptest::IsStackedAbove(Window(), frame_); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Operate();
        ASSERT_TRUE(waitUntilAbove());
        c.bringUpTheFrame();
        EXPECT_TRUE(waitUntilAbove());
        EXPECT_TRUE(Window()->IsShown());
    }
}

// A replaced image goes from memory also while the floating window is shown:
// neither of its pages holds on to a document the main window no longer shows
// (a radiograph replaced by a photograph, or by a file that does not load).
TEST_F(OperateWindowTest, ThePagesLetGoOfAReplacedImage) {
    const std::string radiograph = apptest::WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);
    const std::string photo = WritePhoto();
    ASSERT_FALSE(photo.empty());
    const std::string broken = dir_.Write("broken.png", "no picture here");
    struct Case {
        const char* name;
        std::string first;
        std::string then;
    };
    const Case cases[] = {
        {"a radiograph replaced by a photograph", radiograph, photo},
        {"a photograph replaced by a radiograph", photo, radiograph},
        {"a radiograph replaced by a file that does not load", radiograph, broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.first));
        Operate();
        boost::weak_ptr<orvane::ImageModel> replaced = Panel()->GetImageModel();
        ASSERT_FALSE(replaced.expired());
        testsupport::DialogRecorder dialogs;  // the failure box of the file that does not load
        ASSERT_TRUE(Open(c.then));
        EXPECT_TRUE(replaced.expired()) << "the replaced document is still held";
    }
}

// Every row of a page is laid out alike: the same track and the same value
// place, whatever the range of its slider (the emboss row's values are
// narrower than the others').
TEST_F(OperateWindowTest, EveryRowOfAPageIsLaidOutAlike) {
    ForEachPage([&](std::vector<orvane::ControlPanelRow>& rows) {
        const wxRect track = rows[0].slider->GetRect();
        const int valueLeft = rows[0].value->GetRect().x;
        for (const orvane::ControlPanelRow& row : rows) {
            EXPECT_EQ(row.slider->GetRect().x, track.x) << row.setting.tooltip;
            EXPECT_EQ(row.slider->GetRect().GetRight(), track.GetRight()) << row.setting.tooltip;
            EXPECT_EQ(row.value->GetRect().x, valueLeft) << row.setting.tooltip;
        }
    });
}

}  // namespace
