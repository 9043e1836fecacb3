// What a run-length coded bitmap costs to load when a few bytes of it cover
// the whole picture: a 9 x 16,777,220 RLE8 bitmap of 64 bytes whose first
// code ends the picture (every pixel takes palette entry 0, as the format
// says), with a grey and with a colour palette, through the load the viewer
// uses. Each against filling a picture of the same size and type with one
// value (aim: within 1.5x; filled pixel by pixel, the grey load took 3x here
// and over ten seconds in the fuzzers' instrumented build).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <opencv2/core.hpp>

#include "dispatch/decode_file.h"
#include "temp_folder.h"

namespace {

constexpr std::uint32_t kWidth = 9;
constexpr std::uint32_t kHeight = 16777220;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kRle8 = 1;

void Le16(std::string& b, std::uint32_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Le32(std::string& b, std::uint32_t v) {
    Le16(b, v & 0xffff);
    Le16(b, v >> 16);
}

// The bitmap: two palette entries (B, G, R, pad), then the picture's end.
std::string EndedBitmap(bool colour) {
    const std::string palette =
        colour ? std::string("\x10\x80\xf0\0\x20\x40\x60\0", 8) : std::string("\x50\x50\x50\0\xa0\xa0\xa0\0", 8);
    const std::string pixels("\0\1", 2);
    std::string header;
    Le32(header, kInfoHeaderBytes);
    Le32(header, kWidth);
    Le32(header, kHeight);
    Le16(header, 1);
    Le16(header, 8);
    Le32(header, kRle8);
    Le32(header, static_cast<std::uint32_t>(pixels.size()));
    Le32(header, 2835);
    Le32(header, 2835);
    Le32(header, 2);
    Le32(header, 0);
    const auto offset = static_cast<std::uint32_t>(14 + header.size() + palette.size());
    std::string file = "BM";
    Le32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    Le32(file, 0);
    Le32(file, offset);
    return file + header + palette + pixels;
}

const std::string& BitmapPath(bool colour) {
    static const std::string grey = bench::TempFolder() + "/ended-grey.bmp";
    static const std::string coloured = bench::TempFolder() + "/ended-colour.bmp";
    const std::string& path = colour ? coloured : grey;
    std::ifstream exists(path);
    if (!exists) {
        std::ofstream out(path, std::ios::binary);
        out << EndedBitmap(colour);
        if (!out) std::abort();
    }
    return path;
}

void LoadEndedBitmap(benchmark::State& state, bool colour) {
    const std::string& path = BitmapPath(colour);
    for (auto _ : state) {
        std::string why;
        auto image = wessomar::DecodeFile(path, -1, &why);
        if (!image || image->frames.at(0).rows != static_cast<int>(kHeight)) std::abort();
        benchmark::DoNotOptimize(image->frames.at(0).data);
    }
}

void FillPicture(benchmark::State& state, bool colour) {
    for (auto _ : state) {
        cv::Mat picture(static_cast<int>(kHeight), static_cast<int>(kWidth), colour ? CV_8UC3 : CV_8UC1);
        picture.setTo(cv::Scalar(0x10, 0x80, 0xf0));
        benchmark::DoNotOptimize(picture.data);
    }
}

void BM_Rle8Grey_FillReference(benchmark::State& state) { FillPicture(state, false); }
void BM_Rle8Grey_EndedAtOnceLoad(benchmark::State& state) { LoadEndedBitmap(state, false); }
void BM_Rle8Colour_FillReference(benchmark::State& state) { FillPicture(state, true); }
void BM_Rle8Colour_EndedAtOnceLoad(benchmark::State& state) { LoadEndedBitmap(state, true); }

BENCHMARK(BM_Rle8Grey_FillReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rle8Grey_EndedAtOnceLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rle8Colour_FillReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rle8Colour_EndedAtOnceLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarksThenRemoveTempFolder(argc, argv); }
