// The main window with the real processing library: opening files, the
// patient in the banner, the picture in the view, the tool buttons, failed,
// overlapping and not yet delivered loads, multi-frame images and the busy
// animation.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/frame_slider_panel.h"
#include "app/image_panel.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "app/main_title_bar.h"
#include "app/operate_window.h"
#include "app/x_windows.h"
#include "harness/dicom_fixture.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package_fixtures.h"
#include "platform/paths.h"
#include "proc2d/library_ids.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"
#include "utility/datetime.h"
#include "widgets/bitmap_toggle_button.h"

namespace {

using apptest::MeanGrey;
using apptest::Pump;
using apptest::WriteHalvesDicom;

class MainWindow : public apptest::ViewerTest {
protected:
    // The view's picture as painting copies it.
    wxImage Shown() { return Panel()->GetImagePanel()->GetShownPicture().ToImage(); }
    // Mean grey of the left and the right quarter of the shown picture.
    std::pair<double, double> Sides() {
        const wxImage image = Shown();
        const int w = image.GetWidth();
        const int h = image.GetHeight();
        return {MeanGrey(image, wxRect(0, 0, w / 4, h)), MeanGrey(image, wxRect(w - w / 4, 0, w / 4, h))};
    }
    void UpdateUi() {
        wxUpdateUIEvent event;
        Panel()->OnUpdateUI(event);
    }
    static wxCommandEvent Result(wxEventType type, long loadId) {
        wxCommandEvent event(type);
        event.SetExtraLong(loadId);
        return event;
    }
};

TEST_F(MainWindow, ADicomShowsItsPictureAndPatientAndEnablesTheTools) {
    // Before any load: only the logo, no picture, geometry disabled.
    EXPECT_TRUE(frame_->GetTitleBar()->GetTitleLabel()->GetLabel().empty());
    UpdateUi();
    EXPECT_FALSE(Panel()->GetMirrorButton()->IsEnabled());
    EXPECT_TRUE(Panel()->GetImportButton()->IsEnabled());
    EXPECT_TRUE(Panel()->GetOperateButton()->IsEnabled());

    ASSERT_TRUE(Open(WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    ASSERT_TRUE(Panel()->IsDocumentReady());
    EXPECT_EQ(frame_->GetTitleBar()->GetTitle(), "Doe Jane");
    EXPECT_EQ(frame_->GetTitleBar()->GetTitleLabel()->GetLabel(), "Doe Jane");
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(400, 300));
    EXPECT_FALSE(Panel()->GetFrameSlider()->IsShown());
    EXPECT_FALSE(Panel()->GetBusyAnimation() != nullptr && Panel()->GetBusyAnimation()->IsShown());
    // The information lines from the document's own values: an intraoral
    // image, so its date comes with the time.
    const auto& loaded = *Panel()->GetImageModel();
    ASSERT_TRUE(loaded.IsIntraoral());
    ASSERT_TRUE(loaded.GetAcquisitionDateTime().IsValid());
    const std::vector<wxString>& lines = Panel()->GetImagePanel()->informationLines;
    const wxString acquired = utility::FormatDate(loaded.GetAcquisitionDateTime()) + " " +
                              utility::FormatTime(loaded.GetAcquisitionDateTime());
    wxString listed;
    for (const wxString& line : lines) listed += "[" + line + "]";
    EXPECT_NE(std::find(lines.begin(), lines.end(), acquired), lines.end()) << acquired << " among " << listed;

    // The picture is at its own size (it fits) and bright on the left.
    const wxImage shown = Shown();
    EXPECT_EQ(shown.GetSize(), wxSize(400, 300));
    const auto sides = Sides();
    EXPECT_GT(sides.first, 200.0);
    EXPECT_LT(sides.second, 60.0);

    UpdateUi();
    const auto& document = *Panel()->GetImageModel();
    EXPECT_EQ(Panel()->GetMirrorButton()->IsEnabled(), document.CanMirror());
    EXPECT_EQ(Panel()->GetFlipButton()->IsEnabled(), document.CanFlip());
    EXPECT_EQ(Panel()->GetRotateButton()->IsEnabled(), document.CanRotate90());
    EXPECT_TRUE(document.CanMirror());
    EXPECT_FALSE(Panel()->GetMirrorButton()->GetValue());
}

TEST_F(MainWindow, MirrorTogglesTheShownPictureAndFlipHappensOnce) {
    ASSERT_TRUE(Open(WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    ASSERT_TRUE(Panel()->IsDocumentReady());
    wxCommandEvent press;
    Panel()->OnMirror(press);
    auto sides = Sides();
    EXPECT_LT(sides.first, 60.0);
    EXPECT_GT(sides.second, 200.0);
    UpdateUi();
    EXPECT_TRUE(Panel()->GetMirrorButton()->GetValue());

    Panel()->OnMirror(press);
    sides = Sides();
    EXPECT_GT(sides.first, 200.0);
    UpdateUi();
    EXPECT_FALSE(Panel()->GetMirrorButton()->GetValue());

    // Flip turns the picture upside down, so left and right change too; a
    // second press changes nothing.
    Panel()->OnFlip(press);
    sides = Sides();
    EXPECT_LT(sides.first, 60.0);
    Panel()->OnFlip(press);
    EXPECT_TRUE(Panel()->GetImageModel()->IsFlipped());
    EXPECT_LT(Sides().first, 60.0);
}

// The median grey (red + green + blue) / 3 of a rectangle of the image: a
// few pixels of a text drawn over it change nothing.
int MedianGrey(const wxImage& image, const wxRect& rect) {
    std::vector<int> greys;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y) {
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) {
            greys.push_back((image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3);
        }
    }
    if (greys.empty()) return -1;
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    return greys[greys.size() / 2];
}

// The greys of a picture's four quarters, clockwise from the top left: a
// square around the middle of each.
using Quarters = std::array<int, 4>;
Quarters QuartersOf(const wxImage& image) {
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const wxSize square(w / 8, h / 8);
    auto around = [&](int x, int y) {
        return MedianGrey(image, wxRect(wxPoint(x - square.x / 2, y - square.y / 2), square));
    };
    return {around(w / 4, h / 4), around(3 * w / 4, h / 4), around(3 * w / 4, 3 * h / 4), around(w / 4, 3 * h / 4)};
}

// Whether each quarter's grey is within a few levels of the one expected.
bool AreQuarters(const Quarters& shown, const Quarters& expected) {
    constexpr int kTolerance = 6;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (std::abs(shown[i] - expected[i]) > kTolerance) return false;
    }
    return true;
}

std::string Text(const Quarters& q) {
    return std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " + std::to_string(q[3]);
}

// The rotate button, clicked as a user clicks it, turns the picture a
// quarter turn clockwise, in the view and on the screen: each corner goes to
// the next one clockwise. A picture whose four quarters differ tells that
// from a flip (a half turn), a mirror, a turn the other way and a turn of the
// mirrored picture.
TEST_F(MainWindow, TheRotateButtonTurnsThePictureAQuarterTurnClockwise) {
    constexpr int kWidth = 480;
    constexpr int kHeight = 320;
    // Top left, top right, bottom right, bottom left.
    const Uint16 levels[] = {3800, 2800, 1800, 900};
    testsupport::DicomFixture dicom;
    dicom.rows = kHeight;
    dicom.columns = kWidth;
    dicom.texts = {{DCM_WindowCenter, "2048"}, {DCM_WindowWidth, "4096"}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2;
            const bool bottom = y >= kHeight / 2;
            dicom.values.push_back(levels[bottom ? (right ? 2 : 3) : (right ? 1 : 0)]);
        }
    }
    const std::string path = Path("quarters.dcm");
    ASSERT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    ASSERT_TRUE(Open(path));
    orvane::ImagePanel* view = Panel()->GetImagePanel();
    ASSERT_EQ(view->GetPictureSize(), wxSize(kWidth, kHeight));
    const Quarters before = QuartersOf(Shown());
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (std::size_t j = i + 1; j < before.size(); ++j) {
            ASSERT_GT(std::abs(before[i] - before[j]), 30) << "quarters " << Text(before);
        }
    }
    // Clockwise, the bottom-left quarter comes to the top left, and each
    // other quarter to the next place clockwise.
    const Quarters turned = {before[3], before[0], before[1], before[2]};
    // What the screen shows of the picture.
    auto onScreen = [view] {
        const wxRect r = view->GetImageRect();
        return apptest::GrabScreenRect(wxRect(view->ClientToScreen(r.GetPosition()), r.GetSize()));
    };
    ASSERT_TRUE(apptest::RepaintWhole(frame_));
    EXPECT_TRUE(AreQuarters(QuartersOf(onScreen()), before)) << Text(QuartersOf(onScreen()));

    // The button is enabled for the picture shown; the pointer goes to its
    // middle and clicks.
    kelto::BitmapButton* rotate = Panel()->GetRotateButton();
    ASSERT_TRUE(apptest::WaitUntil([rotate] { return rotate->IsEnabled(); }));
    const wxRect button = rotate->GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(button.x + button.width / 2, button.y + button.height / 2);
    ASSERT_TRUE(apptest::WaitUntil([&] { return button.Contains(wxGetMousePosition()); }));
    mouse.MouseClick();
    const bool changed = apptest::WaitUntil([&] { return !AreQuarters(QuartersOf(Shown()), before); });
    const wxRect away = frame_->GetScreenRect();
    mouse.MouseMove(away.GetRight() + 50, away.GetBottom() + 50);
    ASSERT_TRUE(changed) << "the click changed nothing in the view";
    EXPECT_TRUE(Panel()->GetImageModel()->IsRotated90());
    EXPECT_EQ(view->GetPictureSize(), wxSize(kHeight, kWidth));
    const wxImage shown = Shown();
    EXPECT_EQ(shown.GetSize(), wxSize(kHeight, kWidth));
    EXPECT_TRUE(AreQuarters(QuartersOf(shown), turned))
        << "the view shows " << Text(QuartersOf(shown)) << " instead of " << Text(turned);
    EXPECT_TRUE(apptest::WaitUntil([&] { return AreQuarters(QuartersOf(onScreen()), turned); }))
        << "the screen shows " << Text(QuartersOf(onScreen())) << " instead of " << Text(turned);
}

TEST_F(MainWindow, ALoadIsNotLoadedForTheWindowsUntilItsResultArrives) {
    ASSERT_TRUE(frame_->OpenFile(wxString::FromUTF8(WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200))));
    // The worker has finished, its result is still queued.
    ASSERT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60)));
    ASSERT_TRUE(Panel()->GetImageModel()->IsLoaded());
    EXPECT_FALSE(Panel()->IsDocumentReady());
    Panel()->GetImagePanel()->RebuildBitmap();  // as a resize does
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(0, 0));
    UpdateUi();
    EXPECT_FALSE(Panel()->GetMirrorButton()->IsEnabled());
    wxCommandEvent press;
    Panel()->OnOperate(press);
    EXPECT_EQ(Panel()->GetOperateWindow()->GetMode(), orvane::OperateWindow::kNoImage);
    Panel()->OnMirror(press);
    EXPECT_FALSE(Panel()->GetImageModel()->IsMirrored());

    // The result arrives.
    EXPECT_TRUE(apptest::WaitUntil([this] { return Panel()->IsDocumentReady(); }));
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(400, 300));
    EXPECT_EQ(Panel()->GetOperateWindow()->GetMode(), orvane::OperateWindow::kXray);
    Panel()->GetOperateWindow()->Hide();
}

TEST_F(MainWindow, ResultsOfReplacedLoadsAreIgnored) {
    testsupport::DialogRecorder dialogs;
    const std::string broken = dir_.Write("broken.dcm", "not an image at all");
    const std::string good = WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);

    // A failed load replaced by a good one: no failure is reported.
    ASSERT_TRUE(frame_->OpenFile(wxString::FromUTF8(broken)));
    const long brokenId = Panel()->GetImageModel()->GetLoadId();
    ASSERT_TRUE(frame_->OpenFile(wxString::FromUTF8(good)));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(Panel()->IsDocumentReady());

    // A good load replaced by one that has not ended: its "done" must not
    // make the new document count as loaded.
    const long goodId = Panel()->GetImageModel()->GetLoadId();
    ASSERT_TRUE(Panel()->LoadImage(wxString::FromUTF8(good)));
    EXPECT_FALSE(Panel()->IsDocumentReady());
    wxCommandEvent staleDone = Result(orvane::EVT_LOAD_IMAGE_DONE, goodId);
    Panel()->OnLoadImageDone(staleDone);
    EXPECT_FALSE(Panel()->IsDocumentReady());
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(0, 0));
    wxCommandEvent staleFailure = Result(orvane::EVT_LOAD_IMAGE_FAILED, brokenId);
    Panel()->OnLoadImageFailed(staleFailure);
    EXPECT_TRUE(dialogs.Shown().empty());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Panel()->IsDocumentReady());
}

// The banner never names a patient over a picture that is not theirs: a
// failed load leaves an empty view under an empty banner, and a load that
// runs shows no name either.
TEST_F(MainWindow, AFailedLoadSaysSoAndShowsNothing) {
    orvane::MainTitleBar* banner = frame_->GetTitleBar();
    ASSERT_TRUE(Open(WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200)));
    ASSERT_EQ(banner->GetTitle(), "Doe Jane");
    testsupport::DialogRecorder dialogs;
    ASSERT_TRUE(Open(dir_.Write("broken.dcm", "not an image at all")));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, "Failed to load image.");
    EXPECT_EQ(dialogs.Shown()[0].title, "Brinvale");
    EXPECT_FALSE(Panel()->IsDocumentReady());
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(0, 0));
    EXPECT_EQ(Panel()->GetOperateWindow()->GetMode(), orvane::OperateWindow::kNoImage);
    EXPECT_EQ(banner->GetTitle().utf8_string(), "");
    EXPECT_EQ(banner->GetTitleLabel()->GetLabel().utf8_string(), "");
    EXPECT_EQ(banner->GetTitleLabel()->GetToolTipText().utf8_string(), "");
    EXPECT_FALSE(Panel()->GetBusyAnimation() != nullptr && Panel()->GetBusyAnimation()->IsShown());

    // A good load names its patient again; the next load clears the name at
    // once, before its result arrives.
    ASSERT_TRUE(Open(Path("halves.dcm")));
    EXPECT_EQ(banner->GetTitle(), "Doe Jane");
    ASSERT_TRUE(Panel()->LoadImage(wxString::FromUTF8(Path("halves.dcm"))));
    EXPECT_EQ(banner->GetTitle().utf8_string(), "");
    EXPECT_EQ(banner->GetTitleLabel()->GetLabel().utf8_string(), "");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(banner->GetTitle(), "Doe Jane");
}

// The banner shortens a name wider than its free room to its beginning and
// three dots, shows the whole name as the label's tooltip, and fits the name
// again whenever the main window's width changes; a name that fits has no
// tooltip.
TEST_F(MainWindow, TheBannerShortensALongNameWithItsWholeNameAsTooltipAndRefitsOnResize) {
    orvane::MainTitleBar* banner = frame_->GetTitleBar();
    wxStaticText* label = banner->GetTitleLabel();
    frame_->SetSize(wxSize(orvane::MainFrame::kMinWidth, 700));
    // Laid out anew once the X server has resized the window.
    ASSERT_TRUE(apptest::WaitUntil([&] { return banner->GetSize().x == frame_->GetClientSize().x; }));
    frame_->SetTitleText("Doe Jane");
    EXPECT_EQ(label->GetLabel(), "Doe Jane");
    EXPECT_EQ(label->GetToolTipText(), "");

    std::string name = "Featherstonehaugh-Cholmondeley";
    while (name.size() < 160) name += " Marjoribanks";
    const wxString whole = wxString::FromUTF8(name);
    frame_->SetTitleText(name);
    // The label's text and its width in the label's font.
    auto shown = [&]() {
        const wxString text = label->GetLabel();
        wxClientDC dc(banner);
        dc.SetFont(label->GetFont());
        return std::make_pair(text, dc.GetTextExtent(text).x);
    };
    std::vector<std::pair<wxString, int>> fits;
    for (int width : {orvane::MainFrame::kMinWidth, 1500, orvane::MainFrame::kMinWidth}) {
        frame_->SetSize(wxSize(width, 700));
        ASSERT_TRUE(apptest::WaitUntil([&] { return banner->GetSize().x == frame_->GetClientSize().x; }))
            << "the banner is " << banner->GetSize().x << " wide in a window " << frame_->GetClientSize().x << " wide";
        const auto [text, textWidth] = shown();
        SCOPED_TRACE(text.utf8_string());
        ASSERT_GT(text.length(), 3u);
        EXPECT_TRUE(text.EndsWith("..."));
        EXPECT_TRUE(whole.StartsWith(text.Left(text.length() - 3)));
        EXPECT_LT(textWidth, banner->GetClientSize().x);
        EXPECT_LT(label->GetRect().GetRight(), banner->GetClientSize().x);  // not cut off
        EXPECT_EQ(label->GetToolTipText(), whole);
        fits.emplace_back(text, width);
    }
    // Wider shows more of the name; narrower again, as much as before.
    EXPECT_GT(fits[1].first.length(), fits[0].first.length());
    EXPECT_EQ(fits[2].first, fits[0].first);

    // A title longer than any name (from a hostile file) is cut to 256
    // characters before it is fitted: fitting measures once per dropped
    // character, so the whole of it would hold the interface for seconds.
    std::string endless;
    while (endless.size() < 5000) endless += "Marjoribanks ";
    frame_->SetTitleText(endless);
    const wxString tip = label->GetToolTipText();
    EXPECT_EQ(tip.length(), 256u);
    EXPECT_TRUE(tip.EndsWith("..."));
    EXPECT_TRUE(wxString::FromUTF8(endless).StartsWith(tip.Left(253)));
    const wxString cut = label->GetLabel();
    EXPECT_TRUE(cut.EndsWith("..."));
    EXPECT_TRUE(wxString::FromUTF8(endless).StartsWith(cut.Left(cut.length() - 3)));

    frame_->SetTitleText("Doe Jane");
    EXPECT_EQ(label->GetLabel(), "Doe Jane");
    EXPECT_EQ(label->GetToolTipText(), "");
}

TEST_F(MainWindow, APackagesTeethAreListedInTheSystemLanguagesNumbering) {
    std::string image;
    {
        const std::string dicom = WriteHalvesDicom(Path("source.dcm"), 400, 300, 200);
        FILE* file = std::fopen(dicom.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) image.append(buffer, n);
        std::fclose(file);
    }
    const std::string general =
        "<?xml version=\"1.0\"?><root><presentation_state>"
        "<parameter key=\"tooth_numbers\" value=\"19, 18\"/>"
        "<parameter key=\"acquisition_date_time\" value=\"2019-08-07T06:05:04+02:00\"/>"
        "</presentation_state></root>";
    const std::string package = Path("study.sendra");
    imagetest::WriteZip(package, {{"general.xml", general}, {"thumbnail.png", "a thumbnail"}, {"image.dcm", image}});

    struct Case {
        int language;
        const char* teeth;
    };
    const Case cases[] = {{wxLANGUAGE_ENGLISH_US, "PA # 19,18"}, {wxLANGUAGE_GERMAN, "PA # 36,37"}};
    const int saved = orvane::App::systemLanguage;
    for (const Case& c : cases) {
        orvane::App::systemLanguage = c.language;
        ASSERT_TRUE(Open(package));
        ASSERT_TRUE(Panel()->IsDocumentReady());
        const auto& lines = Panel()->GetImagePanel()->informationLines;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.teeth);
    }
    orvane::App::systemLanguage = saved;
}

TEST_F(MainWindow, MultiFrameImagesGetTheFrameSlider) {
    ASSERT_TRUE(Open(WriteHalvesDicom(Path("frames.dcm"), 300, 200, 100, 3)));
    ASSERT_TRUE(Panel()->IsDocumentReady());
    orvane::FrameSliderPanel* slider = Panel()->GetFrameSlider();
    EXPECT_TRUE(slider->IsShown());
    EXPECT_EQ(slider->GetMinimumLabel()->GetLabel(), "1");
    EXPECT_EQ(slider->GetMaximumLabel()->GetLabel(), "3");
    EXPECT_EQ(slider->GetCurrentLabel()->GetLabel(), "1");
    EXPECT_EQ(slider->GetSlider()->GetValue(), 1);
    EXPECT_EQ(Panel()->GetImagePanel()->GetFrameIndex(), 0);
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(300, 200));

    // A drag of the slider to 3 reaches the view as frame index 2.
    wxScrollEvent drag(wxEVT_SCROLL_CHANGED, slider->GetSlider()->GetId(), 3);
    slider->GetEventHandler()->ProcessEvent(drag);
    EXPECT_EQ(slider->GetCurrentLabel()->GetLabel(), "3");
    EXPECT_TRUE(apptest::WaitUntil([this] { return Panel()->GetImagePanel()->GetFrameIndex() == 2; }));
    EXPECT_TRUE(Shown().IsOk());

    // A single-frame image afterwards hides the slider.
    ASSERT_TRUE(Open(WriteHalvesDicom(Path("single.dcm"), 300, 200, 100)));
    EXPECT_FALSE(Panel()->GetFrameSlider()->IsShown());
}

TEST_F(MainWindow, BusyAnimationPlaysCentredInTheViewWhileLoading) {
    const std::string path = WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200);
    ASSERT_TRUE(Panel()->LoadImage(wxString::FromUTF8(path)));
    wxAnimationCtrl* animation = Panel()->GetBusyAnimation();
    ASSERT_NE(animation, nullptr) << "the built theme holds the animation";
    EXPECT_TRUE(animation->IsShown());
    EXPECT_TRUE(animation->IsPlaying());
    frame_->SetSize(wxSize(1100, 760));
    wxSizeEvent size(frame_->GetMainPanel()->GetSize());
    Panel()->OnSize(size);
    const wxSize view = Panel()->GetImagePanel()->GetClientSize();
    const wxSize a = animation->GetSize();
    EXPECT_EQ(animation->GetPosition(), wxPoint((view.x - a.x) / 2, (view.y - a.y) / 2));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(animation->IsShown());
    // Hidden, it no longer plays: its frames would wake the idle viewer.
    EXPECT_FALSE(animation->IsPlaying());
    // The next load plays it again.
    ASSERT_TRUE(Panel()->LoadImage(wxString::FromUTF8(path)));
    EXPECT_TRUE(animation->IsShown());
    EXPECT_TRUE(animation->IsPlaying());
    ASSERT_TRUE(Settle());
}

TEST_F(MainWindow, DroppedFilesOpenTheFirst) {
    const std::string first = WriteHalvesDicom(Path("first.dcm"), 400, 300, 200);
    const std::string second = WriteHalvesDicom(Path("second.dcm"), 200, 100, 50);
    // The event owns its list of files.
    auto* files = new wxString[3]{wxString::FromUTF8(first), wxString::FromUTF8(second), wxString::FromUTF8(second)};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 3, files);
    Panel()->OnDropFiles(drop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Panel()->GetImageModel()->GetPath(), wxString::FromUTF8(first));
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(400, 300));
    wxDropFilesEvent none(wxEVT_DROP_FILES, 0, nullptr);
    Panel()->OnDropFiles(none);
    EXPECT_EQ(Panel()->GetImageModel()->GetPath(), wxString::FromUTF8(first));
}

// The toolkit hands over the names of dropped files and of files chosen in the
// open dialog by its file-name conversion, which keeps bytes that are not
// valid UTF-8 as private characters: the load opens the file by its bytes.
TEST_F(MainWindow, ADroppedFileWhoseNameIsNotUtf8Opens) {
    const std::string bytes = WriteHalvesDicom(Path("caf\xe9.dcm"), 400, 300, 200);
    const wxString name = platform::FromNativePath(bytes);
    ASSERT_FALSE(name.empty());
    auto* files = new wxString[1]{name};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    Panel()->OnDropFiles(drop);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Panel()->IsDocumentReady());
    EXPECT_EQ(Panel()->GetImagePanel()->GetPictureSize(), wxSize(400, 300));
}

// Records the change codes a document sends.
class CodeRecorder : public orvane::ImageListener {
public:
    void OnImageChanged(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// The panel's unbound toggles: each switches its choice of the document on and
// back off, the document tells its listeners, and nothing happens before the
// load's result has arrived.
TEST_F(MainWindow, UnboundTogglesSwitchTheirChoiceAndNotify) {
    using orvane::ImageModel;
    using orvane::MainPanel;
    struct Case {
        const char* name;
        void (MainPanel::*toggle)(wxCommandEvent&);
        bool (*state)(const ImageModel&);
        int code;
    };
    const Case cases[] = {
        {"negative", &MainPanel::OnToggleNegative,
         [](const ImageModel& d) { return d.IsAdjustmentEnabled(proc2d::ids::kNegative); },
         ImageModel::ParameterChanged},
        {"display mode", &MainPanel::OnToggleDisplayMode, [](const ImageModel& d) { return d.IsDisplayModeOn(); },
         ImageModel::DisplayModeChanged},
        {"step-4 filter", &MainPanel::OnToggleStep4Filter, [](const ImageModel& d) { return d.IsStep4FilterEnabled(); },
         ImageModel::ParameterChanged},
    };
    wxCommandEvent press;

    // Loaded on the worker, its result still queued: the toggles leave it alone.
    ASSERT_TRUE(frame_->OpenFile(wxString::FromUTF8(WriteHalvesDicom(Path("halves.dcm"), 400, 300, 200))));
    ASSERT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60)));
    ASSERT_TRUE(Panel()->GetImageModel()->IsLoaded());
    ASSERT_FALSE(Panel()->IsDocumentReady());
    for (const Case& c : cases) {
        const bool before = c.state(*Panel()->GetImageModel());
        (Panel()->*c.toggle)(press);
        EXPECT_EQ(c.state(*Panel()->GetImageModel()), before) << c.name;
    }
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Panel()->IsDocumentReady());

    const boost::shared_ptr<ImageModel>& document = Panel()->GetImageModel();
    // The monochrome intraoral test image offers all three.
    EXPECT_TRUE(document->HasAdjustment(proc2d::ids::kNegative));
    EXPECT_TRUE(document->CanUseDisplayMode());
    EXPECT_TRUE(document->HasStep4Filter());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeRecorder recorder;
        document->AddListener(&recorder);
        const bool before = c.state(*document);
        (Panel()->*c.toggle)(press);
        EXPECT_EQ(c.state(*document), !before);
        (Panel()->*c.toggle)(press);
        EXPECT_EQ(c.state(*document), before);
        EXPECT_EQ(recorder.codes, (std::vector<int>{c.code, c.code}));
        document->RemoveListener(&recorder);
    }

    // The view hears the negative like any other parameter and shows it.
    const auto plain = Sides();
    Panel()->OnToggleNegative(press);
    const auto negative = Sides();
    EXPECT_NEAR(negative.first, 255.0 - plain.first, 30.0);
    EXPECT_NEAR(negative.second, 255.0 - plain.second, 30.0);
    Panel()->OnToggleNegative(press);
    EXPECT_NEAR(Sides().first, plain.first, 1.0);
    Panel()->OnRefresh(press);
    Pump(20);
}

// The spare bitmap's place: fitted with its aspect into the view's client size
// and centred on the view's rectangle.
TEST(MainWindowGeometry, FitBitmapRectCentresTheFittedPicture) {
    struct Case {
        wxSize picture;
        wxSize client;
        wxRect view;
        wxRect expected;
    };
    const Case cases[] = {
        {{400, 300}, {800, 300}, {2, 40, 800, 300}, {202, 40, 400, 300}},  // bounded by height
        {{400, 100}, {800, 600}, {2, 40, 800, 600}, {2, 240, 800, 200}},   // bounded by width
        {{10, 10}, {101, 51}, {0, 0, 101, 51}, {25, 0, 51, 51}},           // odd remainders round down
        {{0, 0}, {800, 600}, {2, 40, 800, 600}, {402, 340, 0, 0}},         // no picture: the view's centre
        {{400, 300}, {0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}},                  // no room at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvane::FitBitmapRect(c.picture, c.client, c.view), c.expected)
            << c.picture.x << "x" << c.picture.y << " in " << c.client.x << "x" << c.client.y;
    }
}

TEST_F(MainWindow, TheNeverFilledSpareBitmapSitsAtTheViewsCentre) {
    const wxRect view = Panel()->GetImagePanel()->GetRect();
    ASSERT_GT(view.width, 0);
    EXPECT_EQ(Panel()->GetFittedBitmapRect(), wxRect(view.x + view.width / 2, view.y + view.height / 2, 0, 0));
}

TEST(MainWindowEnd, ClosingDuringALoadLeavesNoLoadRunningAtExit) {
    apptest::SetUpViewerEnvironment();
    testsupport::TempDir dir;
    auto* frame = new orvane::MainFrame;
    ASSERT_TRUE(frame->Create(nullptr, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1000, 700)));
    frame->Show();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            frame->OpenFile(wxString::FromUTF8(WriteHalvesDicom((dir.Path() / "big.dcm").string(), 3000, 2000, 1000))));
    }
    const wxWeakRef<orvane::MainFrame> held(frame);
    frame->Destroy();
    // The windows go while the workers load.
    ASSERT_TRUE(apptest::WaitUntil([&held] { return !held; }));
    EXPECT_TRUE(orvane::App::WaitForLoadsAtExit());
    EXPECT_EQ(orvane::GetRunningLoadCount(), 0);
    Pump(20);  // nothing reaches the destroyed panel
}

}  // namespace
