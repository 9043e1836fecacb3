// What a user waits for when a document carries as many annotations as a
// document may, against the same radiograph without annotations, in the same
// run. The radiograph is bench/synthetic_radiograph.h's, 3000 x 1500, loaded
// through the processing library of the build and shown by the viewer's own
// image view in a 1600 x 1000 frame under a real display.
// - FirstPicture: the view given the loaded document, its picture fetched,
//   scaled, drawn with the annotations and painted (aim: within 1 s of the
//   bare image);
// - RenderBitmap: the document's whole display bitmap with the annotations
//   (ImageModel::RenderBitmap, as for a full-size picture);
// - SliderTick: one brightness step through the library and the repaint (aim:
//   100 ms at the limits);
// - WheelStep: one wheel zoom step in or out and its paint (aim: 100 ms at
//   the limits);
// - CloseDocument: the document released with its annotation tree, as when
//   the next image is opened (the annotations read again between runs, not
//   timed).
// Each runs for the documents below, named kind/nodes:N/points:P/pen:W (N
// shapes of P points each where the kind takes a free number of points, pen
// width W). At the limits, the document's nodes and points are all spent
// (kMaxDocumentNodes shapes sharing kMaxDocumentPoints points, or shapes as
// long as a shape may be), in the costliest layouts found:
// - bare: no annotations;
// - lines: as many measured lines as a document may hold, each with its
//   value label, spread over the image (a busy but real kind of node);
// - zigzag: polylines in the widest pen whose segments run corner to corner
//   across the image, each crossing nearly all the others: the most a point
//   can make the view stroke (the backend's work grows with the rows a
//   segment spans and the segments it crosses, and each separate stroke
//   costs more than a segment within a run of one);
// - outline: free-hand outlines of 3-pixel steps meandering over the image,
//   as contours are traced, each as long as a shape may be;
// - filled_rectangles: as many filled rectangles as a document may hold,
//   each covering the whole image: the most a node can make the view fill;
// - filled_splines: filled splines of the zigzag's points: the most a point
//   can make the view fill;
// - canals: mandibular canals of the zigzag's points in the widest width
//   (which scales with the view);
// - implants: implants as long and wide as a document's numbers allow,
//   turned 45 degrees across the image, each with the most thread lines an
//   implant draws, as many as their lines fit in the document's points.
// The counters "nodes" and "points" give what was read of the document.
// Further documents: the environment variable ANNOTATION_VIEW_CASES, a
// comma-separated list of kind:nodes:points:pen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "synthetic_radiograph.h"
#include "annotation/drawable.h"
#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/shapes/implant.h"
#include "annotation/xml/limits.h"
#include "app/image_panel.h"
#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "paint_count.h"
#include "temp_folder.h"
#include "bench_main.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;

const std::string& RadiographPath() {
    static const std::string path = [] {
        const std::string file = bench::TempFolder() + "/annotation_view.dcm";
        bench::WriteRadiographDicom(file, kWidth, kHeight);
        return file;
    }();
    return path;
}

// The kinds of documents the view is measured with (see the top).
enum Kind : long { kLines, kZigzag, kOutline, kFilledRectangles, kFilledSplines, kCanals, kImplants, kKinds };

const char* KindName(long kind) {
    static const char* const names[] = {"lines",          "zigzag", "outline", "filled_rectangles",
                                        "filled_splines", "canals", "implants"};
    return kind >= 0 && kind < kKinds ? names[kind] : "?";
}

// The points of each shape when a document's shapes share its points (nodes
// and points at their limits together).
constexpr long kPointsPerShapeAtLimits =
    static_cast<long>(annotation::kMaxDocumentPoints / annotation::kMaxDocumentNodes);
// Free-hand outlines at the point limit: each as long as a shape may be.
constexpr long kPointsPerOutlineAtLimits = annotation::kMaxShapePoints;
constexpr long kOutlinesAtLimits = static_cast<long>(annotation::kMaxDocumentPoints) / kPointsPerOutlineAtLimits;
// Implants with the most thread lines: as many as their lines fit in the
// document's points.
constexpr long kImplantsAtLimits = static_cast<long>(
    annotation::kMaxDocumentPoints / (annotation::kPointsPerThreadLine * annotation::Implant::kMaxThreadLines));

constexpr char kDocumentHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
    "<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n"
    "\t<group width=\"3000\" height=\"1500\">\r\n";
constexpr char kDocumentTail[] = "\t</group>\r\n</quorvel>\r\n";

void AppendPoint(std::string& text, double x, double y) {
    char element[80];
    std::snprintf(element, sizeof element, "<point x=\"%.1f\" y=\"%.1f\" />", x, y);
    text += element;
}

// Point p of zig-zag shape i of `points`: from one side of the image to
// the other, corner to corner, each segment crossing nearly all the others
// (the backend's costliest layout for a stroke or a fill).
void AppendZigzagPoint(std::string& text, long i, long p, long points) {
    const double shift = std::fmod(i * 7.0 + p * (kHeight / static_cast<double>(points)), kHeight) / 10;
    AppendPoint(text, p % 2 == 0 ? 0.0 : kWidth, p % 2 == 0 ? shift : kHeight - shift);
}

// Point p of outline i: rows 20 pixels apart run each the other way, in
// 3-pixel steps with a ripple.
void AppendOutlinePoint(std::string& text, long i, long p) {
    constexpr double kStep = 3.0;
    constexpr double kRun = kWidth - 100.0;
    const double travelled = p * kStep + i * 11.0;
    const double along = std::fmod(travelled, 2 * kRun);
    const double row = std::floor(travelled / kRun);
    const double x = 50 + (along < kRun ? along : 2 * kRun - along);
    AppendPoint(text, x, 50 + std::fmod(row * 20 + i * 3, kHeight - 100) + 4 * std::sin(p / 4.0));
}

// An annotation document of `nodes` shapes of the kind, each of `points`
// points where the kind takes a free number of them, in pens `pen` wide.
std::string MakeDocument(long kind, long nodes, long points, long pen) {
    std::string text = kDocumentHead;
    unsigned seed = 99;
    for (long i = 0; i < nodes; ++i) {
        char element[400];
        if (kind == kLines) {
            seed = seed * 1103515245u + 12345u;
            const double x = 50 + (seed >> 8) % (kWidth - 100);
            seed = seed * 1103515245u + 12345u;
            const double y = 50 + (seed >> 8) % (kHeight - 100);
            const double angle = (seed >> 4) % 628 / 100.0;
            const double length = 30 + (seed >> 12) % 60;
            std::snprintf(element, sizeof element,
                          "\t\t<graphic type=\"line\" id=\"l%ld\" pencolor=\"#ffd700\" penwidth=\"%ld\" "
                          "measurable=\"true\"><point x=\"%.1f\" y=\"%.1f\" /><point x=\"%.1f\" y=\"%.1f\" />"
                          "</graphic>\r\n",
                          i, pen, x, y, x + length * std::cos(angle), y + length * std::sin(angle));
            text += element;
            continue;
        }
        if (kind == kImplants) {
            std::snprintf(element, sizeof element,
                          "\t\t<graphic type=\"implant\" pencolor=\"#ff0000\" penwidth=\"%ld\" "
                          "transform=\"0.7071,0.7071,-0.7071,0.7071,%ld,%ld\" length=\"2600\" head_length=\"10\" "
                          "head_diameter=\"4000\" diameter=\"4000\" apicaldiameter=\"4000\" />\r\n",
                          pen, kWidth / 2 + i % 7, kHeight / 2 + i % 5);
            text += element;
            continue;
        }
        if (kind == kFilledRectangles) {
            std::snprintf(element, sizeof element,
                          "\t\t<graphic type=\"rectangle\" pencolor=\"#ffd700\" penwidth=\"%ld\" fill=\"true\">"
                          "<point x=\"%ld\" y=\"%ld\" /><point x=\"%ld\" y=\"%ld\" /></graphic>\r\n",
                          pen, i % 7, i % 5, kWidth - i % 3, kHeight - i % 11);
            text += element;
            continue;
        }
        const char* type = kind == kOutline         ? "freehand"
                           : kind == kCanals        ? "canal"
                           : kind == kFilledSplines ? "spline"
                                                    : "polyline";
        std::snprintf(element, sizeof element, "\t\t<graphic type=\"%s\" pencolor=\"#00ff00\" penwidth=\"%ld\"%s>",
                      type, pen, kind == kFilledSplines ? " fill=\"true\"" : "");
        text += element;
        for (long p = 0; p < points; ++p) {
            if (kind == kOutline) {
                AppendOutlinePoint(text, i, p);
            } else {
                AppendZigzagPoint(text, i, p, points);
            }
        }
        text += "</graphic>\r\n";
    }
    return text + kDocumentTail;
}

// One document of the benchmark.
struct Case {
    long kind = kLines;
    long nodes = 0;
    long points = 0;
    long pen = 2;
    bool operator<(const Case& other) const {
        return std::tie(kind, nodes, points, pen) < std::tie(other.kind, other.nodes, other.points, other.pen);
    }
    std::string Text() const { return MakeDocument(kind, nodes, points, pen); }
};

boost::shared_ptr<orvane::ImageModel> LoadDocument(const Case& c) {
    boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
    document->SetPath(wxString::FromUTF8(RadiographPath()));
    if (!document->Load()) {
        std::fprintf(stderr, "the bench radiograph did not load\n");
        std::exit(1);
    }
    if (c.nodes > 0 && !document->LoadAnnotations(c.Text())) {
        std::fprintf(stderr, "the annotation document did not read\n");
        std::exit(1);
    }
    return document;
}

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

std::map<Case, boost::shared_ptr<orvane::ImageModel>>& Documents() {
    static std::map<Case, boost::shared_ptr<orvane::ImageModel>> documents;
    return documents;
}

boost::shared_ptr<orvane::ImageModel>& Document(const Case& c) {
    auto& document = Documents()[c];
    if (!document) document = LoadDocument(c);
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

// The nodes and points read below the node, to show that a document at the
// limits was read whole.
void Count(const annotation::Node& node, double& nodes, double& points) {
    for (const annotation::Node* child : node.GetChildren()) {
        nodes += 1;
        if (const annotation::Drawable* shape = child->AsDrawable()) points += shape->GetPointCount();
        Count(*child, nodes, points);
    }
}

void CountRead(benchmark::State& state, const orvane::ImageModel& document) {
    double nodes = 0;
    double points = 0;
    Count(*document.GetContentGroup(), nodes, points);
    state.counters["nodes"] = nodes;
    state.counters["points"] = points;
}

void FirstPicture(benchmark::State& state, const Case& c) {
    const auto& document = Document(c);
    CountRead(state, *document);
    View& view = TheView();
    Show(document);
    bench::PaintCount paints(view.panel);
    for (auto _ : state) {
        view.panel->SetImageModel(document, true);
        view.panel->RebuildBitmap();
        Paint(view.panel);
    }
    paints.Report(state);
}

void RenderBitmap(benchmark::State& state, const Case& c) {
    const auto& document = Document(c);
    CountRead(state, *document);
    for (auto _ : state) {
        wxBitmap bitmap;
        if (!document->RenderBitmap(bitmap, false, true, false, false, false, -1, false)) {
            state.SkipWithError("no bitmap");
            break;
        }
    }
}

void SliderTick(benchmark::State& state, const Case& c) {
    const auto& document = Document(c);
    CountRead(state, *document);
    View& view = TheView();
    Show(document);
    int value = 0;
    bench::PaintCount paints(view.panel);
    for (auto _ : state) {
        value = value >= 60 ? -60 : value + 1;
        // The view repaints at once on the change it is told of.
        if (!document->SetAdjustment(proc2d::ids::kBrightness, true, value, true)) {
            state.SkipWithError("the document refused the change");
            break;
        }
    }
    paints.Report(state);
}

void WheelStep(benchmark::State& state, const Case& c) {
    const auto& document = Document(c);
    CountRead(state, *document);
    View& view = TheView();
    Show(document);
    view.panel->RebuildBitmap();
    Paint(view.panel);
    const wxRect r = view.panel->GetImageRect();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(r.x + r.width / 3, r.y + r.height / 2));
    wheel.m_wheelDelta = 120;
    int direction = 1;
    bench::PaintCount paints(view.panel);
    for (auto _ : state) {
        // In to the deepest level and back out, one level a step: every step
        // is a real zoom with its paint.
        if (view.panel->GetLevel() + 1 >= view.panel->GetZoomLevels().size()) direction = -1;
        if (view.panel->GetLevel() == 0) direction = 1;
        wheel.m_wheelRotation = 120 * direction;
        view.panel->OnMouseWheel(wheel);
        Paint(view.panel);
    }
    paints.Report(state);
}

void CloseDocument(benchmark::State& state, const Case& c) {
    const std::string text = c.Text();
    for (auto _ : state) {
        state.PauseTiming();
        // A document as the loader leaves it: its annotations read into it
        // (the image itself is not needed to hold or release them).
        auto* document = new orvane::ImageModel;
        const bool read = c.nodes == 0 || document->LoadAnnotations(text);
        state.ResumeTiming();
        delete document;
        if (!read) {
            state.SkipWithError("the annotations did not read");
            break;
        }
    }
}

long KindOf(const std::string& name) {
    for (long kind = kLines; kind < kKinds; ++kind) {
        if (name == KindName(kind)) return kind;
    }
    return -1;
}

// The listed documents, kind:nodes:points:pen each.
std::vector<Case> ListedCases(const char* listed) {
    std::vector<Case> cases;
    std::string text = listed;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma - start);
        start = comma == std::string::npos ? text.size() : comma + 1;
        Case c;
        char name[40] = {0};
        if (std::sscanf(item.c_str(), "%39[a-z_]:%ld:%ld:%ld", name, &c.nodes, &c.points, &c.pen) != 4) continue;
        c.kind = KindOf(name);
        if (c.kind >= 0) cases.push_back(c);
    }
    return cases;
}

// Registers each benchmark for each document, the bare image's first.
void Register() {
    const long nodes = static_cast<long>(annotation::kMaxDocumentNodes);
    const long widest = annotation::kMaxPenWidth;
    std::vector<Case> cases = {
        {kLines, 0, 0, 2},
        {kLines, nodes, 2, 2},
        {kZigzag, nodes, kPointsPerShapeAtLimits, widest},
        {kOutline, kOutlinesAtLimits, kPointsPerOutlineAtLimits, 2},
        {kFilledRectangles, nodes, 2, widest},
        {kFilledSplines, nodes, kPointsPerShapeAtLimits, widest},
        {kCanals, nodes, kPointsPerShapeAtLimits, widest},
        {kImplants, kImplantsAtLimits, 0, widest},
    };
    if (const char* listed = std::getenv("ANNOTATION_VIEW_CASES")) {
        for (const Case& c : ListedCases(listed)) cases.push_back(c);
    }
    const std::pair<const char*, void (*)(benchmark::State&, const Case&)> benchmarks[] = {
        {"FirstPicture", FirstPicture}, {"RenderBitmap", RenderBitmap},   {"SliderTick", SliderTick},
        {"WheelStep", WheelStep},       {"CloseDocument", CloseDocument},
    };
    for (const Case& c : cases) {
        char name[160];
        for (const auto& [benchmark, function] : benchmarks) {
            if (c.nodes == 0) {
                std::snprintf(name, sizeof name, "%s/bare", benchmark);
            } else {
                std::snprintf(name, sizeof name, "%s/%s/nodes:%ld/points:%ld/pen:%ld", benchmark, KindName(c.kind),
                              c.nodes, c.points, c.pen);
            }
            benchmark::RegisterBenchmark(name, function, c)->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::StartOptions options;
    options.processingLibrary = true;
    options.viewerHeap = true;
    options.imageHandlers = true;
    options.registerMore = Register;
    options.cleanUp = [] {
        // The documents go while the processing library's binding is still there.
        if (TheView().panel->GetImageModel()) TheView().panel->GetImageModel()->RemoveListener(TheView().panel);
        TheView().panel->SetImageModel(boost::shared_ptr<orvane::ImageModel>(), false);
        Documents().clear();
        TheView().frame->Destroy();
        bench::RemoveTempFolder();
    };
    return bench::RunBenchmarks(argc, argv, "bench_annotation_view", options);
}
