// The image pixel module of a DICOM dataset as the decoder reads it: the
// frames' geometry and sample layout, checked against what the decoder
// covers; the rules that make a monochrome frame's stored values and greys;
// and the palette colour lookup tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode_common.h"

class DcmDataset;

namespace wessomar::decode {

// Everything the pixel module says about the frames.
struct PixelModule {
    int rows = 0;
    int columns = 0;
    int samples = 1;
    int bitsAllocated = 0;
    int bitsStored = 0;
    int highBit = 0;
    bool isSigned = false;
    int planar = 0;
    std::uint32_t frames = 1;
    std::string photometric;
};

// False with a reason for a pixel module the decoder does not cover (missing
// or zero rows or columns, a frame of more than kMaxFramePixels, samples
// other than 1 or 3, bits allocated other than 8 or 16, an unknown
// photometric interpretation, ...). Absent attributes take their defaults.
[[nodiscard]] bool ReadPixelModule(DcmDataset& ds, PixelModule& m, std::string* why);

// The rules of a monochrome frame: the pixel module's bits and sign, its
// samples `shift` bits up, and the rescale, window and inversion the dataset
// gives (a zero slope and a window narrower than 1 are ignored).
void ReadMonochromeRules(DcmDataset& ds, const PixelModule& m, int shift, MonochromeRules& rules);

// A palette colour lookup table as 8-bit entries.
struct Palette {
    int entries = 0;
    int firstMapped = 0;
    std::vector<std::uint8_t> red, green, blue;
};

// The three palette lookup tables; false with a reason when one is missing or
// unreadable or they disagree in size or first mapped value.
[[nodiscard]] bool ReadPalette(DcmDataset& ds, Palette& p, std::string* why);

}  // namespace wessomar::decode
