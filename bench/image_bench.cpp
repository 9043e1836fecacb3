// The image document's speed and memory, each figure next to its reference
// in the same run, on a 3000 x 1500 uncompressed 16-bit (12 stored) DICOM.
// The processing library is bound, and a small image loaded, before anything
// is measured (hence "LibraryBound" in the names): these figures leave out
// the library's start-up, which bench/userpath measures from the program's
// start to the picture on the screen.
// - open to first picture: a document loaded on a worker thread (image
//   loaded, result event handled) and its first picture made as the image
//   view makes it (the library's picture kept, the whole of it scaled to the
//   view), against what a viewer needs at the least to show the same file
//   through the library's C entry points: its load, one processed bitmap and
//   that bitmap as a toolkit bitmap (aim: within 2x);
// - the resident memory a loaded document adds, in bytes per pixel, after the
//   load and with the view's first picture (aim: under 12).
// Every measured run starts from a heap that holds no freed memory, so that
// no run is served pages that an earlier one left behind.
// Needs the X display (the display bitmaps are toolkit bitmaps).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <malloc.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/bitmap.h>

#include "bench_main.h"
#include "synthetic_radiograph.h"
#include "temp_folder.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"
#include "image/load_thread.h"
#include "proc2d/bitmap_bits.h"
#include "proc2d/image_processor.h"
#include "proc2d/processing_dll.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;

// A radiograph-like 12-bit picture of the given size: smooth shapes plus a
// little noise.
std::string WriteDicom(const std::string& name, int width, int height) {
    const std::string file = bench::TempFolder() + "/" + name;
    bench::WriteRadiographDicom(file, width, height);
    return file;
}

// The measured image.
const std::string& DicomPath() {
    static const std::string path = WriteDicom("mono16.dcm", kWidth, kHeight);
    return path;
}

// A small image of the same kind, to have the one-time work of a load done.
const std::string& SmallDicomPath() {
    static const std::string path = WriteDicom("small16.dcm", 64, 48);
    return path;
}

class Receiver : public wxEvtHandler {
public:
    Receiver() {
        Bind(orvane::EVT_LOAD_IMAGE_DONE, [this](wxCommandEvent&) { done = true; });
        Bind(orvane::EVT_LOAD_IMAGE_FAILED, [this](wxCommandEvent&) { failed = true; });
    }
    // Handles pending events until a result arrived.
    bool Wait() {
        while (!done && !failed) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done;
    }
    bool done = false;
    bool failed = false;
};

// Gives the freed memory of the heap back to the system (glibc).
void ReleaseFreeHeap() { malloc_trim(0); }

boost::shared_ptr<orvane::ImageModel> LoadOnWorker(const std::string& path) {
    boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
    document->SetPath(wxString::FromUTF8(path));
    Receiver receiver;
    orvane::LoadTarget target(&receiver);
    if (!orvane::LoadImageThread::Start(document, target) || !receiver.Wait()) std::abort();
    return document;
}

// The image view on a 1600 x 1000 screen: its client, into which the
// picture is fitted.
constexpr int kViewWidth = 1596;
constexpr int kViewHeight = 874;

// What the image view keeps of its first picture: the library's picture, and
// the whole of it scaled to the view.
struct ViewPicture {
    orvane::ScalingSource source;
    orvane::ShownPicture shown;
};

void RenderFirstPicture(orvane::ImageModel& document, ViewPicture& picture) {
    if (!document.FetchProcessedPicture(picture.source)) std::abort();
    const wxSize size = document.GetDisplaySize(false);
    const double scale = std::min(static_cast<double>(kViewWidth) / size.x, static_cast<double>(kViewHeight) / size.y);
    const wxSize target(static_cast<int>(size.x * scale), static_cast<int>(size.y * scale));
    if (!document.RenderPicturePart(picture.shown, picture.source, wxRect(wxPoint(0, 0), size), target)) std::abort();
}

// The reference: the library's own load of the file and one processed bitmap
// through its C entry points, on a worker thread as a viewer loads (so that
// both sides draw on the heap the same way), and that bitmap as a toolkit
// bitmap on this thread, converted straight from its rows: the least that a
// viewer of the library's pictures does.
class LibraryPicture {
public:
    LibraryPicture() : dll_(proc2d::ImageProcessor::GetProcessingDLL()) {}
    ~LibraryPicture() {
        if (handle_ != 0) dll_->ImageProcessor2DDestroy(handle_);
    }
    // Answers when the library's bitmap was there, before its conversion.
    std::chrono::steady_clock::time_point Open(wxBitmap& picture) {
        WsmBitmap bitmap = nullptr;
        std::thread worker([&] {
            handle_ = dll_->ImageProcessor2DCreate();
            if (handle_ == 0 || dll_->ImageProcessor2DLoadImage(handle_, DicomPath().c_str()) == 0) return;
            bitmap = dll_->ImageProcessor2DGetProcessedHBITMAP(handle_);
        });
        worker.join();
        const auto loaded = std::chrono::steady_clock::now();
        proc2d::BitmapBits bits;
        if (bitmap == nullptr || !bits.Attach(bitmap) || !proc2d::BitmapToDisplayBitmap(bits, picture)) std::abort();
        return loaded;
    }

private:
    proc2d::ProcessingDLL* dll_;
    int handle_ = 0;
};

// The library's load and one processed bitmap alone, without any conversion.
void LibraryLoadAndOneProcessedBitmap() {
    proc2d::ProcessingDLL* dll = proc2d::ImageProcessor::GetProcessingDLL();
    const int handle = dll->ImageProcessor2DCreate();
    if (handle == 0 || dll->ImageProcessor2DLoadImage(handle, DicomPath().c_str()) == 0) std::abort();
    WsmBitmap bitmap = dll->ImageProcessor2DGetProcessedHBITMAP(handle);
    if (bitmap == nullptr) std::abort();
    benchmark::DoNotOptimize(bitmap->info.bmWidth);
    bitmap->release(bitmap);
    dll->ImageProcessor2DDestroy(handle);
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth of one loaded document kept open, loaded on a worker thread
// as the viewer loads it. A small image is opened and released first, so the
// library binding and the toolkit's one-time data are in place without
// leaving a large freed block for the measured load to reuse. Memory that the
// load freed and the heap kept counts: the system does not have it back.
void BM_LibraryBound_Memory_LoadedDocumentBytesPerPixel(benchmark::State& state) {
    DicomPath();
    {
        ViewPicture warm;
        RenderFirstPicture(*LoadOnWorker(SmallDicomPath()), warm);
        if (!orvane::WaitForLoads(std::chrono::seconds(30))) std::abort();  // a load that never ends
    }
    double afterLoad = 0;
    double afterPicture = 0;
    const double pixels = static_cast<double>(kWidth) * kHeight;
    for (auto _ : state) {
        ReleaseFreeHeap();
        const long before = ResidentBytes();
        boost::shared_ptr<orvane::ImageModel> document = LoadOnWorker(DicomPath());
        if (!orvane::WaitForLoads(std::chrono::seconds(30))) std::abort();  // a load that never ends
        const long loaded = ResidentBytes();
        ViewPicture picture;
        RenderFirstPicture(*document, picture);
        const long shown = ResidentBytes();
        afterLoad = static_cast<double>(loaded - before) / pixels;
        afterPicture = static_cast<double>(shown - before) / pixels;
    }
    state.counters["bytes_per_pixel_loaded"] = afterLoad;
    state.counters["bytes_per_pixel_with_picture"] = afterPicture;
}
BENCHMARK(BM_LibraryBound_Memory_LoadedDocumentBytesPerPixel)->Unit(benchmark::kMillisecond)->Iterations(1);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The iteration time is the document's open to its first picture; the
// reference runs between the iterations, so both see the same load of a
// shared machine, and ratio_to_library compares the two. For information,
// ratio_to_library_bitmap compares with the reference's part up to the
// library's bitmap, before the conversion that any viewer needs. Releasing
// either side is not timed.
void BM_LibraryBound_Open_DocumentToFirstPicture(benchmark::State& state) {
    DicomPath();
    double document = 0;
    double reference = 0;
    double referenceBitmap = 0;
    for (auto _ : state) {
        ReleaseFreeHeap();
        Clock::time_point start = Clock::now();
        {
            ViewPicture picture;
            auto opened = LoadOnWorker(DicomPath());
            RenderFirstPicture(*opened, picture);
            const double seconds = Seconds(Clock::now() - start);
            document += seconds;
            state.SetIterationTime(seconds);
            benchmark::DoNotOptimize(picture.shown.GetSize().x);
        }
        if (!orvane::WaitForLoads(std::chrono::seconds(30))) std::abort();  // a load that never ends

        ReleaseFreeHeap();
        start = Clock::now();
        {
            wxBitmap picture;
            LibraryPicture library;
            const Clock::time_point loaded = library.Open(picture);
            reference += Seconds(Clock::now() - start);
            referenceBitmap += Seconds(loaded - start);
            benchmark::DoNotOptimize(picture.GetWidth());
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["library_ms"] = n > 0 ? reference * 1000.0 / n : 0.0;
    state.counters["ratio_to_library"] = reference > 0 ? document / reference : 0.0;
    state.counters["ratio_to_library_bitmap"] = referenceBitmap > 0 ? document / referenceBitmap : 0.0;
}
BENCHMARK(BM_LibraryBound_Open_DocumentToFirstPicture)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LibraryBound_Open_LibraryLoadAndOneProcessedBitmap(benchmark::State& state) {
    DicomPath();
    for (auto _ : state) LibraryLoadAndOneProcessedBitmap();
}
BENCHMARK(BM_LibraryBound_Open_LibraryLoadAndOneProcessedBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::StartOptions options;
    options.processingLibrary = true;
    options.cleanUp = [] {
        if (!orvane::WaitForLoads(std::chrono::seconds(30))) std::abort();  // a load that never ends
        bench::RemoveTempFolder();
    };
    return bench::RunBenchmarks(argc, argv, "bench_image", options);
}
