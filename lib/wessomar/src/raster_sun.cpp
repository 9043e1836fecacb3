// Sun raster files: 1 and 8 bits with or without a colour map, 24 bits
// (B, G, R) and 32 bits (a pad byte, then B, G, R); the standard and the old
// layout. Run-length coded files are refused, as they always were.
#include <algorithm>
#include <array>
#include <cstring>

#include "decode_refusal.h"
#include "raster_bytes.h"
#include "raster_readers.h"

namespace wessomar::decode {

namespace {

enum : std::uint32_t { kOldLayout = 0, kStandardLayout = 1 };
enum : std::uint32_t { kNoMap = 0, kRgbMap = 1 };

}  // namespace

std::uint64_t SunWorkingPerPixel() { return 3; }

bool ReadSunRaster(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    // The first 32-bit word is skipped unchecked; the header words after it are read big-endian,
    // and any read past the end is caught only by the single in.Ok() test below.
    in.Skip(4);
    // Casting through int32 turns values of 2^31 and up negative, so the `<= 0` tests refuse them.
    const std::int64_t width = static_cast<std::int32_t>(in.Be32());
    const std::int64_t height = static_cast<std::int32_t>(in.Be32());
    const std::int64_t bits = static_cast<std::int32_t>(in.Be32());
    in.Skip(4);
    const std::uint32_t layout = in.Be32();
    const std::uint32_t mapType = in.Be32();
    const std::uint32_t mapLength = in.Be32();
    // A map may hold at most three bytes per possible index: 6 bytes at 1 bit, 768 at 8 bits. At
    // 24 or 32 bits the limit is 0, so a map is refused there.
    const std::uint32_t paletteBytes = bits > 0 && bits <= 8 ? 3u << bits : 0;
    if (!in.Ok() || width <= 0 || height <= 0 || !(bits == 1 || bits == 8 || bits == 24 || bits == 32) ||
        !(layout == kOldLayout || layout == kStandardLayout) ||
        !((mapType == kNoMap && mapLength == 0) ||
          (mapType == kRgbMap && mapLength > 0 && mapLength <= paletteBytes && bits <= 8))) {
        return Fail(why, "the Sun raster layout is not covered");
    }
    // The map: all reds, then all greens, then all blues.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};  // B, G, R
    // Deep pictures are always colour; for mapped or grey pictures the palette decides below.
    bool colour = bits > 8;
    if (mapLength > 0) {
        const std::uint8_t* map = in.Take(mapLength);
        if (map == nullptr) {
            return Fail(why, "the Sun raster colour map is truncated");
        }
        // With mapLength 768 there are 256 entries: red at map[i], green at map[i+256], blue at
        // map[i+512]. Bytes left over from a length not divisible by three are ignored, and
        // unfilled entries stay black.
        const std::uint32_t entries = mapLength / 3;
        for (std::uint32_t i = 0; i < entries; ++i) {
            palette[i] = {map[i + 2 * entries], map[i + entries], map[i]};
        }
        colour = std::any_of(palette.begin(), palette.begin() + (1 << bits),
                             [](const auto& c) { return c[0] != c[1] || c[0] != c[2]; });
    } else if (bits <= 8) {
        // No map: evenly spread greys (0 black).
        const int levels = 1 << bits;
        for (int i = 0; i < levels; ++i) {
            // With 1 bit the levels are 0 and 255; with 8 bits level i is simply i.
            const auto grey = static_cast<std::uint8_t>(i * 255 / (levels - 1));
            palette[static_cast<std::size_t>(i)] = {grey, grey, grey};
        }
    }
    if (!DecodeFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), SunWorkingPerPixel(),
                    bytes.size())) {
        return Fail(why, "the Sun raster is larger than 2^28 pixels or needs more memory than a load may take");
    }
    // Rows padded to a whole number of 16-bit words.
    const std::uint64_t pitch =
        ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 7) / 8 + 1) & ~1ull;
    // Every row was checked to be present here, so Take below never returns null.
    if (pitch * static_cast<std::uint64_t>(height) > in.Remaining()) {
        return Fail(why, "the Sun raster is truncated");
    }
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), colour ? CV_8UC3 : CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* src = in.Take(pitch);
        std::uint8_t* row = image.ptr<std::uint8_t>(y);
        // The file's B, G, R order matches the output, so rows copy straight.
        if (bits == 24) {
            std::memcpy(row, src, static_cast<std::size_t>(image.cols) * 3);
            continue;
        }
        for (int x = 0; x < image.cols; ++x) {
            if (bits <= 8) {
                // At 1 bit the most significant bit is the leftmost pixel.
                const int index = bits == 8 ? src[x] : (src[x / 8] >> (7 - x % 8)) & 1;
                const auto& c = palette[static_cast<std::size_t>(index)];
                if (colour) {
                    std::copy(c.begin(), c.end(), row + 3 * x);
                } else {
                    row[x] = c[0];
                }
            } else {
                // At 32 bits the +1 passes over the leading pad byte.
                const std::uint8_t* p = bits == 24 ? src + 3 * x : src + 4 * x + 1;
                std::copy(p, p + 3, row + 3 * x);
            }
        }
    }
    out = image;
    return true;
}

}  // namespace wessomar::decode
