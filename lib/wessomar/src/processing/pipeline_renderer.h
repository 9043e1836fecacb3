// Renders one decoded frame with a set of render settings, keeping what is
// worth keeping between renders: the automatic-levels curve of the frame and
// the result of the filter step, so that a change of a later step (the
// brightness slider, say) costs one pass over the pixels.
#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "decode/decoded_image.h"
#include "processing/pipeline.h"

namespace wessomar {

class Renderer {
public:
    // A new frame to render; drops everything kept.
    void Reset(std::shared_ptr<const DecodedImage> image);
    // Drops what is kept (it is made again on demand).
    void Purge();

    // The processed picture as a bitmap block (8-bit grey for a monochrome
    // frame without colour map, else 24-bit); null when there is no frame.
    WsmBitmapBlock* Bitmap(const RenderSettings& settings);
    // The processed picture, geometry included (8UC1 or 8UC3 B, G, R); empty
    // when there is no frame.
    cv::Mat Picture(const RenderSettings& settings);

private:
    // The frame after steps 1 and 2: a source picture and a lookup table from
    // its values to 8-bit levels (null: the values are the levels already).
    struct Prepared {
        const cv::Mat* source = nullptr;
        const std::vector<std::uint8_t>* lut = nullptr;
    };
    struct Pointwise;

    Prepared Prepare(const RenderSettings& settings);
    const Lut8& AutoLevels();
    Pointwise MakePointwise(const Prepared& prepared, const RenderSettings& settings, bool withColourMap) const;
    // With neighbourhood adjustments: the picture after them (and after the
    // colour map), geometry not yet applied.
    cv::Mat UnplacedSpatialPicture(const RenderSettings& settings);

    std::shared_ptr<const DecodedImage> image_;
    bool autoLevelsKnown_ = false;
    Lut8 autoLevels_{};
    std::vector<std::uint8_t> autoLevelsLut_;         // the levels curve as a table over the frame's values
    std::vector<std::uint8_t> displayAutoLevelsLut_;  // monochrome: display table then levels curve
    bool preparedKnown_ = false;
    bool preparedAutoLevels_ = false;
    std::vector<int> preparedFilters_;
    cv::Mat prepared_;
};

}  // namespace wessomar
