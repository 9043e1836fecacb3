// What a user waits for when a document carries as many annotations as a
// document may (annotation::kMaxDocumentNodes measured lines, read from an
// annotation document with the image's calibration, each with its value
// label), against the same radiograph without annotations, in the same run.
// The radiograph is bench/synthetic_radiograph.h's, 3000 x 1500, loaded
// through the processing library of the build and shown by the viewer's own
// image view in a 1600 x 1000 frame under a real display.
// - FirstPicture/lines:N: the view given the loaded document, its picture
//   fetched, scaled, drawn with the annotations and painted (aim: within
//   1 s of N = 0);
// - RenderBitmap/lines:N: the document's whole display bitmap with the
//   annotations (ImageModel::RenderBitmap, as for a full-size picture);
// - SliderTick/lines:N: one brightness step through the library and the
//   repaint (aim: 100 ms at the limit);
// - WheelStep/lines:N: one wheel zoom step in or out and its paint (aim:
//   100 ms at the limit);
// - CloseDocument/lines:N: the document released with its annotation tree,
//   as when the next image is opened (the annotations read again between
//   runs, not timed).
// N is 0 and the limit, and any further counts listed (comma-separated) in
// the environment variable ANNOTATION_VIEW_LINES.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "synthetic_radiograph.h"
#include "annotation/drawing_context.h"
#include "annotation/xml/limits.h"
#include "app/image_panel.h"
#include "image/image_model.h"
#include "platform/memory.h"
#include "proc2d/library_ids.h"
#include "proc2d/processing_dll.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;
const long kLimit = static_cast<long>(annotation::kMaxDocumentNodes);

const std::string& RadiographPath() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "brinvale_annotation_view.dcm").string();
        bench::WriteRadiographDicom(file, kWidth, kHeight);
        return file;
    }();
    return path;
}

// An annotation document of `lines` measured lines of 30 to 90 pixels in all
// directions, spread over the image.
std::string LinesDocument(long lines) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
        "<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n"
        "\t<group width=\"3000\" height=\"1500\">\r\n";
    unsigned seed = 99;
    for (long i = 0; i < lines; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = 50 + (seed >> 8) % (kWidth - 100);
        seed = seed * 1103515245u + 12345u;
        const double y = 50 + (seed >> 8) % (kHeight - 100);
        const double angle = (seed >> 4) % 628 / 100.0;
        const double length = 30 + (seed >> 12) % 60;
        char element[400];
        std::snprintf(element, sizeof element,
                      "\t\t<graphic type=\"line\" id=\"l%ld\" pencolor=\"#ffd700\" penwidth=\"2\" measurable=\"true\">"
                      "<point x=\"%.1f\" y=\"%.1f\" /><point x=\"%.1f\" y=\"%.1f\" /></graphic>\r\n",
                      i, x, y, x + length * std::cos(angle), y + length * std::sin(angle));
        text += element;
    }
    return text + "\t</group>\r\n</quorvel>\r\n";
}

boost::shared_ptr<orvane::ImageModel> LoadDocument(long lines) {
    boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
    document->SetPath(wxString::FromUTF8(RadiographPath()));
    if (!document->Load()) {
        std::fprintf(stderr, "the bench radiograph did not load\n");
        std::exit(1);
    }
    if (lines > 0 && !document->LoadAnnotations(LinesDocument(lines))) {
        std::fprintf(stderr, "the annotation document did not read\n");
        std::exit(1);
    }
    return document;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

struct View {
    wxFrame* frame = nullptr;
    orvane::ImagePanel* panel = nullptr;
};

View& TheView() {
    static View view = [] {
        View v;
        v.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1600, 1000));
        v.panel = new orvane::ImagePanel(v.frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(v.panel, 1, wxEXPAND);
        v.frame->SetSizer(sizer);
        v.frame->Show();
        v.frame->Layout();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        return v;
    }();
    return view;
}

std::map<long, boost::shared_ptr<orvane::ImageModel>>& Documents() {
    static std::map<long, boost::shared_ptr<orvane::ImageModel>> documents;
    return documents;
}

boost::shared_ptr<orvane::ImageModel>& Document(long lines) {
    auto& document = Documents()[lines];
    if (!document) document = LoadDocument(lines);
    return document;
}

void Paint(orvane::ImagePanel* panel) {
    panel->Refresh(false);
    panel->Update();
}

// The view shows the document, from its first picture on.
void Show(const boost::shared_ptr<orvane::ImageModel>& document) {
    View& view = TheView();
    if (view.panel->GetImageModel() == document) return;
    if (view.panel->GetImageModel()) view.panel->GetImageModel()->RemoveListener(view.panel);
    view.panel->SetImageModel(document, true);
    document->AddListener(view.panel);
    view.panel->RebuildBitmap();
    Paint(view.panel);
}

void FirstPicture(benchmark::State& state) {
    const auto& document = Document(state.range(0));
    View& view = TheView();
    Show(document);
    for (auto _ : state) {
        view.panel->SetImageModel(document, true);
        view.panel->RebuildBitmap();
        Paint(view.panel);
    }
}

void RenderBitmap(benchmark::State& state) {
    const auto& document = Document(state.range(0));
    for (auto _ : state) {
        wxBitmap bitmap;
        if (!document->RenderBitmap(bitmap, false, true, false, false, false, -1, false)) {
            state.SkipWithError("no bitmap");
            break;
        }
    }
}

void SliderTick(benchmark::State& state) {
    const auto& document = Document(state.range(0));
    View& view = TheView();
    Show(document);
    int value = 0;
    for (auto _ : state) {
        value = value >= 60 ? -60 : value + 1;
        document->SetAdjustment(proc2d::ids::kBrightness, true, value, true);
        Paint(view.panel);
    }
}

void WheelStep(benchmark::State& state) {
    const auto& document = Document(state.range(0));
    View& view = TheView();
    Show(document);
    view.panel->RebuildBitmap();
    Paint(view.panel);
    const wxRect r = view.panel->GetImageRect();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(r.x + r.width / 3, r.y + r.height / 2));
    wheel.m_wheelDelta = 120;
    int direction = 1;
    for (auto _ : state) {
        // In to the deepest level and back out, one level a step: every step
        // is a real zoom with its paint.
        if (view.panel->GetLevel() + 1 >= view.panel->GetZoomLevels().size()) direction = -1;
        if (view.panel->GetLevel() == 0) direction = 1;
        wheel.m_wheelRotation = 120 * direction;
        view.panel->OnMouseWheel(wheel);
        Paint(view.panel);
    }
}

void CloseDocument(benchmark::State& state) {
    const long lines = state.range(0);
    const std::string text = LinesDocument(lines);
    for (auto _ : state) {
        state.PauseTiming();
        // A document as the loader leaves it: its annotations read into it
        // (the image itself is not needed to hold or release them).
        auto* document = new orvane::ImageModel;
        if (lines > 0) document->LoadAnnotations(text);
        state.ResumeTiming();
        delete document;
    }
}

// Registers each benchmark for 0 lines, the limit and the listed counts.
void Register() {
    std::vector<long> counts = {0, kLimit};
    if (const char* listed = std::getenv("ANNOTATION_VIEW_LINES")) {
        std::string text = listed;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t comma = text.find(',', start);
            const long count = std::strtol(text.substr(start, comma - start).c_str(), nullptr, 10);
            if (count > 0) counts.push_back(count);
            start = comma == std::string::npos ? text.size() : comma + 1;
        }
    }
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"FirstPicture", FirstPicture}, {"RenderBitmap", RenderBitmap},   {"SliderTick", SliderTick},
        {"WheelStep", WheelStep},       {"CloseDocument", CloseDocument},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function)->ArgName("lines")->Unit(benchmark::kMillisecond);
        for (long count : counts) b->Arg(count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        std::printf("bench_annotation_view: no DISPLAY, nothing measured\n");
        return 0;
    }
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    platform::KeepLargeBuffersForReuse();
    proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::printf("bench_annotation_view: the toolkit did not start, nothing measured\n");
        return 0;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    annotation::DrawingContext::CreateMeasuringContext();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The documents go while the processing library's binding is still there.
    if (TheView().panel->GetImageModel()) TheView().panel->GetImageModel()->RemoveListener(TheView().panel);
    TheView().panel->SetImageModel(boost::shared_ptr<orvane::ImageModel>(), false);
    Documents().clear();
    TheView().frame->Destroy();
    wxEntryCleanup();
    return 0;
}
