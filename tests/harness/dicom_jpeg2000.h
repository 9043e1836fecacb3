#pragma once
// The JPEG 2000 half of the DICOM fixture writer: OpenJPEG codes one frame
// into a reversible codestream (DCMTK has no JPEG 2000 encoder).

#include <cstdint>
#include <vector>

#include "harness/dicom_fixture.h"

namespace testsupport {

// One frame of native bytes (laid out as the description says) to a
// reversible J2K codestream, padded to an even length; `colourTransform`
// applies the reversible colour transform. False when OpenJPEG fails.
bool EncodeJpeg2000Frame(const DicomFixture& fixture, const std::uint8_t* frame, bool colourTransform,
                         std::vector<std::uint8_t>& out);

}  // namespace testsupport
