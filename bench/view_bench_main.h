// The start and end of a benchmark program that measures the viewer's own
// windows on a real display with the processing library of the build: the
// toolkit started as the viewer starts it (the heap's large buffers kept,
// the image handlers and the annotations' measuring context in place), the
// registered benchmarks run, then the caller's clean-up while the toolkit
// and the library's binding still stand. Without a display it measures
// nothing and says so.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "annotation/drawing_context.h"
#include "platform/memory.h"
#include "proc2d/processing_dll.h"

namespace bench {

class ViewBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// `registerMore` registers benchmarks made at run time; `cleanUp` lets the
// documents and windows go before the toolkit does.
inline int RunViewBenchmarks(int argc, char** argv, const char* name, const std::function<void()>& registerMore = {},
                             const std::function<void()>& cleanUp = {}) {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        std::printf("%s: no DISPLAY, nothing measured\n", name);
        return 0;
    }
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    platform::KeepLargeBuffersForReuse();
    proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
    wxApp::SetInstance(new ViewBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::printf("%s: the toolkit did not start, nothing measured\n", name);
        return 0;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    annotation::DrawingContext::CreateMeasuringContext();
    if (registerMore) registerMore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanUp) cleanUp();
    wxEntryCleanup();
    return 0;
}

}  // namespace bench
