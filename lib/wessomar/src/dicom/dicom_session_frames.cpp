#include "dicom/dicom_session.h"

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom/dicom_colour.h"
#include "dicom/dicom_jpeg.h"
#include "dicom/dicom_jpeg2000.h"
#include "dicom/dicom_jpegls.h"
#include "dicom/dicom_rle.h"

namespace wessomar::decode {

// The bytes of one frame, its colour model and sample layout.
bool DicomSession::RawFrame(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                            const std::uint8_t*& raw, std::string& model, bool& planar, std::string* why) const {
    model = m_.photometric;
    planar = m_.planar == 1;
    if (encoding_ == Encoding::Native) {
        raw = nativeBase_ + nativeFrameBytes_ * f;
        return true;
    }
    std::vector<Fragment> fragments;
    if (!FrameFragments(encapsulated_, f, fragments, why)) {
        return false;
    }
    planar = false;
    if (!DecodeCompressed(fragments, dataset, threads, scratch, model, planar, why)) {
        return false;
    }
    raw = scratch.data();
    return true;
}

// A compressed frame into `scratch`, by the decoder of its encoding.
bool DicomSession::DecodeCompressed(const std::vector<Fragment>& fragments, DcmItem& dataset, int threads,
                                    std::vector<std::uint8_t>& scratch, std::string& model, bool& planar,
                                    std::string* why) const {
    const FrameShape shape{m_.rows, m_.columns, m_.samples, m_.bitsAllocated / 8};
    if (encoding_ == Encoding::Codec) {
        return DecodeJpegFrame(xfer_, fragments, shape, dataset, scratch, model, why);
    }
    if (encoding_ == Encoding::JpegLs) {
        return DecodeJpegLsFrame(fragments, shape, scratch, planar, why);
    }
    if (encoding_ == Encoding::Jpeg2000) {
        if (!DecodeJpeg2000Frame(fragments, shape, threads, scratch, why)) {
            return false;
        }
        if (model == "YBR_RCT" || model == "YBR_ICT") {
            model = "RGB";  // the decoder undid the component transform
        }
        return true;
    }
    return DecodeRleFrame(fragments, shape, scratch, why);
}

// A monochrome JPEG-LS frame, decoded straight into the frame kept, its
// stored values made in place.
cv::Mat DicomSession::JpegLsMonochromeFrame(std::uint32_t f, std::vector<std::uint8_t>& scratch,
                                            std::string* why) const {
    std::vector<Fragment> fragments;
    if (!FrameFragments(encapsulated_, f, fragments, why)) {
        return {};
    }
    cv::Mat frame(m_.rows, m_.columns, m_.bitsAllocated == 8 ? CV_8UC1 : CV_16UC1);
    const FrameShape shape{m_.rows, m_.columns, 1, m_.bitsAllocated / 8};
    bool planar = false;
    int sampleBits = 0;
    if (!DecodeJpegLsFrameInto(fragments, shape, frame.data, scratch, planar, sampleBits, why)) {
        return {};
    }
    StoreValuesInPlace(frame, rules_, sampleBits);
    return frame;
}

// Frame f as the pipeline keeps it.
cv::Mat DicomSession::FrameOf(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                              std::string* why) const {
    if (monochrome_ && encoding_ == Encoding::JpegLs) {
        return JpegLsMonochromeFrame(f, scratch, why);
    }
    const std::uint8_t* raw = nullptr;
    std::string model;
    bool planar = false;
    if (!RawFrame(f, dataset, threads, scratch, raw, model, planar, why)) {
        return {};
    }
    if (monochrome_) {
        return StoredValues(raw, m_.rows, m_.columns, rules_);
    }
    if (palette_) {
        return PaletteFrame(raw, m_, paletteShift_, lookup_);
    }
    return ColourFrame(raw, m_, planar, model, packed422_);
}

// Frame f decoded once; kept for later loads when `keep` (or for frame 0,
// which the display table may need).
cv::Mat DicomSession::Frame(std::uint32_t f, bool keep, int threads, std::string* why) {
    const auto found = decoded_.find(f);
    if (found != decoded_.end()) {
        return found->second;
    }
    const auto failed = refused_.find(f);
    if (failed != refused_.end()) {
        Fail(why, failed->second);
        return {};
    }
    cv::Mat frame = FrameOf(f, *file_.getDataset(), threads, scratch_, why);
    if (frame.empty()) {
        return {};
    }
    if (keep || f == 0) {
        Keep(f, frame);
    }
    return frame;
}

// Frame f kept for the load's later handles, its bytes counted once.
void DicomSession::Keep(std::uint32_t f, const cv::Mat& frame) {
    if (decoded_.emplace(f, frame).second) {
        keptBytes_ += frame.total() * frame.elemSize();
    }
}

}  // namespace wessomar::decode
