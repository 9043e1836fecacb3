// The annotation document's speed on a file of 1,000 nodes (aim: reading and
// writing each within 20 ms): ten groups, each of one composite and a mix of
// lines, measured lines, perpendicular lines following them, polylines,
// circles, angles, landmarks, rectangles and texts.
// - WriteAnnotationDocument: the tree to the printed document text;
// - ParseAndReadAnnotationDocument: the text parsed (nesting measured first)
//   and read into a new group with its references resolved; releasing the
//   tree afterwards is not timed.
// - ReadCurveDocument/canal/N and /spline/N: a document of one mandibular
//   canal (or one spline) of N points, parsed and read, and the curve's box
//   taken once (which builds its Bezier path, as the first drawing does);
//   aim at 10,000 points, the reader's cap: the canal within 2 times the
//   spline.
// Texts measure themselves through the GUI toolkit: run on a display.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "annotation/composite.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/mandibular_canal.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/rectangle.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/xml/document.h"
#include "annotation/xml/xml_reader.h"
#include "bench_main.h"

namespace {

using namespace annotation;

constexpr int kGroups = 10;
constexpr int kShapesPerGroup = 98;  // with the group and its composite: 100 nodes a group
constexpr double kWidth = 2800;
constexpr double kHeight = 1400;
constexpr Calibration kCalibration(0.08, 0.08);

Style BenchStyle(int i) {
    Style style;
    style.SetPenColour(wxColour(static_cast<unsigned char>(i * 37), 128, 200));
    style.SetPenWidth(1 + i % 3);
    return style;
}

// One shape of the mix; lines come before the perpendicular lines that follow them.
Node* MakeShape(int g, int i, const std::string& id) {
    const double x = 20.0 * i + 0.25 * g;
    const double y = 10.0 * g + 0.5 * i;
    switch (i % 9) {
        case 0:
            return new StraightLine(id, Point(x, y), Point(x + 40, y + 3));
        case 1:
            return new MeasurementLine(id, Point(x, y), Point(x + 25.5, y + 60.125));
        case 2: {
            auto* ortho = new MeasurementOrthoLine(Point(x + 10, y + 30), Point(x + 10, y));
            return ortho;
        }
        case 3: {
            auto* polyline = new PolyLine;
            for (int k = 0; k < 5; ++k) polyline->AppendPoint(Point(x + 7 * k, y + (k % 2) * 9));
            return polyline;
        }
        case 4:
            return new Circle(id, Point(x, y), 12.5 + i % 7);
        case 5:
            return new Angle(Point(x, y), Point(x + 30, y), Point(x, y + 30));
        case 6:
            return new Landmark(Point(x + 0.5, y + 0.5));
        case 7:
            return new Rectangle(id, Point(x, y), Point(x + 33, y + 21));
        default:
            return new Text(wxString::Format("tooth %d", i));
    }
}

std::unique_ptr<Node> MakeTree() {
    auto root = std::make_unique<Node>();
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new Node("group-" + std::to_string(g));
        group->SetTransform(AffineTransform(1, 0, 0, 1, 3.5 * g, 7.25 * g));
        auto* composite = new Composite;
        composite->SetId("composite-" + std::to_string(g));
        Node* lastLine = nullptr;
        for (int i = 0; i < kShapesPerGroup; ++i) {
            const std::string id = "n-" + std::to_string(g) + "-" + std::to_string(i);
            Node* shape = MakeShape(g, i, id);
            shape->SetId(id);
            shape->SetStyle(BenchStyle(i));
            if (auto* line = dynamic_cast<StraightLine*>(shape)) lastLine = line;
            if (auto* ortho = dynamic_cast<OrthoLine*>(shape)) ortho->SetReference(lastLine);
            if (!(i < 4 ? static_cast<Node*>(composite) : group)->AddChild(shape)) std::abort();
        }
        if (!group->AddChild(composite)) std::abort();
        if (!root->AddChild(group)) std::abort();
    }
    return root;
}

int CountNodes(const Node& node) {
    int count = 1;
    for (const Node* child : node.GetChildren()) count += CountNodes(*child);
    return count;
}

// Parses a written document and reads its tree into `read`, as a package's load does.
bool ReadInto(const std::string& text, Node& read) {
    TiXmlDocument document;
    const TiXmlElement* group = ParseAnnotationDocument(text, document);
    if (group == nullptr) return false;
    XMLReader reader(*group, kCalibration);
    return reader.Read(read);
}

void BM_WriteAnnotationDocument(benchmark::State& state) {
    const std::unique_ptr<Node> tree = MakeTree();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = WriteAnnotationDocument(*tree, kWidth, kHeight);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["nodes"] = CountNodes(*tree) - 1;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteAnnotationDocument)->Unit(benchmark::kMillisecond);

void BM_ParseAndReadAnnotationDocument(benchmark::State& state) {
    const std::string text = WriteAnnotationDocument(*MakeTree(), kWidth, kHeight);
    int nodes = 0;
    for (auto _ : state) {
        auto read = std::make_unique<Node>();
        if (!ReadInto(text, *read)) {
            state.SkipWithError("the document has no group");
            break;
        }
        state.PauseTiming();
        nodes = CountNodes(*read) - 1;
        read.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ParseAndReadAnnotationDocument)->Unit(benchmark::kMillisecond);

// A document of one curve through `points` points along a gentle wave.
std::string CurveDocument(bool canal, int points) {
    Node group;
    MultiPointShape* curve = canal ? static_cast<MultiPointShape*>(new MandibularCanal) : new Spline;
    curve->SetStyle(BenchStyle(4));
    for (int i = 0; i < points; ++i) curve->AppendPoint(Point(0.25 * i, 700.0 + 80.0 * std::sin(i * 0.01)));
    if (!group.AddChild(curve)) std::abort();
    return WriteAnnotationDocument(group, kWidth, kHeight);
}

void ReadCurveDocument(benchmark::State& state, bool canal) {
    const int points = static_cast<int>(state.range(0));
    const std::string text = CurveDocument(canal, points);
    for (auto _ : state) {
        auto read = std::make_unique<Node>();
        if (!ReadInto(text, *read)) {
            state.SkipWithError("the document has no group");
            break;
        }
        const auto* curve = read->HasChildren() ? dynamic_cast<const MultiPointShape*>(read->GetChild(0)) : nullptr;
        if (curve == nullptr || curve->GetPointCount() != points) {
            state.SkipWithError("the curve was not read whole");
            break;
        }
        benchmark::DoNotOptimize(curve->GetBoundingBox());
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = points;
}
BENCHMARK_CAPTURE(ReadCurveDocument, canal, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadCurveDocument, spline, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, "bench_annotation_xml"); }
