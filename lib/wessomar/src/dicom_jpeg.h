// JPEG frames (baseline, extended and lossless), which DCMTK's own codecs
// decode; what is checked here keeps a frame from stalling them.
#pragma once

#include "dicom_encapsulated.h"

namespace wessomar::decode {

// False when a JPEG frame's marker sequence would stall DCMTK's JPEG
// decoder: its scan for the sample precision does not move past a TEM marker
// (FF01) met before the frame header, and never returns.
bool JpegFrameIsScannable(const Fragment& frame);

}  // namespace wessomar::decode
