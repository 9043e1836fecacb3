// What a DICOM load holds at its peak, weighed against the load budget before
// anything large is read or decoded. A session's own weighing (how many
// frames it decodes at once, the threads of each frame's decoder, what its
// kept frames leave) is declared with the session and defined beside this.
#pragma once

#include <cstdint>

#include "dicom_transfer_syntax.h"

namespace wessomar::decode {

// The bytes a load holds at its peak (see LoadBytes): DCMTK's copy of the
// pixel data (or of the whole inflated dataset), the decoders' working memory
// for `concurrentFrames` frames decoded at once and joined copies of their
// fragments (together at most the pixel data), and the frames kept.
std::uint64_t DicomLoadBytes(std::uint64_t rows, std::uint64_t columns, std::uint64_t samples,
                             std::uint64_t bitsAllocated, bool colourOut, std::uint64_t framesKept, Encoding encoding,
                             std::uint64_t pixelDataBytes, std::uint64_t inflatedBytes,
                             std::uint64_t concurrentFrames = 1);

}  // namespace wessomar::decode
