#include "dicom_session.h"

#include <algorithm>
#include <atomic>
#include <new>

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom_load_budget.h"

namespace wessomar::decode {

namespace {

// The elements DCMTK's codecs read beside the pixel data (the image pixel
// module), copied for a decoder of its own: reading a dataset moves its
// element list's cursor, so threads may not share one.
std::unique_ptr<DcmItem> PixelModuleCopy(DcmItem& dataset) {
    constexpr Uint16 kImagePixelGroup = 0x0028;
    auto copy = std::make_unique<DcmItem>();
    for (DcmObject* object = dataset.nextInContainer(nullptr); object != nullptr;
         object = dataset.nextInContainer(object)) {
        if (object->getGTag() == kImagePixelGroup) {
            copy->insert(OFstatic_cast(DcmElement*, object->clone()));
        }
    }
    return copy;
}

}  // namespace

// The frame handles of one load ask for the frames one after the other, each
// under the caller's lock: the first frame not yet decoded brings the frames
// after it along, decoded at once on as many cores as the budget allows (their
// decoders' working memory and the frames kept both count), for the later
// handles to take. A frame that cannot be decoded is remembered with its
// reason, so that its own load is refused as it would be alone; one whose
// decode threw (out of memory) is left for its own load to try again.
void DicomSession::ReadAhead(std::uint32_t first) {
    if (m_.frames < 2 || encoding_ == Encoding::Native) {
        return;
    }
    const auto cores = static_cast<std::size_t>(DecoderCores());
    std::vector<std::uint32_t> batch;
    for (std::uint32_t f = first; f < m_.frames && batch.size() < cores; ++f) {
        if (decoded_.count(f) == 0 && refused_.count(f) == 0) {
            batch.push_back(f);
        }
    }
    auto bytesOf = [&](std::uint64_t frames) {
        const std::uint64_t bytes =
            DicomLoadBytes(static_cast<std::uint64_t>(m_.rows), static_cast<std::uint64_t>(m_.columns),
                           static_cast<std::uint64_t>(m_.samples), static_cast<std::uint64_t>(m_.bitsAllocated),
                           !monochrome_, frames, encoding_, pixelDataBytes_, layout_.inflatedBytes, frames);
        return SaturatingSum(bytes, keptBytes_);
    };
    while (batch.size() > 1 && !WithinLoadBudget(bytesOf(batch.size()))) {
        batch.pop_back();
    }
    if (batch.size() < 2) {
        return;
    }
    const auto frames = static_cast<std::uint64_t>(batch.size());
    int threadsPerFrame = 1;
    if (encoding_ == Encoding::Jpeg2000 &&
        static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>(m_.columns) >= kThreadedDecodePixels) {
        threadsPerFrame = ThreadsWithinBudget(bytesOf(frames), kDecoderThreadBytes * frames,
                                              std::max(1, static_cast<int>(cores / batch.size())));
    }
    std::vector<std::unique_ptr<DcmItem>> datasets;
    for (std::size_t w = 0; w < batch.size(); ++w) {
        datasets.push_back(PixelModuleCopy(*file_.getDataset()));
    }
    std::vector<cv::Mat> results(batch.size());
    std::vector<std::string> reasons(batch.size());
    std::vector<char> threw(batch.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&](std::size_t worker) {
        std::vector<std::uint8_t> scratch;
        for (std::size_t i = next++; i < batch.size(); i = next++) {
            try {
                results[i] = FrameOf(batch[i], *datasets[worker], threadsPerFrame, scratch, &reasons[i]);
            } catch (...) {
                results[i] = cv::Mat();
                threw[i] = 1;
            }
        }
    };
    RunWorkers(static_cast<int>(batch.size()), [&](int worker) { work(static_cast<std::size_t>(worker)); });
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!results[i].empty()) {
            keptBytes_ += results[i].total() * results[i].elemSize();
            decoded_.emplace(batch[i], std::move(results[i]));
        } else if (threw[i] == 0) {
            refused_.emplace(batch[i], reasons[i].empty() ? std::string("a frame cannot be decoded") : reasons[i]);
        }
    }
}

// Every frame, decoded on as many cores as the budget allows; false with the
// reason of the first frame that cannot be decoded.
bool DicomSession::EveryFrame(std::vector<cv::Mat>& frames, std::string* why) {
    const Concurrency c = ConcurrencyFor(-1);
    frames.assign(m_.frames, cv::Mat());
    for (const auto& [f, decoded] : decoded_) {
        frames[f] = decoded;
    }
    if (c.frames <= 1) {
        for (std::uint32_t f = 0; f < m_.frames; ++f) {
            frames[f] = Frame(f, false, c.threadsPerFrame, why);
            if (frames[f].empty()) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::unique_ptr<DcmItem>> datasets;
    for (int w = 0; w < c.frames; ++w) {
        datasets.push_back(PixelModuleCopy(*file_.getDataset()));
    }
    // Frames are taken in order and a frame after one that failed is left
    // alone: every frame before the first that fails is decoded, and the
    // reason given is the one a frame-by-frame decode would give.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::uint32_t> firstFailed{kNone};
    std::vector<std::string> reasons(m_.frames);
    auto work = [&](int worker) {
        std::vector<std::uint8_t> scratch;
        for (std::uint32_t f = next++; f < m_.frames && f < firstFailed; f = next++) {
            if (!frames[f].empty()) {
                continue;
            }
            try {
                frames[f] =
                    FrameOf(f, *datasets[static_cast<std::size_t>(worker)], c.threadsPerFrame, scratch, &reasons[f]);
            } catch (const std::exception&) {
                frames[f] = cv::Mat();
                reasons[f] = "a frame cannot be decoded";
            }
            if (frames[f].empty()) {
                std::uint32_t seen = firstFailed;
                while (f < seen && !firstFailed.compare_exchange_weak(seen, f)) {
                }
                return;
            }
        }
    };
    RunWorkers(c.frames, work);
    if (firstFailed != kNone) {
        const std::string& reason = reasons[firstFailed];
        Refuse(why, reason.empty() ? std::string("a frame cannot be decoded") : reason);
        return false;
    }
    if (decoded_.emplace(0, frames[0]).second) {
        keptBytes_ += frames[0].total() * frames[0].elemSize();
    }
    return true;
}

}  // namespace wessomar::decode
