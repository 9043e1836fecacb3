// What the load benchmarks write their files from: a radiograph-like
// picture and the description of a 12-bit monochrome image.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <opencv2/core.hpp>

#include "harness/dicom_fixture.h"

namespace benchfiles {

// A radiograph-like 12-bit picture in `bits`-bit samples (little-endian words
// for 16): smooth shapes plus noise.
inline std::vector<std::uint8_t> Picture(int width, int height, int frames, int bits) {
    std::vector<std::uint8_t> bytes;
    cv::RNG rng(11);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double v = 1800 + 1200 * std::sin((x + 40 * f) / 300.0) * std::cos(y / 200.0) + rng.gaussian(60);
                const int value = std::clamp(static_cast<int>(v), 0, 4095);
                if (bits == 8) {
                    bytes.push_back(static_cast<std::uint8_t>(value >> 4));
                } else {
                    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
                    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
                }
            }
        }
    }
    return bytes;
}

// The description, for the tests' DICOM writer, of a `bits`-bit monochrome
// image (12 bits stored in 16, or 8 in 8) of `frames` frames, without its
// pixels.
inline testsupport::DicomFixture Description(int width, int height, int frames, int bits) {
    testsupport::DicomFixture description;
    description.sopClass = UID_SecondaryCaptureImageStorage;
    description.sopInstance.clear();  // generated
    description.modality = "PX";
    description.rows = height;
    description.columns = width;
    description.frames = frames;
    description.bitsAllocated = bits;
    description.bitsStored = bits == 8 ? 8 : 12;
    // Written for one frame too, as the files these benchmarks measure have it.
    description.texts = {{DCM_NumberOfFrames, std::to_string(frames)}};
    return description;
}

}  // namespace benchfiles
