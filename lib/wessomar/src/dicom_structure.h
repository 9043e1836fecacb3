// A quick walk over a DICOM file's element headers before DCMTK parses it.
// DCMTK reads nested sequences recursively, so a small file nested thousands
// of levels deep overflows the stack and takes the process down; and it
// allocates an element's declared length before finding the file too short.
// The walk refuses such files first. Anything else is left to DCMTK.
#pragma once

#include <string>

namespace wessomar::decode {

// Deepest nesting a file may have, sequences and items counted each (so 32
// sequences deep); real images rarely nest more than a handful.
inline constexpr int kMaxDicomNesting = 64;

// False, with a reason, when the file nests sequences deeper than
// kMaxDicomNesting, declares an element longer than the rest of the file
// (both also inside deflated data), or inflates to an absurd size.
bool DicomStructureIsSafe(const std::string& path, std::string* why);

}  // namespace wessomar::decode
