// Deleting an annotation tree, as closing a document or reading a new
// annotation document into it does: a content group of N calibrated measured
// lines (each with its own pen, id and state, as the reader makes them)
// under a root, deleted through the root (Node::Delete). Making the tree is
// not timed.
// - BM_DeleteTreeOfMeasuredLines/2000: a document at the node limit
//   (annotation::kMaxDocumentNodes);
// - BM_DeleteTreeOfMeasuredLines/463000: the number of lines a 50 KB package
//   once carried, far past the limit (trees are built by more than the
//   reader): the cost must grow with the number of nodes, not with its
//   square (aim: the time per node within 4 times that at the limit; a larger
//   tree only misses the caches more).
// The counter "seconds_per_node" makes the two comparable.
//
// Measured lines measure their labels through the toolkit: run on a display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "annotation/measurements/measurement_line.h"
#include "annotation/node.h"
#include "annotation/state.h"
#include "annotation/style.h"
#include "annotation/xml/limits.h"
#include "bench_main.h"

namespace {

using namespace annotation;

Node* MakeTree(int lines) {
    auto* root = new Node;
    auto* content = new Node;
    if (!root->AddChild(content)) std::abort();
    Style style;
    style.SetPenColour(wxColour(255, 200, 0));
    style.SetPenWidth(2);
    for (int i = 0; i < lines; ++i) {
        const double x = (i % 300) * 10.0;
        const double y = (i / 300 % 150) * 10.0;
        auto* line = new MeasurementLine("line-" + std::to_string(i), Point(x, y), Point(x + 8.0, y + 6.0));
        line->SetCalibration(Calibration(0.1, 0.1));
        line->SetState(new StateNS);
        line->SetStyle(style);
        if (!content->AddChild(line)) std::abort();
    }
    return root;
}

void BM_DeleteTreeOfMeasuredLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Node* root = MakeTree(lines);
        state.ResumeTiming();
        root->Delete();
    }
    state.counters["nodes"] = lines;
    state.counters["seconds_per_node"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeleteTreeOfMeasuredLines)
    ->Arg(static_cast<long>(kMaxDocumentNodes))
    ->Arg(463000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, "bench_annotation_tree"); }
