// JPEG frames (baseline, extended and lossless), which DCMTK's own codecs
// decode; what is checked here keeps a frame from stalling them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/ofstd/ofstring.h>

#include "dicom_encapsulated.h"

class DcmItem;

namespace wessomar::decode {

// False when a JPEG frame's marker sequence would stall DCMTK's JPEG
// decoder: its scan for the sample precision does not move past a TEM marker
// (FF01) met before the frame header, and never returns.
bool JpegFrameIsScannable(const Fragment& frame);

// Decodes one frame of a DCMTK-coded syntax from its fragments into `scratch`
// (sized for the frame), with `dataset` the elements its codec reads; joined into
// the only fragment of a sequence of its own: DCMTK's codecs look fragments
// up by index from the head of the list, so a frame of many fragments (or a
// late frame of many) would cost time in the square of their number. `model`
// is the colour model of the decoded samples, as the codec says it.
bool DecodeCodecFrame(E_TransferSyntax xfer, const std::vector<Fragment>& fragments, DcmItem& dataset,
                      std::vector<std::uint8_t>& scratch, OFString& model, std::string* why);

}  // namespace wessomar::decode
