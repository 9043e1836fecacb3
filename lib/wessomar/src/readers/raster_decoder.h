// Ordinary image files (PNG, JPEG, TIFF, BMP, WebP, JPEG 2000, the portable
// maps, Sun raster, Radiance): sniffed by content, their size checked against
// the load budget before any pixel memory is taken, decoded by the field's
// codec libraries or readers of our own (raster_codecs.h, raster_readers.h)
// and brought to the pipeline's forms. GIF and OpenEXR files are recognised
// and refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "decode/decoded_image.h"

namespace wessomar::decode {

// True when the first bytes carry the magic number of a raster format that
// the image-file reader knows.
bool LooksLikeRaster(const std::uint8_t* head, std::size_t size);

// What a raster file's header declares, read before any pixel memory is
// taken: its size, the samples a pixel decodes to, and the bytes per sample
// its decoder holds while it decodes (the decoded samples at their depth, the
// decoder's own buffers and our conversion of them).
struct RasterGeometry {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t samples = 1;
    std::uint64_t workingPerSample = 1;
    std::uint64_t fixedBytes = 0;  // held whatever the size (a JPEG 2000 file's tiles)
    std::string refusal;           // when not empty: the header declares what is refused, and why
};

// The geometry of a raster file from its first bytes (`head`), or for TIFF
// from its first directory wherever that lies; nothing when the header cannot
// be read, which the decoder takes as a refusal for every format but PNG and
// JPEG (whose readers check their header's size themselves).
std::optional<RasterGeometry> RasterHeaderGeometry(const std::string& path, const std::uint8_t* head, std::size_t size);

// Decodes frame 0 (frame 0 or -1) of an ordinary image file. `kindCode` is the
// image-kind code the file's extension gives (empty for none).
std::unique_ptr<DecodedImage> DecodeRaster(const std::string& path, const std::uint8_t* head, std::size_t headSize,
                                           int frame, const std::string& kindCode, std::string* why);

}  // namespace wessomar::decode
