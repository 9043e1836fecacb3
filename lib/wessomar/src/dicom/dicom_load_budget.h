// What a DICOM load holds at its peak, weighed against the load budget before
// anything large is read or decoded. A session's own weighing (how many
// frames it decodes at once, the threads of each frame's decoder, what its
// kept frames leave) is declared with the session and defined beside this.
#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

#include "dicom/dicom_transfer_syntax.h"

namespace wessomar::decode {

// What each frame of a load of every frame holds beside its pixels: its place
// in the list of frames, its pixels' reference count, and the reason it
// cannot be decoded when frames are decoded at once. Frames of a few pixels
// hold more of this than of pixels.
inline constexpr std::uint64_t kFrameBookkeepingBytes = sizeof(cv::Mat) + sizeof(cv::UMatData) + sizeof(std::string);

// The bytes a load holds at its peak (see LoadBytes): DCMTK's copy of the
// pixel data (or of the whole inflated dataset), the decoders' working memory
// for `concurrentFrames` frames decoded at once and joined copies of their
// fragments (together at most the pixel data), and the frames kept.
std::uint64_t DicomLoadBytes(std::uint64_t rows, std::uint64_t columns, std::uint64_t samples,
                             std::uint64_t bitsAllocated, bool colourOut, std::uint64_t framesKept, Encoding encoding,
                             std::uint64_t pixelDataBytes, std::uint64_t inflatedBytes,
                             std::uint64_t concurrentFrames = 1);

}  // namespace wessomar::decode
