// DICOM files through DCMTK: the pixel module, every covered transfer syntax,
// the monochrome and colour rules, the values and the image information.
#pragma once

#include <memory>
#include <string>

#include "decoded_image.h"

class DcmDataset;

namespace wessomar::decode {

// Registers DCMTK's decoders and silences DCMTK, once per process.
void PrepareDicomToolkit();

// Decodes one frame (frame >= 0) or every frame (-1) of a DICOM file, with or
// without a preamble. `kindCode` is the image-kind code of the file's extension
// (empty for none). Null with a reason for anything refused.
std::unique_ptr<DecodedImage> DecodeDicom(const std::string& path, int frame, const std::string& kindCode,
                                          std::string* why);

// What the file's attributes say beyond its pixels: the values 0, 1, 9, 10,
// 30, 31 and 38 and the image-information XML. Filled into `image`, whose
// frame count and first frame must already be set.
struct PixelDescription {
    int rows = 0, columns = 0, bitsAllocated = 0, bitsStored = 0, samplesPerPixel = 0;
    std::string photometric;     // as the file says it, trimmed
    std::string transferSyntax;  // UID of the file's own transfer syntax
};
void DescribeDicom(DcmDataset& dataset, const PixelDescription& pixels, const std::string& kindCode,
                   DecodedImage& image);

}  // namespace wessomar::decode
