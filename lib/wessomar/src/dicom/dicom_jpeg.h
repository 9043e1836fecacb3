// JPEG frames (baseline, extended and lossless), which DCMTK's own codecs
// decode; checked here first so that no frame stalls them or keeps them busy
// beyond a load's bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "dicom/dicom_encapsulated.h"

class DcmItem;

namespace wessomar::decode {

// False when a JPEG frame's marker sequence would stall DCMTK's JPEG
// decoder: its scan for the sample precision does not move past a TEM marker
// (FF01) met before the frame header, and never returns. The frame's
// fragments are read where they lie: no copy of the frame is made.
bool JpegFrameIsScannable(const std::vector<Fragment>& fragments);

// Decodes one frame of a syntax of DCMTK's JPEG codecs into `scratch` (sized
// here for the frame), with `dataset` the elements the codec reads beside the
// pixel data; `model` becomes the colour model of the decoded samples when
// the codec names one. A frame with more scans than a load may decode is
// refused first.
[[nodiscard]] bool DecodeJpegFrame(E_TransferSyntax xfer, const std::vector<Fragment>& fragments,
                                   const FrameShape& shape, DcmItem& dataset, std::vector<std::uint8_t>& scratch,
                                   std::string& model, std::string* why);

}  // namespace wessomar::decode
