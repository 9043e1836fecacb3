// The image document's speed and memory, each figure next to its reference
// in the same run, on a 3000 x 1500 uncompressed 16-bit (12 stored) DICOM:
// - open to first picture: a document loaded on a worker thread (library
//   bound, image loaded, result event handled) and its first display bitmap
//   rendered, against the library's own load of the file plus one processed
//   bitmap through its C entry points (aim: within 2x);
// - the resident memory a loaded document adds, in bytes per pixel, after the
//   load and after its first display bitmap (aim: under 12).
// Needs the X display (the display bitmap is drawn through the toolkit).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/init.h>

#include "image/image_model.h"
#include "image/load_thread.h"
#include "proc2d/image_processor.h"
#include "proc2d/processing_dll.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "image-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return folder;
}

// A radiograph-like 12-bit picture: smooth shapes plus a little noise.
const std::string& DicomPath() {
    static const std::string path = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        const std::string file = Folder() + "/mono16.dcm";
        DcmFileFormat format;
        DcmDataset* ds = format.getDataset();
        char uid[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_DigitalXRayImageStorageForPresentation);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
        ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
        ds->putAndInsertString(DCM_Modality, "DX");
        ds->putAndInsertString(DCM_PatientName, "Bench^Mark");
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        ds->putAndInsertUint16(DCM_Rows, kHeight);
        ds->putAndInsertUint16(DCM_Columns, kWidth);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 12);
        ds->putAndInsertUint16(DCM_HighBit, 11);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds->putAndInsertString(DCM_PixelSpacing, "0.1\\0.1");
        std::vector<Uint16> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        unsigned int noise = 7;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1103515245u + 12345u;
                const double base = 1800 + 1200 * std::sin(x / 300.0) * std::cos(y / 200.0);
                pixels[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<Uint16>(std::clamp(base + static_cast<int>(noise >> 26) - 32, 0.0, 4095.0));
            }
        }
        ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        if (!format.saveFile(file.c_str(), EXS_LittleEndianExplicit).good()) std::abort();
        return file;
    }();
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

boost::shared_ptr<orvane::ImageModel> OpenOnWorker(wxBitmap& picture) {
    boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
    document->SetPath(wxString::FromUTF8(DicomPath()));
    Receiver receiver;
    orvane::LoadTarget target(&receiver);
    if (!orvane::LoadImageThread::Start(document, target) || !receiver.Wait()) std::abort();
    if (!document->RenderBitmap(picture, false, true, false, false, false, -1, false)) std::abort();
    return document;
}

// The library's own load of the file and one processed bitmap, through its C
// entry points (the reference).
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

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The counter ratio_to_library compares with the reference run between the
// iterations, so both see the same load of a shared machine.
void BM_Open_DocumentToFirstPicture(benchmark::State& state) {
    DicomPath();
    double document = 0;
    double reference = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        wxBitmap picture;
        auto opened = OpenOnWorker(picture);
        benchmark::DoNotOptimize(picture.GetWidth());
        document += Milliseconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        opened.reset();
        orvane::WaitForLoads(std::chrono::seconds(30));
        const auto referenceStart = std::chrono::steady_clock::now();
        LibraryLoadAndOneProcessedBitmap();
        reference += Milliseconds(std::chrono::steady_clock::now() - referenceStart);
        state.ResumeTiming();
    }
    state.counters["ratio_to_library"] = reference > 0 ? document / reference : 0.0;
}
BENCHMARK(BM_Open_DocumentToFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open_LibraryLoadAndOneProcessedBitmap(benchmark::State& state) {
    DicomPath();
    for (auto _ : state) LibraryLoadAndOneProcessedBitmap();
}
BENCHMARK(BM_Open_LibraryLoadAndOneProcessedBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth of one loaded document kept open (after a first load and
// release, so the library binding and the toolkit's one-time data are in place).
void BM_Memory_LoadedDocumentBytesPerPixel(benchmark::State& state) {
    {
        wxBitmap warm;
        OpenOnWorker(warm);
        orvane::WaitForLoads(std::chrono::seconds(30));
    }
    double afterLoad = 0;
    double afterPicture = 0;
    for (auto _ : state) {
        const long before = ResidentBytes();
        boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
        document->SetPath(wxString::FromUTF8(DicomPath()));
        if (!document->Load()) std::abort();
        const long loaded = ResidentBytes();
        wxBitmap picture;  // the image view keeps one display bitmap
        if (!document->RenderBitmap(picture, false, true, false, false, false, -1, false)) std::abort();
        const long shown = ResidentBytes();
        afterLoad = static_cast<double>(loaded - before) / (static_cast<double>(kWidth) * kHeight);
        afterPicture = static_cast<double>(shown - before) / (static_cast<double>(kWidth) * kHeight);
    }
    state.counters["bytes_per_pixel_loaded"] = afterLoad;
    state.counters["bytes_per_pixel_with_picture"] = afterPicture;
}
BENCHMARK(BM_Memory_LoadedDocumentBytesPerPixel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "image bench: the toolkit did not start (is DISPLAY set?)\n");
        return 2;
    }
    wxAppConsole::GetInstance()->CallOnInit();
    proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvane::WaitForLoads(std::chrono::seconds(30));
    std::filesystem::remove_all(Folder());
    wxEntryCleanup();
    return 0;
}
