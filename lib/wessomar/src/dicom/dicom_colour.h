// Colour frames as the pipeline keeps them (8-bit B, G, R): RGB and YBR
// samples of any covered layout, and palette indices through their lookup
// tables.
#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

#include "dicom/dicom_pixel_module.h"

namespace wessomar::decode {

// A colour frame as 8-bit B, G, R. `model` is the colour model of the buffer
// (after any decompression); `packed422` marks native YBR_FULL_422 data, which
// holds Y1 Y2 Cb Cr for every pair of pixels.
cv::Mat ColourFrame(const std::uint8_t* raw, const PixelModule& m, bool planar, const std::string& model,
                    bool packed422);

// A palette colour frame: each sample, `shift` bits down and masked to the
// stored bits (sign-extended when signed), is an index into `palette`,
// clamped to its entries.
cv::Mat PaletteFrame(const std::uint8_t* raw, const PixelModule& m, int shift, const Palette& palette);

}  // namespace wessomar::decode
