// The start and end of a benchmark program of the annotation model: the
// toolkit started without a window (texts are measured on the display), the
// "C" locale for numbers, the shared measuring context made as the viewer
// makes it, then the registered benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

#include "annotation/drawing_context.h"

namespace bench {

class ToolkitBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline int RunToolkitBenchmarks(int argc, char** argv, const char* name) {
    wxApp::SetInstance(new ToolkitBenchApp);
    int toolkitArgc = 1;  // the benchmark's own options are not the toolkit's
    if (!wxEntryStart(toolkitArgc, argv)) {
        std::fprintf(stderr, "%s: the toolkit did not start (is DISPLAY set?)\n", name);
        return 2;
    }
    wxTheApp->CallOnInit();
    std::setlocale(LC_ALL, "C");
    annotation::DrawingContext::CreateMeasuringContext();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}

}  // namespace bench
