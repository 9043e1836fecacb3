// The image information of a DICOM file: what its attributes say beyond its
// pixels, as the library's values and the image-information XML.
#pragma once

#include <string>

#include "decode/decoded_image.h"

class DcmDataset;

namespace wessomar::decode {

// The pixel module as the decoder read it.
struct PixelDescription {
    int rows = 0, columns = 0, bitsAllocated = 0, bitsStored = 0, samplesPerPixel = 0;
    std::string photometric;     // as the file says it, trimmed
    std::string transferSyntax;  // UID of the file's own transfer syntax
};

// What the file's attributes say beyond its pixels: the values 0, 1, 9, 10,
// 30, 31 and 38 and the image-information XML. Filled into `image`, whose
// frame count and first frame must already be set.
void DescribeDicom(DcmDataset& dataset, const PixelDescription& pixels, const std::string& kindCode,
                   DecodedImage& image);

}  // namespace wessomar::decode
