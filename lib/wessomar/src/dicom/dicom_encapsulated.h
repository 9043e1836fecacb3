// Encapsulated pixel data: its fragments, read in one pass, and where each
// frame's fragments lie (the frame table); and the frame geometry that every
// decoder of compressed frames is given. The decoders themselves live in
// files of their own (dicom_rle, dicom_jpeg2000, dicom_jpegls, dicom_jpeg).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DcmPixelSequence;

namespace wessomar::decode {

struct Fragment {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The fragments of an encapsulated pixel sequence, read in one pass over it
// (DCMTK's item lookup by index walks its list from the head each time), and
// where each frame's fragments lie: every fragment for a single frame; else by
// the basic offset table when its offsets strictly increase, each at the start
// of a fragment (else it is not used at all), else one fragment per frame,
// else (JPEG 2000) by the fragments that open with a codestream marker.
struct EncapsulatedFrames {
    std::vector<Fragment> fragments;
    // Per frame, [first, end) into `fragments`; first == end where the frame
    // cannot be found.
    std::vector<std::pair<std::size_t, std::size_t>> frames;
};

// False with a reason when an item cannot be read, there is no fragment, or
// there are more frames than fragments (each frame starts one of its own).
[[nodiscard]] bool ReadEncapsulated(DcmPixelSequence& sequence, std::uint32_t frames, bool jpeg2000,
                                    EncapsulatedFrames& out, std::string* why);

// The fragments holding frame `frame`; false with a reason when it cannot be found.
[[nodiscard]] bool FrameFragments(const EncapsulatedFrames& encapsulated, std::uint32_t frame,
                                  std::vector<Fragment>& out, std::string* why);

// The bytes of a frame in one piece: the fragment itself when there is one,
// else a joined copy kept in `joined`.
Fragment Joined(const std::vector<Fragment>& fragments, std::vector<std::uint8_t>& joined);

// A 32-bit little-endian value (offset tables and RLE headers).
inline std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Geometry of one frame as the dataset declares it.
struct FrameShape {
    int rows = 0;
    int columns = 0;
    int samples = 1;         // 1 or 3
    int bytesPerSample = 1;  // 1 or 2
};

}  // namespace wessomar::decode
