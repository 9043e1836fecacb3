// The processing library's speed, each figure next to the reference it is
// judged against in the same run:
// - a brightness change then GetProcessedHBITMAP on a 3000 x 1500, 16-bit
//   (12 stored) monochrome image, against a plain 16-to-8-bit lookup-table
//   pass over the same pixels (aim: within 3x);
// - the same with each combination of mirror, flip and quarter turn, against
//   the untransformed render timed alternately with it (aim: within 2x);
// - loading that image from an uncompressed DICOM file, against DCMTK's own
//   DicomImage load of the file (aim: within 1.5x);
// - a hue and a saturation change on a 3000 x 2000 colour photograph (aim:
//   within 30 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "synthetic_radiograph.h"
#include "temp_folder.h"
#include "wessomar/ids.h"
#include "wessomar/wessomar.h"

namespace {

constexpr int kMonoWidth = 3000;
constexpr int kMonoHeight = 1500;
constexpr int kColourWidth = 3000;
constexpr int kColourHeight = 2000;

// The radiograph the DICOM file below carries, for the reference pass.
const cv::Mat& MonochromePixels() {
    static const std::vector<Uint16> values = bench::RadiographPixels(kMonoWidth, kMonoHeight);
    static const cv::Mat pixels(kMonoHeight, kMonoWidth, CV_16UC1, const_cast<Uint16*>(values.data()));
    return pixels;
}

const std::string& DicomPath() {
    static const std::string path = [] {
        const std::string file = bench::TempFolder() + "/mono16.dcm";
        bench::WriteRadiographDicom(file, kMonoWidth, kMonoHeight);
        return file;
    }();
    return path;
}

const std::string& ColourPath() {
    static const std::string path = [] {
        const std::string file = bench::TempFolder() + "/colour.png";
        cv::Mat m(kColourHeight, kColourWidth, CV_8UC3);
        cv::RNG rng(11);
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(), 8.0);
        cv::normalize(m, m, 0, 255, cv::NORM_MINMAX);
        if (!cv::imwrite(file, m, {cv::IMWRITE_PNG_COMPRESSION, 1})) std::abort();
        return file;
    }();
    return path;
}

// A processor with the image loaded and brightness, contrast and gamma on.
int LoadedProcessor(const std::string& path) {
    const int h = ImageProcessor2DCreate();
    if (ImageProcessor2DLoadImage(h, path.c_str()) == 0) std::abort();
    for (int id : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
        ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, id, 1);
    return h;
}

void Release(WsmBitmap bitmap) {
    if (bitmap == nullptr) std::abort();
    bitmap->release(bitmap);
}

// The reference: one lookup-table pass from 16-bit values to 8-bit greys.
void BM_Mono_PlainLookupTablePass(benchmark::State& state) {
    const cv::Mat& pixels = MonochromePixels();
    std::vector<uint8_t> lut(65536);
    for (int v = 0; v < 65536; ++v) lut[v] = static_cast<uint8_t>(std::min(v, 4095) >> 4);
    cv::Mat out(pixels.size(), CV_8UC1);
    for (auto _ : state) {
        for (int y = 0; y < pixels.rows; ++y) {
            const uint16_t* src = pixels.ptr<uint16_t>(y);
            uint8_t* dst = out.ptr<uint8_t>(y);
            for (int x = 0; x < pixels.cols; ++x) dst[x] = lut[src[x]];
        }
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mono_PlainLookupTablePass)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kBrightness = WSM_ALGO_BRIGHTNESS;
constexpr int kMirror = WSM_ALGO_MIRROR;
constexpr int kFlip = WSM_ALGO_FLIP;
constexpr int kQuarterTurn = WSM_ALGO_ROTATE_90;

// Switches brightness on and makes sure that changing it changes the processed
// picture, so that the loop below times the render the change asks for.
void EnableBrightness(int h) {
    if (ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, kBrightness, 1) == 0) std::abort();
    int enabled = 0;
    if (ImageProcessor2DIsAlgoEnabled(h, WSM_STEP_ADJUSTMENTS, kBrightness, &enabled) == 0 || enabled == 0)
        std::abort();
    auto firstRow = [h](int brightness) {
        if (ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, kBrightness, brightness) == 0) std::abort();
        WsmBitmap bitmap = ImageProcessor2DGetProcessedHBITMAP(h);
        if (bitmap == nullptr) std::abort();
        const auto& info = bitmap->info;
        const auto* bits = static_cast<const unsigned char*>(info.bmBits);
        std::vector<unsigned char> row(bits, bits + info.bmWidthBytes);
        bitmap->release(bitmap);
        return row;
    };
    if (firstRow(10) == firstRow(50)) std::abort();
}

void BrightnessChangeThenProcessedBitmap(benchmark::State& state, int h) {
    EnableBrightness(h);
    int step = 0;
    for (auto _ : state) {
        ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, kBrightness, 10 + (step++ % 50));
        Release(ImageProcessor2DGetProcessedHBITMAP(h));
    }
    ImageProcessor2DDestroy(h);
}

void BM_Mono_BrightnessChangeThenProcessedBitmap(benchmark::State& state) {
    BrightnessChangeThenProcessedBitmap(state, LoadedProcessor(DicomPath()));
}
BENCHMARK(BM_Mono_BrightnessChangeThenProcessedBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every combination of mirror, flip (a half turn) and quarter turn, judged
// against the untransformed render: a second processor of the same image
// makes that render between the timed ones, and the counter vs_plain is the
// ratio of the two totals, so that both are measured under the same load.
void BM_Mono_BrightnessChangeThenProcessedBitmapGeometry(benchmark::State& state, bool mirror, bool flip, bool turn) {
    const int h = LoadedProcessor(DicomPath());
    ImageProcessor2DEnableAlgo(h, WSM_STEP_GEOMETRY, kMirror, mirror ? 1 : 0);
    ImageProcessor2DEnableAlgo(h, WSM_STEP_GEOMETRY, kFlip, flip ? 1 : 0);
    ImageProcessor2DEnableAlgo(h, WSM_STEP_GEOMETRY, kQuarterTurn, turn ? 1 : 0);
    EnableBrightness(h);
    const int plain = LoadedProcessor(DicomPath());
    EnableBrightness(plain);
    using Clock = std::chrono::steady_clock;
    auto render = [](int processor, int brightness) {
        const Clock::time_point start = Clock::now();
        ImageProcessor2DSetAlgoParameter(processor, WSM_STEP_ADJUSTMENTS, kBrightness, brightness);
        Release(ImageProcessor2DGetProcessedHBITMAP(processor));
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double placedSeconds = 0.0;
    double plainSeconds = 0.0;
    int step = 0;
    for (auto _ : state) {
        const int brightness = 10 + (step++ % 50);
        plainSeconds += render(plain, brightness);
        const double seconds = render(h, brightness);
        placedSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    if (plainSeconds > 0.0) state.counters["vs_plain"] = placedSeconds / plainSeconds;
    ImageProcessor2DDestroy(plain);
    ImageProcessor2DDestroy(h);
}
#define GEOMETRY_BENCHMARK(name, mirror, flip, turn)                                                 \
    BENCHMARK_CAPTURE(BM_Mono_BrightnessChangeThenProcessedBitmapGeometry, name, mirror, flip, turn) \
        ->Unit(benchmark::kMillisecond)                                                              \
        ->UseManualTime()
GEOMETRY_BENCHMARK(mirror, true, false, false);
GEOMETRY_BENCHMARK(flip, false, true, false);
GEOMETRY_BENCHMARK(mirror_flip, true, true, false);
GEOMETRY_BENCHMARK(turn, false, false, true);
GEOMETRY_BENCHMARK(mirror_turn, true, false, true);
GEOMETRY_BENCHMARK(flip_turn, false, true, true);
GEOMETRY_BENCHMARK(mirror_flip_turn, true, true, true);

// The reference: DCMTK's own load of the uncompressed file.
void BM_Dicom_DcmtkDicomImageLoad(benchmark::State& state) {
    const std::string& path = DicomPath();
    for (auto _ : state) {
        DicomImage image(path.c_str());
        if (image.getStatus() != EIS_Normal) std::abort();
        benchmark::DoNotOptimize(image.getWidth());
    }
}
BENCHMARK(BM_Dicom_DcmtkDicomImageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dicom_LibraryLoadImage(benchmark::State& state) {
    const std::string& path = DicomPath();
    const int h = ImageProcessor2DCreate();
    for (auto _ : state) {
        if (ImageProcessor2DLoadImage(h, path.c_str()) == 0) std::abort();
    }
    ImageProcessor2DDestroy(h);
}
BENCHMARK(BM_Dicom_LibraryLoadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Colour_HueChangeThenProcessedBitmap(benchmark::State& state) {
    const int h = LoadedProcessor(ColourPath());
    ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 1);
    int step = 0;
    for (auto _ : state) {
        ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, -90 + (step++ % 180));
        Release(ImageProcessor2DGetProcessedHBITMAP(h));
    }
    ImageProcessor2DDestroy(h);
}
BENCHMARK(BM_Colour_HueChangeThenProcessedBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Colour_SaturationChangeThenProcessedBitmap(benchmark::State& state) {
    const int h = LoadedProcessor(ColourPath());
    ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 1);
    ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, 30);
    ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, 1);
    int step = 0;
    for (auto _ : state) {
        ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, -90 + (step++ % 180));
        Release(ImageProcessor2DGetProcessedHBITMAP(h));
    }
    ImageProcessor2DDestroy(h);
}
BENCHMARK(BM_Colour_SaturationChangeThenProcessedBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarksThenRemoveTempFolder(argc, argv); }
