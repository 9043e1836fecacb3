// The image view's speed under a real display (it skips without DISPLAY):
// - one slider tick: a brightness change of a 3000 x 1500 radiograph with 50
//   annotations, through the processing library, the conversion to a toolkit
//   bitmap, the annotations, the view's scaling and its paint (aim: 16 ms);
// - one wheel zoom step with its paint (aim: 16 ms);
// - one pan step (a drag motion) with its paint (aim: 16 ms).
// The view is the viewer's own, in a 1600 x 1000 frame; the document is
// loaded through the processing library of the build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/style.h"
#include "app/image_panel.h"
#include "harness/dicom_fixture.h"
#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "paint_count.h"
#include "temp_folder.h"
#include "bench_main.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;
constexpr int kAnnotations = 50;

// A radiograph-like 12-bit picture: bands of bone and teeth with grain.
std::string WriteRadiograph(const std::string& path) {
    testsupport::DicomFixture dicom;
    dicom.sopInstance = "1.2.826.0.1.3680043.2.1143.77.1";
    dicom.rows = kHeight;
    dicom.columns = kWidth;
    dicom.texts = {{DCM_PatientName, "Bench^Mark"}, {DCM_PixelSpacing, "0.02\\0.02"}};
    dicom.values.resize(static_cast<std::size_t>(kWidth) * kHeight);
    unsigned seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int tooth = ((x / 300) % 2 == 0 && y > 200 && y < 1300) ? 1800 : 0;
            const int bone = y > 700 ? 900 : 300;
            dicom.values[static_cast<std::size_t>(y) * kWidth + x] =
                static_cast<std::uint16_t>(std::min(4095, bone + tooth + static_cast<int>((seed >> 16) % 200)));
        }
    }
    testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path);
    return path;
}

// An annotation of a kind the viewer draws often: a line with an end mark,
// an ellipse and a short text.
class BenchAnnotation : public annotation::Node {
public:
    BenchAnnotation(double x, double y) : x_(x), y_(y) {}
    void Draw(annotation::DrawingContext& context) override {
        annotation::Style style;
        style.pen = wxPen(wxColour(255, 220, 0), 3);
        style.brush = *wxTRANSPARENT_BRUSH;
        context.SetStyle(style);
        context.DrawLine(x_, y_, x_ + 180.0, y_ + 60.0);
        context.DrawEllipse(x_ - 20.0, y_ - 20.0, 40.0, 40.0);
        context.DrawText("12.3 mm", x_ + 60.0, y_ + 10.0);
    }

private:
    double x_;
    double y_;
};

struct Fixture {
    wxFrame* frame = nullptr;
    orvane::ImagePanel* view = nullptr;
    boost::shared_ptr<orvane::ImageModel> document;
};

Fixture& TheFixture() {
    static Fixture fixture = [] {
        Fixture f;
        const std::string path = WriteRadiograph(bench::TempFolder() + "/view_bench.dcm");
        f.document.reset(new orvane::ImageModel);
        f.document->SetPath(wxString::FromUTF8(path));
        if (!f.document->Load()) {
            std::fprintf(stderr, "the bench radiograph did not load\n");
            std::exit(1);
        }
        for (int i = 0; i < kAnnotations; ++i) {
            if (!f.document->GetContentGroup()->AddChild(
                    new BenchAnnotation(100.0 + (i % 10) * 280.0, 100.0 + (i / 10) * 260.0))) {
                std::abort();
            }
        }
        f.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1600, 1000));
        f.view = new orvane::ImagePanel(f.frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(f.view, 1, wxEXPAND);
        f.frame->SetSizer(sizer);
        f.frame->Show();
        f.frame->Layout();
        f.view->SetImageModel(f.document, true);
        f.document->AddListener(f.view);
        f.view->RebuildBitmap();
        f.view->Update();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        return f;
    }();
    return fixture;
}

// Makes the view paint now, as the display server asks it to (after a zoom
// or pan step, which only marks the view for repainting; a change of the
// document is painted by the view itself).
void Paint(orvane::ImagePanel* view) {
    view->Refresh(false);
    view->Update();
}

void BM_SliderTick(benchmark::State& state) {
    Fixture& f = TheFixture();
    int value = 0;
    bench::PaintCount paints(f.view);
    for (auto _ : state) {
        value = value >= 60 ? -60 : value + 1;
        // The view repaints at once on the change it is told of.
        if (!f.document->SetAdjustment(proc2d::ids::kBrightness, true, value, true)) {
            state.SkipWithError("the document refused the change");
            break;
        }
    }
    paints.Report(state);
}
BENCHMARK(BM_SliderTick)->Unit(benchmark::kMillisecond);

void BM_MirrorToggle(benchmark::State& state) {
    Fixture& f = TheFixture();
    bool on = false;
    bench::PaintCount paints(f.view);
    for (auto _ : state) {
        on = !on;
        // Repainted as the slider tick is.
        if (!f.document->SetMirror(on, true)) {
            state.SkipWithError("the document refused the change");
            break;
        }
    }
    paints.Report(state);
    // Back as it was for the next benchmark; a refusal is reported above.
    static_cast<void>(f.document->SetMirror(false, true));
}
BENCHMARK(BM_MirrorToggle)->Unit(benchmark::kMillisecond);

wxMouseEvent WheelAt(const wxPoint& at, int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetPosition(at);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    return event;
}

void BM_WheelZoomStep(benchmark::State& state) {
    Fixture& f = TheFixture();
    f.view->RebuildBitmap();
    const wxRect r = f.view->GetImageRect();
    const wxPoint at(r.x + r.width / 3, r.y + r.height / 2);
    int direction = 1;
    bench::PaintCount paints(f.view);
    for (auto _ : state) {
        if (f.view->GetLevel() + 1 >= f.view->GetZoomLevels().size()) direction = -1;
        if (f.view->GetLevel() == 0) direction = 1;
        wxMouseEvent wheel = WheelAt(at, 120 * direction);
        f.view->OnMouseWheel(wheel);
        Paint(f.view);
    }
    paints.Report(state);
}
BENCHMARK(BM_WheelZoomStep)->Unit(benchmark::kMillisecond);

void BM_PanStep(benchmark::State& state) {
    Fixture& f = TheFixture();
    f.view->RebuildBitmap();
    const wxRect r = f.view->GetImageRect();
    const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
    for (int i = 0; i < 3; ++i) {
        wxMouseEvent wheel = WheelAt(centre, 120);
        f.view->OnMouseWheel(wheel);
    }
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(centre);
    down.SetLeftDown(true);
    f.view->OnLeftDown(down);
    int step = 0;
    bench::PaintCount paints(f.view);
    for (auto _ : state) {
        // Back and forth by 4 pixels, so the visible part moves on every step.
        const int dx = (step++ % 2) == 0 ? 4 : 0;
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(centre + wxPoint(dx, dx));
        motion.SetLeftDown(true);
        f.view->OnMotion(motion);
        Paint(f.view);
    }
    paints.Report(state);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(centre);
    f.view->OnLeftUp(up);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::StartOptions options;
    options.processingLibrary = true;
    options.viewerHeap = true;
    options.imageHandlers = true;
    options.cleanUp = [] {
        bench::RemoveTempFolder();
    };
    return bench::RunBenchmarks(argc, argv, "bench_app_view", options);
}
