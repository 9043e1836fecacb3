// PNG and JPEG read with libpng and libjpeg directly, with their messages
// swallowed: through OpenCV both print warnings and errors to standard error
// (the viewer's log) for many ordinary files, such as PNGs with a slightly
// wrong colour profile or JPEGs with stray bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace wessomar::decode {

// Grey as CV_8UC1 or CV_16UC1, colour as CV_8UC3 or CV_16UC3 in B, G, R;
// palettes expanded, alpha dropped. False with a reason for a file that does
// not decode or declares more than `maxPixels` pixels.
[[nodiscard]] bool ReadPng(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels, cv::Mat& out,
                           std::string* why);

// Grey as CV_8UC1, colour as CV_8UC3 in B, G, R, turned upright by the EXIF
// orientation. False with a reason as above.
[[nodiscard]] bool ReadJpeg(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels, cv::Mat& out,
                            std::string* why);

// The number of scans (start-of-scan markers) of a JPEG or JPEG-LS stream,
// counted marker by marker over the entropy-coded data; stops counting past
// `limit`.
std::uint64_t JpegScanCount(const std::uint8_t* data, std::size_t size, std::uint64_t limit);

// False when a stream of that many scans over `samples` samples would take
// the decoder longer than a load may (see kMaxJpegScans).
[[nodiscard]] bool JpegScansWithinBounds(std::uint64_t scans, std::uint64_t samples);

// The EXIF orientation (1..8) of a TIFF-structured EXIF block (after the
// "Exif\0\0" signature); 1 when absent or unreadable.
int ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// Turns an image upright for an EXIF orientation, as cameras mean it.
void ApplyExifOrientation(int orientation, cv::Mat& image);

}  // namespace wessomar::decode
