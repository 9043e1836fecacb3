// OpenJPEG over bytes in memory, shared by the JPEG 2000 frames of DICOM
// files and JPEG 2000 image files: a quiet decoder, a stream that reads a
// buffer, and the header read, each owned by a smart pointer; and the check of
// a codestream's SIZ marker segment that must pass before OpenJPEG reads a
// header (its header read takes memory for every tile and component the
// segment declares, however few bytes follow).
#pragma once

#include <openjpeg.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wessomar::decode {

struct OpenJpegCodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct OpenJpegStreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct OpenJpegImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

using OpenJpegCodec = std::unique_ptr<opj_codec_t, OpenJpegCodecDeleter>;
using OpenJpegStream = std::unique_ptr<opj_stream_t, OpenJpegStreamDeleter>;
using OpenJpegImage = std::unique_ptr<opj_image_t, OpenJpegImageDeleter>;

// Bytes that a stream reads; they and this record must outlive the stream.
struct OpenJpegMemory {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// A decoder of a raw codestream or (`jp2`) a JP2 file that prints nothing and
// decodes its code-blocks on `threads` threads (1: the calling thread only);
// null with a reason.
OpenJpegCodec MakeOpenJpegDecoder(bool jp2, int threads, std::string* why);

// A stream that reads `memory`; null when it cannot be made.
OpenJpegStream MakeOpenJpegStream(OpenJpegMemory& memory);

// The image as the codestream's header declares it; null when it cannot be read.
OpenJpegImage ReadOpenJpegHeader(opj_stream_t* stream, opj_codec_t* codec);

// What a codestream's SIZ marker segment declares.
struct Jpeg2000Size {
    std::uint64_t width = 0;   // of the image area: Xsiz - XOsiz
    std::uint64_t height = 0;  // Ysiz - YOsiz
    std::uint64_t components = 0;
    std::uint64_t tiles = 0;  // of the tile grid over the image area
};

// The most components a JPEG 2000 picture we decode has (grey, grey and
// alpha, colour, colour and alpha).
inline constexpr std::uint64_t kMaxJpeg2000Components = 4;

// The smallest tile (in pixels) of a grid of more than one tile that a real
// picture has; grids of smaller tiles cost OpenJPEG kilobytes a tile for a
// handful of pixels.
inline constexpr std::uint64_t kMinJpeg2000TilePixels = 32 * 32;

// The most tiles a codestream may have: a tile's index is 16 bits, the last
// value reserved.
inline constexpr std::uint64_t kMaxJpeg2000Tiles = 65535;

// What OpenJPEG holds a tile (its coding parameters, with its header read,
// and what its decode leaves), and a tile and component, measured with
// OpenJPEG 2.5 and rounded up.
inline constexpr std::uint64_t kJpeg2000BytesPerTile = 10 * 1024;
inline constexpr std::uint64_t kJpeg2000BytesPerTileComponent = 2 * 1024;

// The codestream of a JP2 file's first jp2c box, to the end of `size`; null
// when the boxes before it are damaged or it does not begin within `size`.
const std::uint8_t* FindJp2Codestream(const std::uint8_t* data, std::size_t size, std::size_t& length);

// Reads the SIZ segment of a codestream (`data` starts with SOC) or, for a JP2
// file (`data` starts with the signature box), of the codestream in its first
// jp2c box. False with a reason when there is none or it is damaged, or when
// it declares what no picture we decode has: no pixels, other than 1 to 4
// components, a tile grid that does not cover the image area, or more than
// one tile of fewer than kMinJpeg2000TilePixels. Reads only `size` bytes;
// nothing is allocated.
bool CheckJpeg2000Size(const std::uint8_t* data, std::size_t size, Jpeg2000Size& out, std::string* why);

// Bytes OpenJPEG holds for the tile grid of `s` beyond the samples: its
// coding parameters per tile and component, read with the header, and the
// structures each tile's decode leaves behind.
std::uint64_t Jpeg2000TileBytes(const Jpeg2000Size& s);

}  // namespace wessomar::decode
