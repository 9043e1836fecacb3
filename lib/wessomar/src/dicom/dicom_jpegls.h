// JPEG-LS frames, decoded with CharLS 2 rather than the toolkit's bundled
// decoder: a maintained decoder that refuses a broken stream with an error
// code (the bundled one asserts on some).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dicom/dicom_encapsulated.h"

namespace wessomar::decode {

// Decodes one JPEG-LS frame (lossless or near-lossless) into `out`: 16-bit
// samples in native byte order; colour samples interleaved per pixel, or one
// plane after the other when the stream codes its components in scans of
// their own (then `planar` is set). An HP colour transform in the stream is
// undone. The stream's size and component count must match the dataset's and
// its sample precision fit the dataset's bits allocated; anything else, or a
// stream that ends early (without its end-of-image marker) or breaks the
// coding rules, is refused.
[[nodiscard]] bool DecodeJpegLsFrame(const std::vector<Fragment>& fragments, const FrameShape& shape,
                                     std::vector<std::uint8_t>& out, bool& planar, std::string* why);

// The same, straight into `out`, which holds the frame's samples in words of
// `shape.bytesPerSample` bytes (a monochrome frame's final buffer, so that
// no copy follows the decode); `narrow` is working memory; `bitsPerSample` is
// the stream's sample precision.
[[nodiscard]] bool DecodeJpegLsFrameInto(const std::vector<Fragment>& fragments, const FrameShape& shape,
                                         std::uint8_t* out, std::vector<std::uint8_t>& narrow, bool& planar,
                                         int& bitsPerSample, std::string* why);

}  // namespace wessomar::decode
