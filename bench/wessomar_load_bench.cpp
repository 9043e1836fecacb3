// What loads cost, each figure next to the reference it is judged against:
// - a one-frame file whose pixel data is split into 100,000 fragments (RLE and
//   JPEG), against the same image in one fragment (aim: time grows with the
//   fragments, not with their square: within a few times the one-fragment load);
// - a 3000 x 1500, 16-bit panoramic radiograph, native and RLE, through the
//   entry point the viewer uses;
// - the viewer's load of a 3-frame 3000 x 1500 file (the main handle takes
//   frame 0, then one handle per frame), against decoding its three frames
//   once (aim: within 1.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <opencv2/imgcodecs.hpp>

#include "bench_pictures.h"
#include "harness/dicom_fixture.h"
#include "temp_folder.h"
#include "dispatch/decode_file.h"
#include "wessomar/wessomar.h"

namespace {

constexpr int kPanoWidth = 3000;
constexpr int kPanoHeight = 1500;
constexpr int kManyFragments = 100000;

using bench::TempFolder;
using benchfiles::Description;
using benchfiles::Picture;

// PackBits of one byte plane: literal runs of up to 128 bytes.
std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& plane) {
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < plane.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, plane.size() - at);
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(at),
                   plane.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (out.size() % 2 != 0) out.push_back(0x80);  // no-op, keeps segments even
    return out;
}

// One RLE frame (segments: high bytes then low bytes for 16-bit samples).
std::vector<std::uint8_t> RleFrame(const std::uint8_t* samples, std::size_t pixels, int bits) {
    const int segments = bits / 8;
    std::vector<std::vector<std::uint8_t>> coded;
    for (int s = 0; s < segments; ++s) {
        std::vector<std::uint8_t> plane(pixels);
        const int byte = segments - 1 - s;  // most significant first
        for (std::size_t p = 0; p < pixels; ++p) plane[p] = samples[p * segments + byte];
        coded.push_back(PackBits(plane));
    }
    std::vector<std::uint8_t> frame(64, 0);
    frame[0] = static_cast<std::uint8_t>(segments);
    std::uint32_t offset = 64;
    for (int s = 0; s < segments; ++s) {
        for (int b = 0; b < 4; ++b) frame[4 + 4 * s + b] = static_cast<std::uint8_t>(offset >> (8 * b));
        offset += static_cast<std::uint32_t>(coded[static_cast<std::size_t>(s)].size());
    }
    for (const auto& c : coded) frame.insert(frame.end(), c.begin(), c.end());
    return frame;
}

// Writes an encapsulated file of the given frames' bytes, each frame split
// into `piecesPerFrame` fragments (the last ones empty when there are too few bytes).
void WriteEncapsulated(const std::string& path, E_TransferSyntax xfer, int width, int height, int bits,
                       const std::vector<std::vector<std::uint8_t>>& frames, int piecesPerFrame) {
    testsupport::Fragments fragments;
    for (const auto& frame : frames) {
        const std::size_t piece = std::max<std::size_t>(2, (frame.size() / piecesPerFrame + 1) & ~std::size_t{1});
        int written = 0;
        for (std::size_t at = 0; at < frame.size() || written < piecesPerFrame; at += piece, ++written) {
            auto& fragment = fragments.emplace_back();
            if (at < frame.size()) {
                const std::size_t n = std::min(piece, frame.size() - at);
                fragment.assign(frame.begin() + static_cast<std::ptrdiff_t>(at),
                                frame.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
        }
    }
    const int frameCount = static_cast<int>(frames.size());
    if (!testsupport::WriteEncapsulatedDicom(Description(width, height, frameCount, bits), xfer, fragments, path)) {
        std::abort();
    }
}

const std::string& FragmentedFile(E_TransferSyntax xfer, int pieces) {
    static std::map<std::pair<int, int>, std::string> files;
    std::string& path = files[{static_cast<int>(xfer), pieces}];
    if (path.empty()) {
        path = TempFolder() + "/fragments-" + std::to_string(xfer) + "-" + std::to_string(pieces) + ".dcm";
        const int width = 512;
        const int height = 512;
        const std::vector<std::uint8_t> pixels = Picture(width, height, 1, 8);
        std::vector<std::uint8_t> frame;
        if (xfer == EXS_RLELossless) {
            frame = RleFrame(pixels.data(), pixels.size(), 8);
        } else {
            const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t*>(pixels.data()));
            cv::imencode(".jpg", image, frame, {cv::IMWRITE_JPEG_QUALITY, 90});
        }
        WriteEncapsulated(path, xfer, width, height, 8, {frame}, pieces);
    }
    return path;
}

const std::string& PanoramicFile(E_TransferSyntax xfer, int frames) {
    static std::map<std::pair<int, int>, std::string> files;
    std::string& path = files[{static_cast<int>(xfer), frames}];
    if (path.empty()) {
        path = TempFolder() + "/pano-" + std::to_string(xfer) + "-" + std::to_string(frames) + ".dcm";
        const std::vector<std::uint8_t> pixels = Picture(kPanoWidth, kPanoHeight, frames, 16);
        if (xfer == EXS_LittleEndianExplicit) {
            testsupport::DicomFixture description = Description(kPanoWidth, kPanoHeight, frames, 16);
            description.pixels = pixels;
            if (!testsupport::WriteDicom(description, xfer, path)) std::abort();
        } else {
            const std::size_t frameBytes = static_cast<std::size_t>(kPanoWidth) * kPanoHeight * 2;
            std::vector<std::vector<std::uint8_t>> coded;
            for (int f = 0; f < frames; ++f) {
                coded.push_back(RleFrame(pixels.data() + frameBytes * f, frameBytes / 2, 16));
            }
            WriteEncapsulated(path, xfer, kPanoWidth, kPanoHeight, 16, coded, 1);
        }
    }
    return path;
}

void LoadThroughEntryPoint(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const int handle = ImageProcessor2DCreate();
        if (ImageProcessor2DLoadImage(handle, path.c_str()) == 0) state.SkipWithError("load failed");
        ImageProcessor2DDestroy(handle);
    }
}

void BM_Fragments_RleOneFragment(benchmark::State& state) {
    LoadThroughEntryPoint(state, FragmentedFile(EXS_RLELossless, 1));
}
BENCHMARK(BM_Fragments_RleOneFragment)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fragments_Rle100000Fragments(benchmark::State& state) {
    LoadThroughEntryPoint(state, FragmentedFile(EXS_RLELossless, kManyFragments));
}
BENCHMARK(BM_Fragments_Rle100000Fragments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fragments_JpegOneFragment(benchmark::State& state) {
    LoadThroughEntryPoint(state, FragmentedFile(EXS_JPEGProcess1, 1));
}
BENCHMARK(BM_Fragments_JpegOneFragment)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fragments_Jpeg100000Fragments(benchmark::State& state) {
    LoadThroughEntryPoint(state, FragmentedFile(EXS_JPEGProcess1, kManyFragments));
}
BENCHMARK(BM_Fragments_Jpeg100000Fragments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Panoramic_NativeLoad(benchmark::State& state) {
    LoadThroughEntryPoint(state, PanoramicFile(EXS_LittleEndianExplicit, 1));
}
BENCHMARK(BM_Panoramic_NativeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Panoramic_RleLoad(benchmark::State& state) { LoadThroughEntryPoint(state, PanoramicFile(EXS_RLELossless, 1)); }
BENCHMARK(BM_Panoramic_RleLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the three frames decoded once, in one call.
void BM_ThreeFrames_DecodedOnce(benchmark::State& state) {
    const std::string& path = PanoramicFile(EXS_RLELossless, 3);
    for (auto _ : state) {
        std::string why;
        auto image = wessomar::DecodeFile(path, -1, &why);
        if (!image) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ThreeFrames_DecodedOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer's load: frame 0 into the main handle, then every frame into a
// handle of its own; the main handle goes at the end, as the viewer's does.
void BM_ThreeFrames_ViewerLoadOfEveryFrame(benchmark::State& state) {
    const std::string& path = PanoramicFile(EXS_RLELossless, 3);
    for (auto _ : state) {
        const int main = ImageProcessor2DCreate();
        if (ImageProcessor2DLoadImage(main, path.c_str()) == 0) state.SkipWithError("load failed");
        int handles[3];
        for (int f = 0; f < 3; ++f) {
            handles[f] = ImageProcessor2DCreate();
            if (ImageProcessor2DLoadFrame(handles[f], path.c_str(), f) == 0) state.SkipWithError("frame failed");
        }
        ImageProcessor2DDestroy(main);
        for (int handle : handles) ImageProcessor2DDestroy(handle);
    }
}
BENCHMARK(BM_ThreeFrames_ViewerLoadOfEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarksThenRemoveTempFolder(argc, argv); }
