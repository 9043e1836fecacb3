#include "dicom/dicom_session.h"

#include <atomic>

#include <dcmtk/dcmdata/dcdatset.h>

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

// The dataset each worker of a batch hands its frames' decoders. Of the
// decoders, only DCMTK's JPEG codecs read it (the image pixel module beside
// the pixel data): with them each worker has a copy of its own; every other
// decoder reads nothing of it, and their workers all name the file's dataset.
class WorkerDatasets {
public:
    WorkerDatasets(DcmItem& dataset, bool copied, std::size_t workers) : shared_(dataset) {
        if (copied) {
            for (std::size_t w = 0; w < workers; ++w) {
                copies_.push_back(PixelModuleCopy(dataset));
            }
        }
    }
    DcmItem& operator[](std::size_t worker) { return copies_.empty() ? shared_ : *copies_[worker]; }

private:
    DcmItem& shared_;
    std::vector<std::unique_ptr<DcmItem>> copies_;
};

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
    const std::vector<std::uint32_t> batch = ReadAheadBatch(first, cores);
    if (batch.size() < 2) {
        return;
    }
    std::vector<BatchFrame> results(batch.size());
    DecodeBatch(batch, ReadAheadThreads(batch.size(), cores), results);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!results[i].frame.empty()) {
            Keep(batch[i], results[i].frame);
        } else if (!results[i].threw) {
            refused_.emplace(batch[i],
                             results[i].reason.empty() ? std::string("a frame cannot be decoded") : results[i].reason);
        }
    }
}

// The frames from `first` on that are neither decoded nor refused, one a core,
// as many as the budget allows.
std::vector<std::uint32_t> DicomSession::ReadAheadBatch(std::uint32_t first, std::size_t cores) const {
    std::vector<std::uint32_t> batch;
    for (std::uint32_t f = first; f < m_.frames && batch.size() < cores; ++f) {
        if (decoded_.count(f) == 0 && refused_.count(f) == 0) {
            batch.push_back(f);
        }
    }
    while (batch.size() > 1 && !WithinLoadBudget(ReadAheadBytes(batch.size()))) {
        batch.pop_back();
    }
    return batch;
}

// The frames of `batch` decoded at once, one worker a frame, each worker with
// its own copy of the elements DCMTK's codecs read.
void DicomSession::DecodeBatch(const std::vector<std::uint32_t>& batch, int threadsPerFrame,
                               std::vector<BatchFrame>& results) {
    WorkerDatasets datasets(*file_.getDataset(), encoding_ == Encoding::Codec, batch.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](std::size_t worker) {
        std::vector<std::uint8_t> scratch;
        for (std::size_t i = next++; i < batch.size(); i = next++) {
            try {
                results[i].frame = FrameOf(batch[i], datasets[worker], threadsPerFrame, scratch, &results[i].reason);
            } catch (...) {
                results[i].frame = cv::Mat();
                results[i].threw = true;
            }
        }
    };
    RunWorkers(static_cast<int>(batch.size()), [&](int worker) { work(static_cast<std::size_t>(worker)); });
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
        return EachFrameInTurn(frames, c.threadsPerFrame, why);
    }
    if (!FramesAtOnce(frames, c, why)) {
        return false;
    }
    Keep(0, frames[0]);
    return true;
}

// Every frame on this thread, in order.
bool DicomSession::EachFrameInTurn(std::vector<cv::Mat>& frames, int threadsPerFrame, std::string* why) {
    for (std::uint32_t f = 0; f < m_.frames; ++f) {
        frames[f] = Frame(f, false, threadsPerFrame, why);
        if (frames[f].empty()) {
            return false;
        }
    }
    return true;
}

// The frames not yet in `frames`, on `c.frames` workers. Frames are taken in
// order and a frame after one that failed is left alone: every frame before
// the first that fails is decoded, and the reason given is the one a
// frame-by-frame decode would give.
bool DicomSession::FramesAtOnce(std::vector<cv::Mat>& frames, const Concurrency& c, std::string* why) {
    WorkerDatasets datasets(*file_.getDataset(), encoding_ == Encoding::Codec, static_cast<std::size_t>(c.frames));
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
                    FrameOf(f, datasets[static_cast<std::size_t>(worker)], c.threadsPerFrame, scratch, &reasons[f]);
            } catch (...) {
                // Nothing may leave a worker thread; the empty reason is
                // given its general text once the workers are done.
                frames[f] = cv::Mat();
                reasons[f].clear();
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
        return Fail(why, reason.empty() ? std::string("a frame cannot be decoded") : reason);
    }
    return true;
}

}  // namespace wessomar::decode
