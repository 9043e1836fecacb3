// JPEG 2000 frames (raw codestreams or JP2 files), which DCMTK cannot decode,
// decoded with OpenJPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dicom/dicom_encapsulated.h"

namespace wessomar::decode {

// Whether a fragment opens with a JPEG 2000 codestream (SOC, SIZ) or a JP2
// file's signature box: the frame table finds the frames of a file without a
// usable offset table by these.
bool StartsJpeg2000Codestream(const Fragment& f);

// Decodes one JPEG 2000 frame into `out`: samples interleaved per pixel,
// 16-bit samples in native byte order; component values are kept as their low
// bits (two's complement when signed). The codestream's size and component
// count must match the dataset's. OpenJPEG decodes the code-blocks on
// `threads` threads.
bool DecodeJpeg2000Frame(const std::vector<Fragment>& fragments, const FrameShape& shape, int threads,
                         std::vector<std::uint8_t>& out, std::string* why);

}  // namespace wessomar::decode
