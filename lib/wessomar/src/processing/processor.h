// One image processor of the library: a decoded frame, the parameters of the
// processing algorithms, and what it renders. Not thread-safe by itself: the
// entry points hold its mutex around every use.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "processing/algorithm_table.h"
#include "decode/decoded_image.h"
#include "processing/pipeline_renderer.h"

namespace wessomar {

struct AlgorithmState {
    bool enabled = false;
    int value = 0;
};

class Processor {
public:
    Processor();

    std::mutex& Mutex() { return mutex_; }

    // Takes a freshly decoded frame. False (and nothing changes) for a result
    // that breaks the decoders' contract.
    [[nodiscard]] bool Adopt(std::unique_ptr<DecodedImage> image);
    bool Loaded() const { return image_ != nullptr; }
    // Monochrome until a colour image is loaded.
    bool Monochrome() const { return image_ == nullptr || image_->monochrome; }
    const DecodedImage* Image() const { return image_.get(); }

    // Steps and algorithms. Only the algorithms that apply to the loaded image
    // (or to a monochrome one before any load) are present.
    int AlgorithmCount(int step) const;
    const AlgorithmInfo* AlgorithmAt(int step, int index) const;
    const AlgorithmInfo* FindPresent(int step, int id) const;
    AlgorithmState State(const AlgorithmInfo& info) const;
    // False for a value outside the algorithm's range ((0, 0) for on/off ones).
    [[nodiscard]] bool SetParameter(const AlgorithmInfo& info, int value);
    void Enable(const AlgorithmInfo& info, bool on);

    // The processing state as XML, and back. SetStateXml accepts only the
    // form StateXml writes (with known ids and values in range) and changes
    // nothing otherwise; algorithms the text does not name return to their
    // defaults.
    std::string StateXml() const;
    [[nodiscard]] bool SetStateXml(const std::string& text);
    void ResetState();

    // Pictures. Processed* apply every enabled algorithm, geometry last;
    // Original* none of them.
    WsmBitmapBlock* ProcessedBitmap();
    WsmBitmapBlock* OriginalBitmap();
    cv::Mat ProcessedPicture();
    void PurgeBuffers();

    // Texts handed out, one per entry point, valid until that entry point is
    // called again on this processor.
    std::string informationText;
    std::string stateText;
    std::string stringValueText;

private:
    RenderSettings Settings() const;
    void Changed();

    std::mutex mutex_;
    std::shared_ptr<const DecodedImage> image_;
    std::vector<AlgorithmState> states_;
    Renderer renderer_;
    unsigned long generation_ = 1;
    unsigned long pictureGeneration_ = 0;
    cv::Mat picture_;
};

}  // namespace wessomar
