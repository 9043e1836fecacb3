#pragma once
// What every decode of arbitrary bytes must hold to: a refusal with a reason,
// or a picture the pipeline can use. Shared by the mutation test and the
// libFuzzer target.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/decoded_image.h"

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

// Flips, overwrites, inserts, deletes and truncates, with a bias to the first
// kilobyte where headers and the pixel module live.
inline std::string Mutate(const std::string& seed, std::mt19937& random) {
    std::string bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t span = random() % 3 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 1024);
        const std::size_t at = random() % span;
        switch (random() % 7) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1: {
                static const unsigned char kInteresting[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
                const std::size_t n = std::min<std::size_t>(1 + random() % 4, bytes.size() - at);
                for (std::size_t i = 0; i < n; ++i) {
                    bytes[at + i] = static_cast<char>(kInteresting[random() % sizeof kInteresting]);
                }
                break;
            }
            case 2:
                bytes[at] = static_cast<char>(random());
                break;
            case 3:
                bytes.insert(at, std::string(1 + random() % 16, static_cast<char>(random())));
                break;
            case 4:
                bytes.erase(at, 1 + random() % 16);
                break;
            case 5:
                bytes.resize(at);
                break;
            default: {
                // A 32-bit length-like field set to something huge.
                if (at + 4 <= bytes.size()) {
                    const std::uint32_t huge = 0xFFFFFFF0u - static_cast<std::uint32_t>(random() % 64);
                    std::memcpy(&bytes[at], &huge, 4);
                }
                break;
            }
        }
    }
    return bytes;
}

}  // namespace decodetest
