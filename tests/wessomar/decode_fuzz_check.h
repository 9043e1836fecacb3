#pragma once
// What every decode of arbitrary bytes must hold to: a refusal with a reason,
// or a picture the pipeline can use. Shared by the mutation test and the
// libFuzzer target.

#include <string>
#include <vector>

#include "decoded_image.h"

namespace decodetest {

// Empty when the result is sound, else what is wrong with it.
inline std::string CheckDecoded(const wessomar::DecodedImage* image, const std::string& why, int frame) {
    if (image == nullptr) {
        return why.empty() ? "refused without a reason" : "";
    }
    if (image->frames.empty()) {
        return "no frame";
    }
    if (image->frameCount < 1) {
        return "frame count below 1";
    }
    if (frame >= 0 && (image->frames.size() != 1 || image->firstFrame != frame)) {
        return "not the frame asked for";
    }
    if (frame < 0 && static_cast<int>(image->frames.size()) != image->frameCount) {
        return "not every frame";
    }
    const auto found = image->integers.find(7);
    if (found == image->integers.end() || found->second != image->frameCount) {
        return "value 7 is not the frame count";
    }
    if (image->informationXml.empty()) {
        return "no image information";
    }
    for (const auto& f : image->frames) {
        if (f.empty() || f.dims != 2 || f.rows < 1 || f.cols < 1 ||
            static_cast<unsigned long long>(f.rows) * static_cast<unsigned long long>(f.cols) > (1ull << 28)) {
            return "a frame of impossible size";
        }
        if (f.size() != image->frames.front().size()) {
            return "frames of different sizes";
        }
        if (image->monochrome) {
            if (f.type() != CV_8UC1 && f.type() != CV_16UC1) {
                return "a monochrome frame of the wrong type";
            }
            if (image->displayLut.size() != (f.type() == CV_8UC1 ? 256u : 65536u)) {
                return "a lookup table of the wrong size";
            }
        } else if (f.type() != CV_8UC3 || !image->displayLut.empty()) {
            return "a colour frame of the wrong type";
        }
    }
    return "";
}

}  // namespace decodetest
