// Sun raster files: 1 and 8 bits with or without a colour map, 24 bits
// (B, G, R) and 32 bits (a pad byte, then B, G, R); the standard and the old
// layout. Run-length coded files are refused, as they always were.
#include <algorithm>
#include <array>
#include <cstring>

#include "decode/decode_refusal.h"
#include "readers/raster_bytes.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

enum : std::uint32_t { kOldLayout = 0, kStandardLayout = 1 };
enum : std::uint32_t { kNoMap = 0, kRgbMap = 1 };

// B, G, R an entry.
using SunPalette = std::array<std::array<std::uint8_t, 3>, 256>;

// What a Sun raster's header says, once checked.
struct SunLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bits = 0;
    std::uint32_t mapLength = 0;  // bytes of the colour map
    bool colour = false;          // of the picture, once the map is read
    std::uint64_t pitch = 0;      // of a stored row, once the size is checked
};

bool ReadSunHeader(ByteCursor& in, SunLayout& l, std::string* why) {
    in.Skip(4);
    l.width = static_cast<std::int32_t>(in.Be32());
    l.height = static_cast<std::int32_t>(in.Be32());
    l.bits = static_cast<std::int32_t>(in.Be32());
    in.Skip(4);
    const std::uint32_t layout = in.Be32();
    const std::uint32_t mapType = in.Be32();
    l.mapLength = in.Be32();
    const std::int64_t bits = l.bits;
    const std::uint32_t mapLength = l.mapLength;
    const std::uint32_t paletteBytes = bits > 0 && bits <= 8 ? 3u << bits : 0;
    if (!in.Ok() || l.width <= 0 || l.height <= 0 || !(bits == 1 || bits == 8 || bits == 24 || bits == 32) ||
        !(layout == kOldLayout || layout == kStandardLayout) ||
        !((mapType == kNoMap && mapLength == 0) ||
          (mapType == kRgbMap && mapLength > 0 && mapLength <= paletteBytes && bits <= 8))) {
        return Fail(why, "the Sun raster layout is not covered");
    }
    l.colour = bits > 8;
    return true;
}

// The map: all reds, then all greens, then all blues; without one, pictures
// of up to 8 bits take evenly spread greys (0 black).
bool ReadSunPalette(ByteCursor& in, SunLayout& l, SunPalette& palette, std::string* why) {
    if (l.mapLength > 0) {
        const std::uint8_t* map = in.Take(l.mapLength);
        if (map == nullptr) {
            return Fail(why, "the Sun raster colour map is truncated");
        }
        const std::uint32_t entries = l.mapLength / 3;
        for (std::uint32_t i = 0; i < entries; ++i) {
            palette[i] = {map[i + 2 * entries], map[i + entries], map[i]};
        }
        l.colour = std::any_of(palette.begin(), palette.begin() + (1 << l.bits),
                               [](const auto& c) { return c[0] != c[1] || c[0] != c[2]; });
    } else if (l.bits <= 8) {
        const int levels = 1 << l.bits;
        for (int i = 0; i < levels; ++i) {
            const auto grey = static_cast<std::uint8_t>(i * 255 / (levels - 1));
            palette[static_cast<std::size_t>(i)] = {grey, grey, grey};
        }
    }
    return true;
}

// The picture's size against the load, and its rows against the bytes left.
bool CheckSunSize(const ByteCursor& in, SunLayout& l, std::size_t fileBytes, std::string* why) {
    if (!DecodeFits(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height), SunWorkingPerPixel(),
                    fileBytes)) {
        return Fail(why, "the Sun raster is larger than 2^28 pixels or needs more memory than a load may take");
    }
    // Rows padded to a whole number of 16-bit words.
    l.pitch = ((static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.bits) + 7) / 8 + 1) & ~1ull;
    if (l.pitch * static_cast<std::uint64_t>(l.height) > in.Remaining()) {
        return Fail(why, "the Sun raster is truncated");
    }
    return true;
}

// The rows, whose bytes were checked to be there.
void ReadSunRows(ByteCursor& in, const SunLayout& l, const SunPalette& palette, cv::Mat& image) {
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* src = in.Take(l.pitch);
        std::uint8_t* row = image.ptr<std::uint8_t>(y);
        if (l.bits == 24) {
            std::memcpy(row, src, static_cast<std::size_t>(image.cols) * 3);
            continue;
        }
        for (int x = 0; x < image.cols; ++x) {
            if (l.bits <= 8) {
                const int index = l.bits == 8 ? src[x] : (src[x / 8] >> (7 - x % 8)) & 1;
                const auto& c = palette[static_cast<std::size_t>(index)];
                if (l.colour) {
                    std::copy(c.begin(), c.end(), row + 3 * x);
                } else {
                    row[x] = c[0];
                }
            } else {
                const std::uint8_t* p = l.bits == 24 ? src + 3 * x : src + 4 * x + 1;
                std::copy(p, p + 3, row + 3 * x);
            }
        }
    }
}

}  // namespace

std::uint64_t SunWorkingPerPixel() { return 3; }

bool ReadSunRaster(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    SunLayout l;
    SunPalette palette{};
    if (!ReadSunHeader(in, l, why) || !ReadSunPalette(in, l, palette, why) || !CheckSunSize(in, l, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(l.height), static_cast<int>(l.width), l.colour ? CV_8UC3 : CV_8UC1);
    ReadSunRows(in, l, palette, image);
    out = image;
    return true;
}

}  // namespace wessomar::decode
