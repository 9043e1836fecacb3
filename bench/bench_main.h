// The start and end of every benchmark program that needs the toolkit: the
// benchmark's own options taken first (the toolkit gets the rest), the
// toolkit started without a window, the "C" locale for numbers, the
// annotations' measuring context made as the viewer makes it, whatever the
// options ask for, the registered benchmarks run, then the caller's clean-up
// while the toolkit and the library's binding still stand. Without a display
// (or when the toolkit does not start) it measures nothing, says so and
// answers 0.
#pragma once

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "annotation/drawing_context.h"

// The programs that link the processing library are built with its folder.
#ifdef BRINVALE_PROCESSING_DIR
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include "platform/memory.h"
#include "proc2d/processing_dll.h"
#endif

namespace bench {

struct StartOptions {
    // Binds the processing library of the build, with DCMTK's log kept to
    // errors (only in programs built with BRINVALE_PROCESSING_DIR).
    bool processingLibrary = false;
    // The heap keeps large freed buffers for reuse, as the viewer's does
    // (likewise).
    bool viewerHeap = false;
    // The toolkit's image file handlers, as the viewer installs them.
    bool imageHandlers = false;
    // Registers benchmarks made at run time.
    std::function<void()> registerMore;
    // Lets the documents, windows and files go before the toolkit does.
    std::function<void()> cleanUp;
};

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline int RunBenchmarks(int argc, char** argv, const char* name, const StartOptions& options = {}) {
    benchmark::Initialize(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("%s: no DISPLAY, nothing measured\n", name);
        return 0;
    }
    if (options.processingLibrary || options.viewerHeap) {
#ifdef BRINVALE_PROCESSING_DIR
        if (options.processingLibrary) {
            OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
            proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
        }
        if (options.viewerHeap) platform::KeepLargeBuffersForReuse();
#else
        std::fprintf(stderr, "%s: built without the processing library\n", name);
        return 2;
#endif
    }
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::printf("%s: the toolkit did not start, nothing measured\n", name);
        return 0;
    }
    wxTheApp->CallOnInit();
    std::setlocale(LC_ALL, "C");
    if (options.imageHandlers) wxInitAllImageHandlers();
    if (!annotation::DrawingContext::CreateMeasuringContext()) {
        // Texts would measure as nothing: no figure for them would hold.
        std::fprintf(stderr, "%s: no measuring context for texts, nothing measured\n", name);
        wxEntryCleanup();
        return 2;
    }
    if (options.registerMore) options.registerMore();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (options.cleanUp) options.cleanUp();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

}  // namespace bench
