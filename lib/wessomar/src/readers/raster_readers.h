// Readers of the ordinary image kinds other than PNG and JPEG, with the
// field's own codec libraries (libtiff, libwebp, OpenJPEG) or small readers of
// our own (BMP, the portable maps, Sun raster, Radiance).
//
// Each gives the picture OpenCV's reader gave for the file, except where that
// was plainly wrong (P7 RGB and RGB_ALPHA maps, 16-bit grey-and-alpha maps,
// 16-bit TIFF of separate planes, Sun rasters without a colour map), before
// the pipeline's normalisation: grey as one channel, anything with colour or more
// than one sample as three in B, G, R order (alpha dropped), at the file's own
// depth (8- or 16-bit integers, signed where a TIFF says so, 32- or 64-bit
// floats). A file that does not decode gets false and a reason; hostile files
// never crash, hang or allocate beyond what their checked sizes allow.
//
// Every reader checks the size it parses against DecodeFits before it takes
// any pixel memory. Readers keep no state: any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "decode/decode_common.h"

namespace wessomar::decode {

// True when a picture of width x height whose decode holds `workingPerPixel`
// bytes a pixel (the decoder's buffers and the samples it produces), plus the
// kept frame and `held` bytes (the file in memory), fits one load.
[[nodiscard]] inline bool DecodeFits(std::uint64_t width, std::uint64_t height, std::uint64_t workingPerPixel,
                                     std::uint64_t held) {
    const std::uint64_t pixels = SaturatingProduct(width, height);
    return width > 0 && height > 0 && pixels <= kMaxFramePixels && width <= 0x7fffffffu && height <= 0x7fffffffu &&
           WithinLoadBudget(LoadBytes(pixels, 1, workingPerPixel, 1, 3, held));
}

// Working bytes a pixel of each reader beyond the kept frame; the geometry
// check before decoding uses the same figures. `sampleBytes` is the decoded
// sample size, `fileSamples` the samples a pixel has in the file.
std::uint64_t BmpWorkingPerPixel();
std::uint64_t NetpbmWorkingPerPixel(std::uint64_t fileSamples, std::uint64_t sampleBytes);
std::uint64_t SunWorkingPerPixel();
std::uint64_t RadianceWorkingPerPixel();
std::uint64_t WebpWorkingPerPixel();
std::uint64_t Jpeg2000WorkingPerPixel(std::uint64_t components);
std::uint64_t TiffWorkingPerPixel(std::uint64_t fileSamples, std::uint64_t sampleBytes);

// Readers of a whole file in memory.
[[nodiscard]] bool ReadBmp(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);
// P1..P6 (bitmap, grey, colour; plain or raw), P7 (arbitrary map), PF and Pf
// (float maps).
[[nodiscard]] bool ReadNetpbm(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);
[[nodiscard]] bool ReadSunRaster(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);
[[nodiscard]] bool ReadRadiance(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);
[[nodiscard]] bool ReadWebp(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);
// A JPEG 2000 codestream (.j2k) or JP2 file.
[[nodiscard]] bool ReadJpeg2000(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why);

// TIFF from its path (libtiff reads directories wherever they lie): the first
// page.
[[nodiscard]] bool ReadTiff(const std::string& path, cv::Mat& out, std::string* why);

}  // namespace wessomar::decode
