// Encapsulated pixel data that the decoder reads itself rather than through a
// DCMTK codec: RLE (DCMTK's frame decoder trusts the RLE header's offsets) and
// JPEG 2000 (which DCMTK lacks; decoded with OpenJPEG).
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
// the basic offset table, else one fragment per frame, else (JPEG 2000) by the
// fragments that open with a codestream marker.
struct EncapsulatedFrames {
    std::vector<Fragment> fragments;
    // Per frame, [first, end) into `fragments`; first == end where the frame
    // cannot be found.
    std::vector<std::pair<std::size_t, std::size_t>> frames;
};

// False with a reason when an item cannot be read, there is no fragment, or
// there are more frames than fragments (each frame starts one of its own).
bool ReadEncapsulated(DcmPixelSequence& sequence, std::uint32_t frames, bool jpeg2000, EncapsulatedFrames& out,
                      std::string* why);

// The fragments holding frame `frame`; false with a reason when it cannot be found.
bool FrameFragments(const EncapsulatedFrames& encapsulated, std::uint32_t frame, std::vector<Fragment>& out,
                    std::string* why);

// The bytes of a frame in one piece: the fragment itself when there is one,
// else a joined copy kept in `joined`.
Fragment Joined(const std::vector<Fragment>& fragments, std::vector<std::uint8_t>& joined);

// False when a JPEG frame's marker sequence would stall DCMTK's JPEG
// decoder: its scan for the sample precision does not move past a TEM marker
// (FF01) met before the frame header, and never returns.
bool JpegFrameIsScannable(const Fragment& frame);

// Geometry of one frame as the dataset declares it.
struct FrameShape {
    int rows = 0;
    int columns = 0;
    int samples = 1;         // 1 or 3
    int bytesPerSample = 1;  // 1 or 2
};

// Decodes one RLE frame into `out`: samples interleaved per pixel, 16-bit
// samples in native byte order. Every segment must be well-formed and hold a
// full plane.
bool DecodeRleFrame(const std::vector<Fragment>& fragments, const FrameShape& shape, std::vector<std::uint8_t>& out,
                    std::string* why);

// Decodes one JPEG 2000 frame (raw codestream or JP2 file) into `out`, laid out
// as DecodeRleFrame does; component values are kept as their low bits (two's
// complement when signed). The codestream's size and component count must
// match the dataset's. OpenJPEG decodes the code-blocks on `threads` threads.
bool DecodeJpeg2000Frame(const std::vector<Fragment>& fragments, const FrameShape& shape, int threads,
                         std::vector<std::uint8_t>& out, std::string* why);

}  // namespace wessomar::decode
