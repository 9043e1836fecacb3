// Ordinary image files (PNG, JPEG, TIFF, BMP, ...) through OpenCV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "decoded_image.h"

namespace wessomar::decode {

// True when the first bytes carry the magic number of a raster format that
// the image-file reader knows.
bool LooksLikeRaster(const std::uint8_t* head, std::size_t size);

// Width and height that a raster file's header declares, when the format is
// one whose header is read here (PNG, JPEG, BMP, TIFF, PNM, JPEG 2000); used to
// refuse absurd sizes before any pixel memory is taken.
std::optional<std::pair<std::uint64_t, std::uint64_t>> RasterHeaderSize(const std::uint8_t* head, std::size_t size);

// Decodes frame 0 (frame 0 or -1) of an ordinary image file. `kindCode` is the
// image-kind code the file's extension gives (empty for none).
std::unique_ptr<DecodedImage> DecodeRaster(const std::string& path, const std::uint8_t* head, std::size_t headSize,
                                           int frame, const std::string& kindCode, std::string* why);

}  // namespace wessomar::decode
