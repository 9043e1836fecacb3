// A quick walk over a DICOM file's element headers before DCMTK parses it.
// DCMTK reads nested sequences recursively, so a small file nested thousands
// of levels deep overflows the stack and takes the process down; and it
// allocates an element's declared length before finding the file too short.
// The walk refuses such files first. Anything else is left to DCMTK.
#pragma once

#include <cstdint>
#include <string>

namespace wessomar::decode {

// Deepest nesting a file may have, sequences and items counted each (so 32
// sequences deep); real images rarely nest more than a handful.
inline constexpr int kMaxDicomNesting = 64;

// What the walk learns on its way: the pixel module as the top level of the
// dataset declares it (0 where absent), the bytes of the pixel data, and the
// bytes a deflated dataset inflates to (DCMTK holds all of them). Lets a
// decoder weigh a load against its budget before DCMTK reads anything large.
struct DicomLayout {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t samples = 0;
    std::uint64_t bitsAllocated = 0;
    std::uint64_t frames = 0;  // Number of Frames, 0 when absent or unreadable
    std::uint64_t pixelDataBytes = 0;
    std::uint64_t inflatedBytes = 0;
    bool deflated = false;
    // The meta header names an explicit-VR syntax but the dataset's first
    // element carries no valid VR: a writer's known fault, read as implicit VR.
    bool implicitDespiteMeta = false;
    // Where the dataset starts, after the meta header (0 without one).
    std::uint64_t datasetOffset = 0;
};

// False, with a reason, when the file nests sequences deeper than
// kMaxDicomNesting, declares an element longer than the rest of the file
// (both also inside deflated data, walked as it inflates), or inflates beyond
// the load budget. Unknown VRs are read with DCMTK's rules (letters: a 4-byte
// length, anything else: 2 bytes), so the walk keeps its place where DCMTK does.
[[nodiscard]] bool DicomStructureIsSafe(const std::string& path, std::string* why, DicomLayout* layout = nullptr);

// True for the two bytes of a standard VR.
bool IsStandardVr(const char vr[2]);

}  // namespace wessomar::decode
