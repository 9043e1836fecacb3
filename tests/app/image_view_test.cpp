// Zoom and pan of the image view on a picture larger than the view: levels,
// the point kept under the pointer, the clamping at the picture's edges, and
// which changes of the document send the view back to the whole picture; and
// the frame a multi-frame image shows; and a mirror or half turn shown
// without a new scaling.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include "annotation/geometry.h"
#include "annotation/shapes/text.h"
#include "annotation/state.h"
#include "annotation/style.h"
#include "app/app_fixture.h"
#include "app/frame_slider_panel.h"
#include "app/image_panel.h"
#include "app/main_panel.h"
#include "app/view_geometry.h"
#include "harness/dicom_fixture.h"
#include "image/image_model.h"
#include "proc2d/library_ids.h"

namespace {

// A DICOM image of `frames` frames of columns x rows, each pixel's value the
// answer of value(frame, x, y); the file's path.
std::string WriteFrames(const std::string& path, int columns, int rows, int frames,
                        const std::function<Uint16(int, int, int)>& value) {
    testsupport::DicomFixture dicom;
    dicom.rows = rows;
    dicom.columns = columns;
    dicom.frames = frames;
    dicom.texts = {{DCM_WindowCenter, "2048"}, {DCM_WindowWidth, "4096"}};
    for (int frame = 0; frame < frames; ++frame) {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) dicom.values.push_back(value(frame, x, y));
        }
    }
    EXPECT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    return path;
}

class ImageView : public apptest::ViewerTest {
protected:
    void SetUp() override {
        apptest::ViewerTest::SetUp();
        ASSERT_TRUE(Open(apptest::WriteHalvesDicom(Path("large.dcm"), 2400, 1600, 1200)));
        view_ = Panel()->GetImagePanel();
        ASSERT_EQ(view_->GetPictureSize(), wxSize(2400, 1600));
    }
    void Wheel(const wxPoint& at, int rotation) { apptest::Wheel(view_, at, rotation); }
    void Mouse(wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        if (type == wxEVT_LEFT_DOWN) view_->OnLeftDown(event);
        if (type == wxEVT_MOTION) view_->OnMotion(event);
        if (type == wxEVT_LEFT_UP) view_->OnLeftUp(event);
    }
    // The picture point shown at the client point.
    wxPoint PictureAt(const wxPoint& at) const {
        const wxRect r = view_->GetImageRect();
        const wxRect& v = view_->GetVisibleRect();
        const double scale = static_cast<double>(v.width) / r.width;
        return wxPoint(v.x + static_cast<int>((at.x - r.x) * scale), v.y + static_cast<int>((at.y - r.y) * scale));
    }

    orvane::ImagePanel* view_ = nullptr;
};

// Painted on an X display that shares memory with its programs (Xvfb does),
// the view's picture lies in that memory, and every step writes it there
// again: the paint only tells the display where to read.
TEST_F(ImageView, ThePaintedPictureLiesInTheDisplaysMemory) {
    view_->Refresh();
    view_->Update();
    EXPECT_TRUE(view_->GetShownPicture().IsInDisplayMemory());
    const wxRect r = view_->GetImageRect();
    Wheel(wxPoint(r.x + r.width / 2, r.y + r.height / 2), 120);
    view_->Update();
    EXPECT_TRUE(view_->GetShownPicture().IsInDisplayMemory());
    EXPECT_EQ(view_->GetShownPicture().GetSize(), r.GetSize());
}

TEST_F(ImageView, WheelZoomsAboutThePointerWithinTheLevels) {
    const wxRect r = view_->GetImageRect();
    const auto levels = view_->GetZoomLevels();
    EXPECT_EQ(levels, orvane::ComputeZoomLevels(wxSize(2400, 1600), r.GetSize()));
    ASSERT_EQ(levels.size(), 8u);

    const wxPoint at(r.x + r.width / 4, r.y + r.height / 3);
    const wxPoint before = PictureAt(at);
    Wheel(at, 120);
    EXPECT_EQ(view_->GetLevel(), 1u);
    EXPECT_EQ(view_->GetVisibleRect().GetSize(), levels[1]);
    const wxPoint after = PictureAt(at);
    EXPECT_NEAR(after.x, before.x, 4);
    EXPECT_NEAR(after.y, before.y, 4);
    // The kept picture is the visible part at the image rectangle's size.
    EXPECT_EQ(view_->GetShownPicture().GetSize(), r.GetSize());

    for (int i = 0; i < 10; ++i) Wheel(at, 120);
    EXPECT_EQ(view_->GetLevel(), 7u);  // no level past the last
    for (int i = 0; i < 10; ++i) Wheel(at, -120);
    EXPECT_EQ(view_->GetLevel(), 0u);
    EXPECT_EQ(view_->GetVisibleRect(), wxRect(0, 0, 2400, 1600));
    Wheel(at, 0);
    EXPECT_EQ(view_->GetLevel(), 0u);
}

TEST_F(ImageView, WheelOverTheBorderDoesNothing) {
    const wxRect r = view_->GetImageRect();
    ASSERT_GT(r.x, 0) << "the picture leaves a border beside it";
    Wheel(wxPoint(r.x - 1, r.y + 10), 120);
    EXPECT_EQ(view_->GetLevel(), 0u);
}

TEST_F(ImageView, DraggingPansAndStopsAtThePicturesEdges) {
    const wxRect r = view_->GetImageRect();
    const wxPoint middle(r.x + r.width / 2, r.y + r.height / 2);
    for (int i = 0; i < 4; ++i) Wheel(middle, 120);
    const wxRect zoomed = view_->GetVisibleRect();

    // A press outside the picture starts no drag.
    Mouse(wxEVT_LEFT_DOWN, wxPoint(r.x - 2, middle.y));
    EXPECT_FALSE(view_->HasCapture());

    Mouse(wxEVT_LEFT_DOWN, middle);
    ASSERT_TRUE(view_->HasCapture());
    Mouse(wxEVT_MOTION, middle + wxPoint(20, 10));
    const wxRect moved = view_->GetVisibleRect();
    EXPECT_LT(moved.x, zoomed.x);  // dragging right shows more of the left
    EXPECT_LT(moved.y, zoomed.y);
    EXPECT_EQ(moved.GetSize(), zoomed.GetSize());

    Mouse(wxEVT_LEFT_UP, middle);
    EXPECT_FALSE(view_->HasCapture());

    // Drags far beyond the top-left corner: the visible part stops at the picture's corner.
    for (int i = 0; i < 20; ++i) {
        Mouse(wxEVT_LEFT_DOWN, middle);
        Mouse(wxEVT_MOTION, middle + wxPoint(60, 60));
        Mouse(wxEVT_LEFT_UP, middle + wxPoint(60, 60));
    }
    EXPECT_EQ(view_->GetVisibleRect().GetTopLeft(), wxPoint(0, 0));
    EXPECT_EQ(view_->GetVisibleRect().GetSize(), zoomed.GetSize());
    // And the other way, to the bottom-right corner.
    for (int i = 0; i < 20; ++i) {
        Mouse(wxEVT_LEFT_DOWN, middle);
        Mouse(wxEVT_MOTION, middle - wxPoint(60, 60));
        Mouse(wxEVT_LEFT_UP, middle - wxPoint(60, 60));
    }
    EXPECT_EQ(view_->GetVisibleRect().GetBottomRight(), wxPoint(2399, 1599));
}

TEST_F(ImageView, PictureChangesGoBackToTheWholePictureButTheDisplayModeDoesNot) {
    const wxRect r = view_->GetImageRect();
    const wxPoint middle(r.x + r.width / 2, r.y + r.height / 2);
    Wheel(middle, 120);
    Wheel(middle, 120);
    view_->OnImageChanged(orvane::ImageModel::DisplayModeChanged);
    EXPECT_EQ(view_->GetLevel(), 2u);
    ASSERT_TRUE(Panel()->GetImageModel()->SetMirror(true, true));  // the view listens
    EXPECT_EQ(view_->GetLevel(), 0u);
    EXPECT_EQ(view_->GetVisibleRect(), wxRect(0, 0, 2400, 1600));
}

// Every change of the document's picture that the view listens for makes
// it ask for the picture again and go back to the whole of it: the rotation
// shows the turned picture, the others the changed one, at level 0.
TEST_F(ImageView, EachPictureChangeRebuildsThePictureWhileTheViewListens) {
    const auto& document = Panel()->GetImageModel();
    const wxRect r = view_->GetImageRect();
    const wxPoint middle(r.x + r.width / 2, r.y + r.height / 2);
    struct Case {
        const char* name;
        std::function<bool(orvane::ImageModel&)> change;
        wxSize picture;  // the whole picture afterwards
    };
    const Case cases[] = {
        {"mirror (code 4)", [](orvane::ImageModel& d) { return d.SetMirror(true, true); }, wxSize(2400, 1600)},
        {"rotation (code 5)", [](orvane::ImageModel& d) { return d.Rotate90(true); }, wxSize(1600, 2400)},
        {"flip (code 6)", [](orvane::ImageModel& d) { return d.Flip(true); }, wxSize(1600, 2400)},
        {"processing parameter (code 8)", [](orvane::ImageModel& d) { return d.ResetXray(true); }, wxSize(1600, 2400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wheel(middle, 120);
        Wheel(middle, 120);
        ASSERT_EQ(view_->GetLevel(), 2u);
        ASSERT_TRUE(c.change(*document));
        EXPECT_EQ(view_->GetPictureSize(), c.picture);
        EXPECT_EQ(view_->GetLevel(), 0u);
        EXPECT_EQ(view_->GetVisibleRect(), wxRect(wxPoint(0, 0), c.picture));
    }
}

// How far two pictures of one size differ: the largest and the mean
// difference of a colour of a pixel (largest -1 for pictures of other sizes).
struct Difference {
    int largest = -1;
    double mean = 0.0;
};
Difference Compare(const wxImage& a, const wxImage& b) {
    Difference d;
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return d;
    d.largest = 0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const long n = 3L * a.GetWidth() * a.GetHeight();
    double sum = 0.0;
    for (long i = 0; i < n; ++i) {
        const int difference = std::abs(p[i] - q[i]);
        d.largest = std::max(d.largest, difference);
        sum += difference;
    }
    d.mean = sum / static_cast<double>(n);
    return d;
}

// A mirror or a half turn of the whole picture turns what is shown instead of
// scaling anew, and a quarter turn scales the picture it has and turns the
// result: the view then shows what a rebuild from the document's new picture
// shows, whole and after the next zoom step (which needs the new picture
// itself), under every geometry it can follow from. The picture has odd
// sides and is shrunk more than twice, and every quarter differs.
TEST_F(ImageView, AGeometryChangeShowsWhatARebuildShows) {
    constexpr int kWidth = 4801;
    constexpr int kHeight = 3199;
    const std::string path = WriteFrames(Path("quarters.dcm"), kWidth, kHeight, 1, [](int, int x, int y) {
        const int block = (x < kWidth / 3 && y < kHeight / 4) ? 3000 : 0;
        const int line = (x % 97 == 0 || y % 89 == 0) ? 900 : 0;
        return static_cast<Uint16>((x + 2 * y) % 1500 + block / 2 + line);
    });

    using Change = std::function<bool(orvane::ImageModel&)>;
    const Change mirror = [](orvane::ImageModel& d) {
        return d.SetMirror(!d.IsMirrored(), true);
    };
    const Change flip = [](orvane::ImageModel& d) {
        return d.Flip(true);
    };
    const Change turn = [](orvane::ImageModel& d) {
        return d.Rotate90(true);
    };
    struct Case {
        const char* name;
        std::vector<Change> before;   // the view rebuilt after each
        std::vector<Change> changes;  // followed by the view alone
        bool annotated = false;       // a text drawn over the picture
    };
    const Case cases[] = {
        {"mirror", {}, {mirror}},
        {"half turn", {}, {flip}},
        {"mirror after a quarter turn", {turn}, {mirror}},
        {"half turn after a quarter turn", {turn}, {flip}},
        {"mirror back after a mirror and a half turn", {mirror, flip}, {mirror}},
        {"half turn of a mirrored quarter turn", {turn, mirror}, {flip}},
        // A quarter turn scales the picture held, of whatever geometry it
        // has, and turns the result.
        {"quarter turn", {}, {turn}},
        {"quarter turn of a mirrored picture", {mirror}, {turn}},
        {"quarter turn after a mirror", {}, {mirror, turn}},
        {"quarter turn after a half turn", {}, {flip, turn}},
        {"quarter turn after a mirror and a half turn", {}, {mirror, flip, turn}},
        {"quarter turn of a mirrored picture mirrored back", {mirror}, {mirror, turn}},
        {"mirror after a quarter turn of a half-turned picture", {}, {flip, turn, mirror}},
        // Texts over the picture read as written after a mirror: not reversed.
        {"mirror under a text", {}, {mirror}, true},
        {"quarter turn under a text", {}, {turn}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(path));
        const auto& document = Panel()->GetImageModel();
        for (const Change& step : c.before) ASSERT_TRUE(step(*document));
        if (c.annotated) {
            auto* text = new annotation::Text;
            annotation::Style style;
            style.font = annotation::Style::MakeDefaultFont();
            style.font.SetPointSize(120);
            style.pen = wxPen(wxColour(0, 255, 0), 1);
            text->SetStyle(style);
            text->SetText("FR");
            text->SetTransform(annotation::AffineTransform(1, 0, 0, 1, 300, 200));
            text->SetState(new annotation::StateNS);
            ASSERT_TRUE(document->GetContentGroup()->AddChild(text));
            view_->RebuildBitmap();
        }
        ASSERT_EQ(view_->GetLevel(), 0u);
        ASSERT_TRUE(view_->GetShownPicture().IsOk());
        for (const Change& change : c.changes) ASSERT_TRUE(change(*document));
        const wxImage shown = view_->GetShownPicture().ToImage();
        const wxRect r = view_->GetImageRect();
        const wxPoint at(r.x + r.width / 3, r.y + r.height / 3);
        Wheel(at, 120);
        const wxImage zoomed = view_->GetShownPicture().ToImage();

        view_->RebuildBitmap();
        const wxImage rebuilt = view_->GetShownPicture().ToImage();
        Wheel(at, 120);
        const wxImage rebuiltZoomed = view_->GetShownPicture().ToImage();
        const Difference whole = Compare(shown, rebuilt);
        const Difference part = Compare(zoomed, rebuiltZoomed);
        // The averages of mirrored areas are rounded apart by a few levels at
        // the sharpest edges; a picture the wrong way round differs everywhere.
        EXPECT_LE(whole.largest, 32);
        EXPECT_LT(whole.mean, 1.0);
        EXPECT_EQ(part.largest, 0);
    }
}

}  // namespace

// Each frame of a multi-frame image is shown as the document renders it: the
// frame slider's number picks the frame, and the view holds that frame's
// picture, not the one before.
class ImageViewFrames : public apptest::ViewerTest {};

TEST_F(ImageViewFrames, TheSlidersFrameIsTheOneShown) {
    const Uint16 levels[] = {500, 2000, 3500};
    ASSERT_TRUE(Open(WriteFrames(Path("frames.dcm"), 400, 300, 3, [&](int frame, int, int) { return levels[frame]; })));
    orvane::MainPanel* panel = Panel();
    orvane::ImagePanel* view = panel->GetImagePanel();
    const auto& document = panel->GetImageModel();
    ASSERT_EQ(document->GetFrameCount(), 3);

    double previous = -1.0;
    for (int frame : {1, 2, 0, 2}) {
        SCOPED_TRACE(frame);
        wxCommandEvent step(orvane::EVT_FRAME_CHANGED);
        step.SetInt(frame + 1);
        panel->OnFrameChanged(step);
        const wxImage shown = view->GetShownPicture().ToImage();
        ASSERT_TRUE(shown.IsOk());
        const double grey = apptest::MeanGrey(shown, wxRect(wxPoint(0, 0), shown.GetSize()));
        // The document's own picture of the frame, whole.
        const wxImage own = document->GetFrameImage(frame, false);
        ASSERT_TRUE(own.IsOk());
        EXPECT_NEAR(grey, apptest::MeanGrey(own, wxRect(wxPoint(0, 0), own.GetSize())), 0.5);
        EXPECT_NE(grey, previous);
        previous = grey;
    }
}

// A return to a frame shown before shows what asking the document anew
// shows: after other frames, after a change of the picture (which no kept
// frame survives), and after the next zoom step (which scales the frame's own
// picture, not the one shown before it).
TEST_F(ImageViewFrames, AReturnToAFrameShowsWhatARebuildShows) {
    ASSERT_TRUE(Open(WriteFrames(Path("frames.dcm"), 1400, 900, 3, [](int frame, int x, int y) {
        return static_cast<Uint16>((x * (frame + 1) + y) % 4000);
    })));
    orvane::MainPanel* panel = Panel();
    orvane::ImagePanel* view = panel->GetImagePanel();
    const auto& document = panel->GetImageModel();
    const auto show = [&](int frame) {
        wxCommandEvent step(orvane::EVT_FRAME_CHANGED);
        step.SetInt(frame + 1);
        panel->OnFrameChanged(step);
        return view->GetShownPicture().ToImage();
    };
    const auto rebuilt = [&] {
        view->RebuildBitmap();
        return view->GetShownPicture().ToImage();
    };
    const auto zoomed = [&] {
        const wxRect r = view->GetImageRect();
        apptest::Wheel(view, wxPoint(r.x + r.width / 3, r.y + r.height / 3), 120);
        return view->GetShownPicture().ToImage();
    };

    int brightness = 0;
    for (int frame : {1, 2, 1, 0, 2, -1, 1, 2, 1}) {
        SCOPED_TRACE(frame);
        if (frame < 0) {  // a change of the picture while a frame is shown
            brightness += 40;
            ASSERT_TRUE(document->SetAdjustment(proc2d::ids::kBrightness, true, brightness, true));
            continue;
        }
        const wxImage shown = show(frame);
        EXPECT_EQ(Compare(shown, rebuilt()).largest, 0);
    }
    // Back to a kept frame (the picture is still the frame shown last), then a zoom step.
    const wxImage zoomedReturn = (show(2), zoomed());
    rebuilt();
    EXPECT_EQ(Compare(zoomedReturn, zoomed()).largest, 0);
}
