#include "dicom/dicom_load_budget.h"

#include <algorithm>

#include "decode/decode_common.h"
#include "dicom/dicom_session.h"

namespace wessomar::decode {

std::uint64_t DicomLoadBytes(std::uint64_t rows, std::uint64_t columns, std::uint64_t samples,
                             std::uint64_t bitsAllocated, bool colourOut, std::uint64_t framesKept, Encoding encoding,
                             std::uint64_t pixelDataBytes, std::uint64_t inflatedBytes,
                             std::uint64_t concurrentFrames) {
    const std::uint64_t bytes = std::max<std::uint64_t>(bitsAllocated / 8, 1);
    std::uint64_t working = 0;
    std::uint64_t held = inflatedBytes > 0 ? inflatedBytes : pixelDataBytes;
    switch (encoding) {
        case Encoding::Native:
            break;
        case Encoding::Rle:
            working = bytes + 1;  // the frame and one decoded plane
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::Jpeg2000:
            working = 8 + bytes;  // OpenJPEG's 32-bit image and tile values, and the frame
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::JpegLs:
            working = 1 + bytes;  // the frame, and CharLS's bytes when they are widened
            held = SaturatingSum(held, pixelDataBytes);
            break;
        case Encoding::Codec:
            working = 4 + bytes;  // the IJG coefficient buffers and the frame
            held = SaturatingSum(held, pixelDataBytes);
            break;
    }
    return LoadBytes(SaturatingProduct(rows, columns), samples, SaturatingProduct(working, concurrentFrames),
                     framesKept, colourOut ? 3 : bytes, held);
}

std::uint64_t DicomSession::LoadBytesOf(std::uint64_t framesKept, std::uint64_t concurrentFrames) const {
    return DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                          static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                          !monochrome_, framesKept, encoding_, pixelDataBytes_, layout_.inflatedBytes,
                          concurrentFrames);
}

// A load of one frame keeps it (and frame 0 beside a later monochrome frame,
// for the display table); a load of every frame keeps them all, each with its
// bookkeeping.
std::uint64_t DicomSession::BudgetBytes(int frame, std::uint64_t concurrentFrames) const {
    if (frame < 0) {
        return SaturatingSum(LoadBytesOf(m_.frames, concurrentFrames),
                             SaturatingProduct(m_.frames, kFrameBookkeepingBytes));
    }
    return LoadBytesOf(frame > 0 && monochrome_ ? 2 : 1, concurrentFrames);
}

bool DicomSession::WithinBudget(int frame) const { return WithinLoadBudget(BudgetBytes(frame, 1)); }

// The frames of one load, taken one handle each, share the budget too: a
// frame not yet decoded must fit beside the frames kept.
bool DicomSession::FitsBesideKept(int frame) const {
    if (frame < 0 || decoded_.count(static_cast<std::uint32_t>(frame)) != 0) {
        return true;
    }
    return WithinLoadBudget(SaturatingSum(LoadBytesOf(1, 1), keptBytes_));
}

DicomSession::Concurrency DicomSession::ConcurrencyFor(int frame) const {
    Concurrency c;
    const int cores = DecoderCores();
    if (frame < 0 && m_.frames > 1 && encoding_ != Encoding::Native) {
        // Each frame decoded at once holds its decoder's working memory.
        const std::uint64_t one = BudgetBytes(frame, 1);
        const int wanted = static_cast<int>(std::min<std::uint64_t>(m_.frames, static_cast<std::uint64_t>(cores)));
        c.frames = ThreadsWithinBudget(one, BudgetBytes(frame, 2) - one, wanted);
    }
    const auto frames = static_cast<std::uint64_t>(c.frames);
    c.threadsPerFrame = DecoderThreads(BudgetBytes(frame, frames), frames, static_cast<std::uint64_t>(cores));
    return c;
}

// What `frames` frames read ahead at once hold, beside the frames kept.
std::uint64_t DicomSession::ReadAheadBytes(std::uint64_t frames) const {
    return SaturatingSum(LoadBytesOf(frames, frames), keptBytes_);
}

// The threads each frame read ahead may decode on.
int DicomSession::ReadAheadThreads(std::size_t batchFrames, std::size_t cores) const {
    const auto frames = static_cast<std::uint64_t>(batchFrames);
    return DecoderThreads(ReadAheadBytes(frames), frames, static_cast<std::uint64_t>(cores));
}

// The cores left to each of `frames` frames decoded at once, within the budget
// beside `bytes`, for JPEG 2000 frames large enough to gain from them (their
// code-blocks decode on them); else one.
int DicomSession::DecoderThreads(std::uint64_t bytes, std::uint64_t frames, std::uint64_t cores) const {
    if (encoding_ != Encoding::Jpeg2000 ||
        static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>(m_.columns) < kThreadedDecodePixels) {
        return 1;
    }
    return ThreadsWithinBudget(bytes, kDecoderThreadBytes * frames, std::max(1, static_cast<int>(cores / frames)));
}

}  // namespace wessomar::decode
