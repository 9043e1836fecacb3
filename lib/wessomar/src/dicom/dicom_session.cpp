#include "dicom/dicom_session.h"

#include <algorithm>
#include <new>

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom/dicom_information.h"

namespace wessomar::decode {

namespace {

// The pixel module as the image information describes it.
PixelDescription DescriptionOf(const PixelModule& m, E_TransferSyntax xfer) {
    PixelDescription description;
    description.rows = m.rows;
    description.columns = m.columns;
    description.bitsAllocated = m.bitsAllocated;
    description.bitsStored = m.bitsStored;
    description.samplesPerPixel = m.samples;
    description.photometric = m.photometric;
    description.transferSyntax = DcmXfer(xfer).getXferID();
    return description;
}

}  // namespace

std::unique_ptr<DecodedImage> DicomSession::Decode(int frame, const std::string& kindCode, std::string* why) {
    if (frame >= 0 && static_cast<std::uint32_t>(frame) >= m_.frames) {
        return Refuse(why, "no such frame");
    }
    if (!WithinBudget(frame)) {
        return Refuse(why, "the image needs more memory than a load may take");
    }
    if (!FitsBesideKept(frame)) {
        return Refuse(why, "the frames of the image need more memory than a load may take");
    }
    auto result = std::make_unique<DecodedImage>();
    result->frameCount = static_cast<int>(std::min<std::uint32_t>(m_.frames, 0x7fffffff));
    result->firstFrame = frame < 0 ? 0 : frame;
    result->monochrome = monochrome_;
    const bool decoded =
        frame < 0 ? EveryFrame(result->frames, why) : OneFrame(static_cast<std::uint32_t>(frame), result->frames, why);
    if (!decoded) {
        return nullptr;
    }
    if (monochrome_ && !AttachDisplayLut(*result, why)) {
        return nullptr;
    }
    DescribeDicom(*file_.getDataset(), DescriptionOf(m_, xfer_), kindCode, *result);
    std::vector<std::uint8_t>().swap(scratch_);  // not kept between loads
    return result;
}

// The frame asked for, with the frames after it read ahead for the load's
// later handles.
bool DicomSession::OneFrame(std::uint32_t frame, std::vector<cv::Mat>& frames, std::string* why) {
    if (decoded_.count(frame) == 0) {
        try {
            ReadAhead(frame);
        } catch (const std::bad_alloc&) {
            // The frame asked for is then decoded on its own.
        }
    }
    cv::Mat decoded = Frame(frame, true, ConcurrencyFor(static_cast<int>(frame)).threadsPerFrame, why);
    if (decoded.empty()) {
        return false;
    }
    frames.push_back(std::move(decoded));
    return true;
}

// The display table of every frame, made once. Without a window of the
// file's own, frame 0's stored values give the window of every frame.
bool DicomSession::AttachDisplayLut(DecodedImage& image, std::string* why) {
    if (!displayLut_) {
        cv::Mat reference;
        if (!rules_.hasWindow) {
            reference = Frame(0, true, ConcurrencyFor(0).threadsPerFrame, why);
            if (reference.empty()) {
                return false;
            }
        }
        displayLut_ = BuildDisplayLut(rules_, reference);
    }
    image.displayLut = *displayLut_;
    return true;
}

}  // namespace wessomar::decode
