// Entry to the decoders, above both of them: the file's content picks the
// DICOM or the image-file decoder.
#pragma once

#include <memory>
#include <string>

#include "decode/decoded_image.h"

namespace wessomar {

// Decodes one frame (frame >= 0) or every frame (frame == -1) of a DICOM or
// ordinary image file, sniffing the content. Answers null, with a reason in
// *why when given, for anything it refuses; never throws.
std::unique_ptr<DecodedImage> DecodeFile(const std::string& utf8Path, int frame, std::string* why);

}  // namespace wessomar
