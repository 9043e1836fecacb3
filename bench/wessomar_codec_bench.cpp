// What compressed panoramic radiographs cost to load, each figure next to its
// reference in the same run. The picture: 3000 x 1500, 12 bits in 16.
// - JPEG 2000 lossless: the library's load against OpenJPEG's own in-process
//   decode of the same codestream on every core (aim: at most 1.2x), and on
//   one core for scale;
// - JPEG-LS lossless, JPEG lossless, RLE: the library's load against DCMTK's
//   in-process load and decode of the same file (aim for JPEG-LS: 0.7x), and
//   for JPEG-LS CharLS's decode of the stream alone (the floor of the load);
// - uncompressed: the library's load against a bare read of the file and one
//   pass over its samples;
// - a 3-frame JPEG-LS and JPEG 2000 file decoded whole against one frame of
//   the same size (aim: little more than one frame's time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <charls/charls.h>
#include <openjpeg.h>

#include "bench_pictures.h"
#include "harness/dicom_fixture.h"
#include "harness/dicom_jpeg2000.h"
#include "temp_folder.h"
#include "dispatch/decode_file.h"
#include "wessomar/wessomar.h"

namespace {

constexpr int kPanoWidth = 3000;
constexpr int kPanoHeight = 1500;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kPanoWidth) * kPanoHeight * 2;

// DCMTK's decoders, for its own load of the files (the writer registers the encoders).
void RegisterToolkitDecoders() {
    static const bool once = [] {
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        return true;
    }();
    (void)once;
}

// --- JPEG 2000 codestreams, read with OpenJPEG in memory ---------------------

void Quiet(const char*, void*) {}

// A reversible (lossless) codestream of one frame, coded by the tests' DICOM writer.
std::vector<std::uint8_t> EncodeJ2k(const std::uint8_t* words) {
    std::vector<std::uint8_t> codestream;
    if (!testsupport::EncodeJpeg2000Frame(benchfiles::Description(kPanoWidth, kPanoHeight, 1, 16), words, false,
                                          codestream)) {
        std::abort();
    }
    return codestream;
}

struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
};
OPJ_SIZE_T SourceRead(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    if (s->position >= s->bytes->size()) return static_cast<OPJ_SIZE_T>(-1);
    n = std::min<std::size_t>(n, s->bytes->size() - s->position);
    std::memcpy(buffer, s->bytes->data() + s->position, n);
    s->position += n;
    return n;
}
OPJ_OFF_T SourceSkip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    s->position += static_cast<std::size_t>(n);
    return n;
}
OPJ_BOOL SourceSeek(OPJ_OFF_T to, void* user) {
    static_cast<Source*>(user)->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// --- Files ------------------------------------------------------------------

const std::vector<std::uint8_t>& Pixels(int frames) {
    static std::map<int, std::vector<std::uint8_t>> pictures;
    auto& pixels = pictures[frames];
    if (pixels.empty()) pixels = benchfiles::Picture(kPanoWidth, kPanoHeight, frames, 16);
    return pixels;
}

const std::vector<std::uint8_t>& Codestream() {
    static const std::vector<std::uint8_t> codestream = EncodeJ2k(Pixels(1).data());
    return codestream;
}

// The panoramic (`frames` frames) in transfer syntax `xfer`: JPEG 2000 coded
// with OpenJPEG, every other syntax with DCMTK's encoders.
const std::string& PanoramicFile(E_TransferSyntax xfer, int frames) {
    static std::map<std::pair<int, int>, std::string> files;
    std::string& path = files[{static_cast<int>(xfer), frames}];
    if (!path.empty()) return path;
    RegisterToolkitDecoders();
    path = bench::TempFolder() + "/codec-" + std::to_string(xfer) + "-" + std::to_string(frames) + ".dcm";
    const std::vector<std::uint8_t>& pixels = Pixels(frames);
    testsupport::DicomFixture description = benchfiles::Description(kPanoWidth, kPanoHeight, frames, 16);
    bool written = false;
    if (xfer == EXS_JPEG2000LosslessOnly) {
        testsupport::Fragments codestreams;
        for (int f = 0; f < frames; ++f) {
            codestreams.push_back(f == 0 ? Codestream() : EncodeJ2k(pixels.data() + kFrameBytes * f));
        }
        written = testsupport::WriteEncapsulatedDicom(description, xfer, codestreams, path);
    } else {
        description.pixels = pixels;
        written = testsupport::WriteDicom(description, xfer, path);
    }
    if (!written) std::abort();
    return path;
}

// --- The library ------------------------------------------------------------

// The viewer's load: a processor made, the file loaded into it, the processor gone.
void LibraryLoad(benchmark::State& state, E_TransferSyntax xfer) {
    const std::string& path = PanoramicFile(xfer, 1);
    for (auto _ : state) {
        const int handle = ImageProcessor2DCreate();
        if (ImageProcessor2DLoadImage(handle, path.c_str()) == 0) state.SkipWithError("load failed");
        ImageProcessor2DDestroy(handle);
    }
}

// Every frame of a file decoded in one call.
void LibraryEveryFrame(benchmark::State& state, E_TransferSyntax xfer, int frames) {
    const std::string& path = PanoramicFile(xfer, frames);
    for (auto _ : state) {
        std::string why;
        auto image = wessomar::DecodeFile(path, -1, &why);
        if (!image || image->frames.size() != static_cast<std::size_t>(frames)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(image);
    }
}

// The viewer's load of a file of `frames` frames, as its image processor calls
// the entry points: frame 0 into the main handle, then every frame into a
// handle of its own, the main handle gone at the end.
void ViewerLoad(benchmark::State& state, E_TransferSyntax xfer, int frames) {
    const std::string& path = PanoramicFile(xfer, frames);
    for (auto _ : state) {
        const int main = ImageProcessor2DCreate();
        if (ImageProcessor2DLoadImage(main, path.c_str()) == 0) state.SkipWithError("load failed");
        std::vector<int> handles;
        if (frames > 1) {
            for (int f = 0; f < frames; ++f) {
                handles.push_back(ImageProcessor2DCreate());
                if (ImageProcessor2DLoadFrame(handles.back(), path.c_str(), f) == 0) {
                    state.SkipWithError("frame failed");
                }
            }
        }
        ImageProcessor2DDestroy(main);
        for (int handle : handles) ImageProcessor2DDestroy(handle);
    }
}

// --- References -------------------------------------------------------------

// DCMTK's load of the file and decode of its pixel data, as its tools do it.
void ToolkitDecode(benchmark::State& state, E_TransferSyntax xfer) {
    const std::string& path = PanoramicFile(xfer, 1);
    for (auto _ : state) {
        DcmFileFormat format;
        if (format.loadFile(path.c_str()).bad() ||
            format.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) {
            state.SkipWithError("DCMTK cannot decode");
        }
        const Uint16* words = nullptr;
        if (format.getDataset()->findAndGetUint16Array(DCM_PixelData, words).bad()) state.SkipWithError("no pixels");
        benchmark::DoNotOptimize(words);
    }
}

// OpenJPEG's own decode of the panoramic's codestream, held in memory, on `threads` threads.
void OpenJpegDecode(benchmark::State& state, int threads) {
    const std::vector<std::uint8_t>& codestream = Codestream();
    for (auto _ : state) {
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_setup_decoder(codec, &parameters);
        if (threads > 1) opj_codec_set_threads(codec, threads);
        Source source{&codestream, 0};
        opj_stream_t* stream = opj_stream_create(1 << 20, OPJ_TRUE);
        opj_stream_set_user_data(stream, &source, nullptr);
        opj_stream_set_user_data_length(stream, codestream.size());
        opj_stream_set_read_function(stream, SourceRead);
        opj_stream_set_skip_function(stream, SourceSkip);
        opj_stream_set_seek_function(stream, SourceSeek);
        opj_image_t* image = nullptr;
        if (!opj_read_header(stream, codec, &image) || !opj_decode(codec, stream, image) ||
            !opj_end_decompress(codec, stream)) {
            state.SkipWithError("OpenJPEG cannot decode");
        }
        benchmark::DoNotOptimize(image);
        opj_image_destroy(image);
        opj_stream_destroy(stream);
        opj_destroy_codec(codec);
    }
}

// The least an uncompressed load can do: read the file, pass over its samples once.
void BareReadAndPass(benchmark::State& state) {
    const std::string& path = PanoramicFile(EXS_LittleEndianExplicit, 1);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const auto* words = reinterpret_cast<const std::uint16_t*>(bytes.data() + bytes.size() - kFrameBytes);
        std::uint16_t highest = 0;
        for (std::size_t p = 0; p < kFrameBytes / 2; ++p) highest = std::max(highest, words[p]);
        benchmark::DoNotOptimize(highest);
    }
}

// CharLS alone: the panoramic's JPEG-LS stream, held in memory, decoded.
void CharLsDecode(benchmark::State& state) {
    DcmFileFormat format;
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    DcmPixelItem* item = nullptr;
    Uint8* data = nullptr;
    if (format.loadFile(PanoramicFile(EXS_JPEGLSLossless, 1).c_str()).bad() ||
        format.getDataset()->findAndGetElement(DCM_PixelData, element).bad() ||
        OFstatic_cast(DcmPixelData*, element)
            ->getEncapsulatedRepresentation(EXS_JPEGLSLossless, nullptr, sequence)
            .bad() ||
        sequence->getItem(item, 1).bad() || item->getUint8Array(data).bad()) {
        state.SkipWithError("no JPEG-LS stream");
        return;
    }
    const std::vector<std::uint8_t> stream(data, data + item->getLength());
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        charls::jpegls_decoder::decode(stream, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

int Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

void BM_Jpeg2000_LibraryLoad(benchmark::State& state) { LibraryLoad(state, EXS_JPEG2000LosslessOnly); }
void BM_Jpeg2000_OpenJpegDecodeEveryCore(benchmark::State& state) { OpenJpegDecode(state, Cores()); }
void BM_Jpeg2000_OpenJpegDecodeOneCore(benchmark::State& state) { OpenJpegDecode(state, 1); }
void BM_JpegLs_LibraryLoad(benchmark::State& state) { LibraryLoad(state, EXS_JPEGLSLossless); }
void BM_JpegLs_DcmtkDecode(benchmark::State& state) { ToolkitDecode(state, EXS_JPEGLSLossless); }
void BM_JpegLs_CharLsDecodeAlone(benchmark::State& state) { CharLsDecode(state); }
void BM_JpegLossless_LibraryLoad(benchmark::State& state) { LibraryLoad(state, EXS_JPEGProcess14SV1); }
void BM_JpegLossless_DcmtkDecode(benchmark::State& state) { ToolkitDecode(state, EXS_JPEGProcess14SV1); }
void BM_Rle_LibraryLoad(benchmark::State& state) { LibraryLoad(state, EXS_RLELossless); }
void BM_Rle_DcmtkDecode(benchmark::State& state) { ToolkitDecode(state, EXS_RLELossless); }
void BM_Native_LibraryLoad(benchmark::State& state) { LibraryLoad(state, EXS_LittleEndianExplicit); }
void BM_Native_BareReadAndPass(benchmark::State& state) { BareReadAndPass(state); }
void BM_JpegLs_OneFrame(benchmark::State& state) { LibraryEveryFrame(state, EXS_JPEGLSLossless, 1); }
void BM_JpegLs_ThreeFramesWhole(benchmark::State& state) { LibraryEveryFrame(state, EXS_JPEGLSLossless, 3); }
void BM_JpegLs_ViewerLoadOneFrame(benchmark::State& state) { ViewerLoad(state, EXS_JPEGLSLossless, 1); }
void BM_JpegLs_ViewerLoadThreeFrames(benchmark::State& state) { ViewerLoad(state, EXS_JPEGLSLossless, 3); }
void BM_JpegLossless_ViewerLoadOneFrame(benchmark::State& state) { ViewerLoad(state, EXS_JPEGProcess14SV1, 1); }
void BM_JpegLossless_ViewerLoadThreeFrames(benchmark::State& state) { ViewerLoad(state, EXS_JPEGProcess14SV1, 3); }
void BM_Rle_ViewerLoadOneFrame(benchmark::State& state) { ViewerLoad(state, EXS_RLELossless, 1); }
void BM_Rle_ViewerLoadThreeFrames(benchmark::State& state) { ViewerLoad(state, EXS_RLELossless, 3); }
void BM_Jpeg2000_OneFrame(benchmark::State& state) { LibraryEveryFrame(state, EXS_JPEG2000LosslessOnly, 1); }
void BM_Jpeg2000_ThreeFramesWhole(benchmark::State& state) { LibraryEveryFrame(state, EXS_JPEG2000LosslessOnly, 3); }

#define WESSOMAR_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()
WESSOMAR_BENCH(BM_Jpeg2000_LibraryLoad);
WESSOMAR_BENCH(BM_Jpeg2000_OpenJpegDecodeEveryCore);
WESSOMAR_BENCH(BM_Jpeg2000_OpenJpegDecodeOneCore);
WESSOMAR_BENCH(BM_JpegLs_LibraryLoad);
WESSOMAR_BENCH(BM_JpegLs_DcmtkDecode);
WESSOMAR_BENCH(BM_JpegLs_CharLsDecodeAlone);
WESSOMAR_BENCH(BM_JpegLossless_LibraryLoad);
WESSOMAR_BENCH(BM_JpegLossless_DcmtkDecode);
WESSOMAR_BENCH(BM_Rle_LibraryLoad);
WESSOMAR_BENCH(BM_Rle_DcmtkDecode);
WESSOMAR_BENCH(BM_Native_LibraryLoad);
WESSOMAR_BENCH(BM_Native_BareReadAndPass);
WESSOMAR_BENCH(BM_JpegLs_OneFrame);
WESSOMAR_BENCH(BM_JpegLs_ThreeFramesWhole);
WESSOMAR_BENCH(BM_JpegLs_ViewerLoadOneFrame);
WESSOMAR_BENCH(BM_JpegLs_ViewerLoadThreeFrames);
WESSOMAR_BENCH(BM_JpegLossless_ViewerLoadOneFrame);
WESSOMAR_BENCH(BM_JpegLossless_ViewerLoadThreeFrames);
WESSOMAR_BENCH(BM_Rle_ViewerLoadOneFrame);
WESSOMAR_BENCH(BM_Rle_ViewerLoadThreeFrames);
WESSOMAR_BENCH(BM_Jpeg2000_OneFrame);
WESSOMAR_BENCH(BM_Jpeg2000_ThreeFramesWhole);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarksThenRemoveTempFolder(argc, argv); }
