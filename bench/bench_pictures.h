// What the load benchmarks write their files from: a radiograph-like
// picture and the pixel module of a 12-bit monochrome image.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <opencv2/core.hpp>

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

inline void PixelModule(DcmDataset& ds, int width, int height, int frames, int bits) {
    char uid[100];
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds.putAndInsertString(DCM_Modality, "PX");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    ds.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    ds.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits));
    ds.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits == 8 ? 8 : 12));
    ds.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits == 8 ? 7 : 11));
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
}

}  // namespace benchfiles
