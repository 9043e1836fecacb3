/*
 * Turns an opened session into a DecodedImage holding one frame, or every frame when `frame` is
 * negative. Frame range and memory budget are checked first; a new frame is also weighed together
 * with the bytes already kept by earlier calls. A single frame is decoded after a read-ahead that
 * may fail on allocation. Monochrome images get a display LUT that is built once and cached on the
 * session. The result is then described from the dataset, and the scratch buffer is released.
 */
#include "dicom_session.h"

#include <algorithm>
#include <new>

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom_information.h"
#include "dicom_load_budget.h"

namespace wessomar::decode {

std::unique_ptr<DecodedImage> DicomSession::Decode(int frame, const std::string& kindCode, std::string* why) {
    // A negative frame means every frame and passes this range check.
    if (frame >= 0 && static_cast<std::uint32_t>(frame) >= m_.frames) {
        return Refuse(why, "no such frame");
    }
    if (!WithinBudget(frame)) {
        return Refuse(why, "the image needs more memory than a load may take");
    }
    // The frames of one load, taken one handle each, share the budget too.
    if (frame >= 0 && decoded_.count(static_cast<std::uint32_t>(frame)) == 0) {
        // Weighs one more kept frame on top of `keptBytes_`. This happens only for frames not yet
        // in `decoded_`, and the saturating sum keeps an overflow from wrapping under the budget.
        const std::uint64_t next =
            DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                           static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                           !monochrome_, 1, encoding_, pixelDataBytes_, layout_.inflatedBytes);
        if (!WithinLoadBudget(SaturatingSum(next, keptBytes_))) {
            return Refuse(why, "the frames of the image need more memory than a load may take");
        }
    }
    auto result = std::make_unique<DecodedImage>();
    // m_.frames is 32-bit unsigned, so it is clamped to the int range.
    result->frameCount = static_cast<int>(std::min<std::uint32_t>(m_.frames, 0x7fffffff));
    result->firstFrame = frame < 0 ? 0 : frame;
    result->monochrome = monochrome_;
    if (frame < 0) {
        if (!EveryFrame(result->frames, why)) {
            return nullptr;
        }
    } else {
        if (decoded_.count(static_cast<std::uint32_t>(frame)) == 0) {
            try {
                ReadAhead(static_cast<std::uint32_t>(frame));
            } catch (const std::bad_alloc&) {
                // The frame asked for is then decoded on its own.
            }
        }
        // An empty Mat means failure, with the reason already set by Frame.
        cv::Mat decoded = Frame(static_cast<std::uint32_t>(frame), true, ConcurrencyFor(frame).threadsPerFrame, why);
        if (decoded.empty()) {
            return nullptr;
        }
        result->frames.push_back(std::move(decoded));
    }
    if (monochrome_) {
        // Built on the first call only; later calls on the same session copy the cached LUT.
        if (!displayLut_) {
            // Without a window of the file's own, frame 0's stored values give
            // the window of every frame.
            cv::Mat reference;
            if (!rules_.hasWindow) {
                reference = Frame(0, true, ConcurrencyFor(0).threadsPerFrame, why);
                if (reference.empty()) {
                    return nullptr;
                }
            }
            displayLut_ = BuildDisplayLut(rules_, reference);
        }
        result->displayLut = *displayLut_;
    }
    PixelDescription description;
    description.rows = m_.rows;
    description.columns = m_.columns;
    description.bitsAllocated = m_.bitsAllocated;
    description.bitsStored = m_.bitsStored;
    description.samplesPerPixel = m_.samples;
    description.photometric = m_.photometric;
    description.transferSyntax = DcmXfer(xfer_).getXferID();
    DescribeDicom(*file_.getDataset(), description, kindCode, *result);
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(scratch_);  // not kept between loads
    return result;
}

}  // namespace wessomar::decode
