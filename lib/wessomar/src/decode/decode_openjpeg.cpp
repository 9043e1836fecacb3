/*
 * Adapts OpenJPEG to a buffer in memory and checks a codestream's declared size before OpenJPEG
 * sees it. The read, skip and seek callbacks move one position through the OpenJpegMemory that
 * MakeOpenJpegStream attaches as user data. The decoder is silenced and given threads when
 * possible, and ReadOpenJpegHeader hands back an owned image. CheckJpeg2000Size reads the SIZ
 * segment straight from the bytes, walking a JP2 file's boxes to reach it, and Jpeg2000TileBytes
 * turns the tile and component counts it returns into bytes for the load budget.
 */
#include "decode/decode_openjpeg.h"

#include <algorithm>
#include <cstring>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"

namespace wessomar::decode {

namespace {

// Answers (OPJ_SIZE_T)-1, OpenJPEG's end-of-stream value, once the position reaches the end;
// otherwise copies what is left, up to `bytes` (size 100, position 90, 64 asked: 10 copied).
OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    if (s->position >= s->size) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

// A backward skip past the start is refused with -1; a forward one stops at the end and answers
// the distance actually moved, so a skip beyond the data reports the short count.
OPJ_OFF_T SkipStream(OPJ_OFF_T bytes, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    if (bytes < 0) {
        const auto back = static_cast<std::size_t>(-bytes);
        if (back > s->position) {
            return -1;
        }
        s->position -= back;
        return bytes;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes), s->size - s->position);
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

// The end itself is a valid target (position == size), after which the next read reports end of
// stream.
OPJ_BOOL SeekStream(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    if (to < 0 || static_cast<std::uint64_t>(to) > s->size) {
        return OPJ_FALSE;
    }
    s->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// Drops every message; failures reach the caller only through return values and the reasons given
// to Fail.
void Quiet(const char*, void*) {}

// Big-endian reads; the caller must have checked that the bytes lie within the buffer.
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

}  // namespace

OpenJpegCodec MakeOpenJpegDecoder(bool jp2, int threads, std::string* why) {
    OpenJpegCodec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) {
        Fail(why, "the JPEG 2000 decoder cannot be made");
        return nullptr;
    }
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) {
        Fail(why, "the JPEG 2000 decoder cannot be set up");
        return nullptr;
    }
    // Threads the system refuses to start leave the decoder on the calling
    // thread alone (OpenJPEG then keeps a pool without threads). When even
    // that pool could not be made, the codec has none at all: a fresh one
    // keeps its own single-thread default.
    if (threads > 1 && opj_has_thread_support() && !opj_codec_set_threads(codec.get(), threads)) {
        // Retrying with one thread ends the recursion, because threads == 1 skips the thread
        // request.
        return MakeOpenJpegDecoder(jp2, 1, why);
    }
    return codec;
}

OpenJpegStream MakeOpenJpegStream(OpenJpegMemory& memory) {
    // 64 KiB chunks; OPJ_TRUE makes it an input stream.
    OpenJpegStream stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream) {
        return nullptr;
    }
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // Tells OpenJPEG the total length, which it needs for seeking and for knowing where the data
    // ends.
    opj_stream_set_user_data_length(stream.get(), memory.size);
    opj_stream_set_read_function(stream.get(), ReadStream);
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);
    return stream;
}

OpenJpegImage ReadOpenJpegHeader(opj_stream_t* stream, opj_codec_t* codec) {
    opj_image_t* raw = nullptr;
    // OpenJPEG may have set `raw` even when the read fails, so it is destroyed here rather than
    // leaked.
    if (!opj_read_header(stream, codec, &raw) || raw == nullptr) {
        if (raw != nullptr) {
            opj_image_destroy(raw);
        }
        return nullptr;
    }
    return OpenJpegImage(raw);
}

// Each box starts with a 4-byte length and a 4-byte type; length 1 means a 64-bit length follows
// in the next 8 bytes, and 0 means the box runs to the end.
const std::uint8_t* FindJp2Codestream(const std::uint8_t* data, std::size_t size, std::size_t& length) {
    length = 0;
    std::size_t at = 0;
    while (size - at >= 8) {
        std::uint64_t box = Be32(data + at);
        std::size_t header = 8;
        if (box == 1) {
            if (size - at < 16) {
                return nullptr;
            }
            box = (std::uint64_t{Be32(data + at + 8)} << 32) | Be32(data + at + 12);
            header = 16;
        } else if (box == 0) {
            box = size - at;  // the last box, to the end of the file
        }
        // A box shorter than its own header is damaged; refusing it also keeps `at` moving forward
        // by at least 8, so the walk ends.
        if (box < header) {
            return nullptr;
        }
        // The codestream box is matched before its length is checked against the bytes left, so a
        // truncated file still yields the codestream as far as it goes.
        if (std::memcmp(data + at + 4, "jp2c", 4) == 0) {
            length = size - at - header;
            return data + at + header;
        }
        if (box > size - at) {
            return nullptr;
        }
        at += static_cast<std::size_t>(box);
    }
    return nullptr;
}

namespace {

// The fields of a codestream's SIZ segment that bound a decode.
struct SizeSegment {
    std::uint32_t length = 0;  // Lsiz
    std::uint64_t xs = 0;      // the reference grid's size
    std::uint64_t ys = 0;
    std::uint64_t xo = 0;  // the image area's origin on it
    std::uint64_t yo = 0;
    std::uint64_t tileWidth = 0;
    std::uint64_t tileHeight = 0;
    std::uint64_t tileX = 0;  // the tile grid's origin
    std::uint64_t tileY = 0;
    std::uint64_t components = 0;
};

// The SIZ segment right after SOC, in a bare codestream or in a JP2 file's
// first codestream box.
bool ReadSizeSegment(const std::uint8_t* data, std::size_t size, SizeSegment& s, std::string* why) {
    const std::uint8_t* p = data;
    std::size_t n = size;
    // Data beginning with the 12-byte JP2 signature box is a JP2 file; anything else must be a
    // bare codestream.
    if (size >= 8 && std::memcmp(data, "\0\0\0\x0CjP  ", 8) == 0) {
        p = FindJp2Codestream(data, size, n);
        if (p == nullptr) {
            return Fail(why, "the JP2 file has no codestream box");
        }
    }
    // SOC, then SIZ: Lsiz(2) Rsiz(2) Xsiz(4) Ysiz(4) XOsiz(4) YOsiz(4) XTsiz(4)
    // YTsiz(4) XTOsiz(4) YTOsiz(4) Csiz(2), then 3 bytes a component.
    if (n < 42 || p[0] != 0xFF || p[1] != 0x4F || p[2] != 0xFF || p[3] != 0x51) {
        return Fail(why, "the JPEG 2000 codestream does not start with its size segment");
    }
    // Each offset is 4 past the SIZ field's place in the segment (SOC and the SIZ marker take
    // those 4); the per-component bytes are not read, so 42 bytes are enough.
    s.length = Be16(p + 4);
    s.xs = Be32(p + 8);
    s.ys = Be32(p + 12);
    s.xo = Be32(p + 16);
    s.yo = Be32(p + 20);
    s.tileWidth = Be32(p + 24);
    s.tileHeight = Be32(p + 28);
    s.tileX = Be32(p + 32);
    s.tileY = Be32(p + 36);
    s.components = Be16(p + 40);
    return true;
}

}  // namespace

bool CheckJpeg2000Size(const std::uint8_t* data, std::size_t size, Jpeg2000Size& out, std::string* why) {
    out = Jpeg2000Size{};
    SizeSegment s;
    if (!ReadSizeSegment(data, size, s, why)) {
        return false;
    }
    // Lsiz counts 38 fixed bytes plus 3 per component, e.g. 47 for 3 components; any other value
    // means the segment does not hold what it claims.
    if (s.length != 38 + 3 * s.components) {
        return Fail(why, "the JPEG 2000 size segment is damaged");
    }
    // Also guarantees that the width and height computed below are at least 1.
    if (s.xo >= s.xs || s.yo >= s.ys) {
        return Fail(why, "the JPEG 2000 image declares no pixels");
    }
    if (s.components < 1 || s.components > kMaxJpeg2000Components) {
        return Fail(why, "JPEG 2000 images of other than 1 to 4 components are not covered");
    }
    // The grid's origin lies at or before the image's, and its first tile
    // reaches into the image.
    if (s.tileWidth == 0 || s.tileHeight == 0 || s.tileX > s.xo || s.tileY > s.yo || s.tileX + s.tileWidth <= s.xo ||
        s.tileY + s.tileHeight <= s.yo) {
        return Fail(why, "the JPEG 2000 tile grid is damaged");
    }
    // Ceiling division over the grid from the tile origin to the far edge: xs 1000, tileX 0, tile
    // width 256 gives 4 across. Coordinates are at most 32 bits, so these sums and products fit in
    // 64 bits.
    const std::uint64_t across = (s.xs - s.tileX + s.tileWidth - 1) / s.tileWidth;
    const std::uint64_t down = (s.ys - s.tileY + s.tileHeight - 1) / s.tileHeight;
    const std::uint64_t tiles = across * down;
    if (tiles > 1 && s.tileWidth * s.tileHeight < kMinJpeg2000TilePixels) {
        return Fail(why, "JPEG 2000 tiles this small are not covered");
    }
    if (tiles > kMaxJpeg2000Tiles) {
        return Fail(why, "the JPEG 2000 image has more tiles than a codestream may");
    }
    out.width = s.xs - s.xo;
    out.height = s.ys - s.yo;
    out.components = s.components;
    out.tiles = tiles;
    return true;
}

// With 4 tiles of 3 components: 4 * (10240 + 3 * 2048) = 65536 bytes; saturates instead of
// wrapping.
std::uint64_t Jpeg2000TileBytes(const Jpeg2000Size& s) {
    return SaturatingProduct(s.tiles, kJpeg2000BytesPerTile + kJpeg2000BytesPerTileComponent * s.components);
}

}  // namespace wessomar::decode
