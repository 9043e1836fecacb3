// DICOM files through DCMTK: the entry point of the DICOM decoder. A file is
// opened as a session (dicom_session.h) that the frame handles of one load
// share; the pixel module, the frame table, each codec, the colour rules and
// the image information live in dicom_* files of their own.
#pragma once

#include <memory>
#include <string>

#include "decode/decoded_image.h"

namespace wessomar::decode {

// Registers DCMTK's decoders and silences DCMTK, once per process.
void PrepareDicomToolkit();

// Decodes one frame (frame >= 0) or every frame (-1) of a DICOM file, with or
// without a preamble. `kindCode` is the image-kind code of the file's extension
// (empty for none). Null with a reason for anything refused.
std::unique_ptr<DecodedImage> DecodeDicom(const std::string& path, int frame, const std::string& kindCode,
                                          std::string* why);

}  // namespace wessomar::decode
