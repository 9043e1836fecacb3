// RLE Lossless frames, decoded here rather than by DCMTK, whose frame decoder
// trusts the RLE header's segment offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dicom/dicom_encapsulated.h"

namespace wessomar::decode {

// Decodes one RLE frame into `out`: samples interleaved per pixel, 16-bit
// samples in native byte order. Every segment must be well-formed and hold a
// full plane.
[[nodiscard]] bool DecodeRleFrame(const std::vector<Fragment>& fragments, const FrameShape& shape,
                                  std::vector<std::uint8_t>& out, std::string* why);

}  // namespace wessomar::decode
