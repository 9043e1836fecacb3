// Pieces shared by the decoders: limits, the frame a decoder produces before
// the monochrome/colour rules run, and small text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace wessomar::decode {

// A frame may hold at most this many pixels; more is refused as implausible
// (and would need gigabytes once processed).
inline constexpr std::uint64_t kMaxFramePixels = std::uint64_t{1} << 28;

// What one load may hold at its peak, in bytes: the samples a decoder
// produces, its working memory and the frames handed on. Every decoder checks
// its estimate against it before it decodes, from the sizes the file declares.
inline constexpr std::uint64_t kLoadBudgetBytes = std::uint64_t{1} << 30;

// a * b, saturating instead of wrapping.
inline std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) {
        return UINT64_MAX;
    }
    return a * b;
}
inline std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// The bytes a decode of `frames` frames of `pixels` pixels of `samples`
// samples holds at its peak: `workingPerSample` bytes per sample while a
// frame is decoded (the decoder's buffers, our conversion), plus the frames
// kept (`keptPerPixel` bytes per pixel each), plus `fixed` bytes (compressed
// data, a dataset held in memory).
std::uint64_t LoadBytes(std::uint64_t pixels, std::uint64_t samples, std::uint64_t workingPerSample,
                        std::uint64_t frames, std::uint64_t keptPerPixel, std::uint64_t fixed);
inline bool WithinLoadBudget(std::uint64_t bytes) { return bytes <= kLoadBudgetBytes; }

// The cores a load may decode on: the machine's, at least 1.
int DecoderCores();

// Runs work(0) .. work(count - 1) at once, work(0) on the calling thread, and
// returns when all have returned. A thread the system refuses is left out, so
// each worker must take its items from a shared counter until none are left.
void RunWorkers(int count, const std::function<void(int)>& work);

// What each further thread of a multi-threaded decoder holds beyond the
// single-threaded decode (OpenJPEG's code-block buffers are a few tens of
// kilobytes a thread; this leaves ample room).
inline constexpr std::uint64_t kDecoderThreadBytes = std::uint64_t{1} << 20;

// Frames of fewer pixels decode on one thread: faster than a thread pool starts.
inline constexpr std::uint64_t kThreadedDecodePixels = std::uint64_t{1} << 18;

// How many of `wanted` threads a decode that holds `bytes` with one thread
// may run within the load budget, each further one holding `perThread`
// bytes more; at least 1.
int ThreadsWithinBudget(std::uint64_t bytes, std::uint64_t perThread, int wanted);

// A JPEG decoder passes over every coefficient of the image once per scan, so
// the time a file takes grows with its scans, not its size. Real progressive
// files have about ten; more than kMaxJpegScans, or more scans than
// kMaxJpegScanSamples / samples (a bound on the decoder's work), is refused.
inline constexpr std::uint64_t kMaxJpegScans = 256;
inline constexpr std::uint64_t kMaxJpegScanSamples = std::uint64_t{1} << 32;

// How the samples of a monochrome frame become stored values and display greys.
struct MonochromeRules {
    int bitsAllocated = 16;  // 8 or 16: the frame type and the lookup-table size
    int bitsStored = 16;     // 1..bitsAllocated
    int shift = 0;           // bits below the stored bits (high bit + 1 - bits stored)
    bool isSigned = false;   // two's complement stored values
    double slope = 1.0;      // rescale
    double intercept = 0.0;
    bool hasWindow = false;  // a window centre/width given by the file
    double centre = 0.0;
    double width = 0.0;
    bool invert = false;  // MONOCHROME1 or an INVERSE presentation LUT shape
};

// Turns raw samples (one per pixel, 8-bit or native-endian 16-bit words) into
// the stored values the pipeline keeps: shifted down, masked to the stored bits
// and, when signed, moved into unsigned order by flipping the sign bit (so the
// lookup index of signed value v is v + 2^(bitsStored-1)).
cv::Mat StoredValues(const std::uint8_t* raw, int rows, int columns, const MonochromeRules& rules);
// The same, in place on a frame of raw samples (CV_8UC1 or CV_16UC1) whose
// samples are at most `sampleBits` wide; nothing to do when they are stored
// values already (unshifted, unsigned, none wider than the stored bits).
void StoreValuesInPlace(cv::Mat& frame, const MonochromeRules& rules, int sampleBits);

// The lookup table from stored value (index) to display grey, with rescale,
// window and inversion folded in: 256 entries for 8-bit frames, 65536 for
// 16-bit ones. Without a window in the file, unsigned 8-bit data is shown as
// it is (its rescaled values as greys, clamped); anything else gets a robust
// percentile window of the stored values of `referenceFrame` (frame 0), so
// every frame of a file shares one rendering.
std::vector<unsigned char> BuildDisplayLut(const MonochromeRules& rules, const cv::Mat& referenceFrame);

// The DICOM linear VOI function (window centre c, width w >= 1) to 0..255.
double LinearWindow(double x, double centre, double width);

// Texts.
std::string Trim(const std::string& text);  // blanks, NULs and control padding at both ends
std::string ToUpperAscii(std::string text);
std::string ToLowerAscii(std::string text);
// Makes bytes valid UTF-8: valid sequences stay, any other byte is read as
// Latin-1; XML-illegal control characters are dropped.
std::string SanitiseUtf8(const std::string& bytes);
// A number in the classic "C" form (shortest round-trip text, '.' as decimal
// separator), whatever the process locale.
std::string FormatNumber(double value);
// Parses a decimal number written with '.', ignoring surrounding blanks;
// nothing for anything else.
std::optional<double> ParseNumber(const std::string& text);

}  // namespace wessomar::decode
