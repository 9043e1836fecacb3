/*
 * Turns decoded DICOM colour frames into 8-bit B, G, R matrices. ColourFrame reads three samples a
 * pixel, interleaved or planar, through SampleReader, which masks each word to the stored bits and
 * scales it to 8. It then converts YBR through StoreYbr or reverses the channel order. Packed
 * native YBR_FULL_422 data takes its own path with shared chroma. PaletteFrame sign-extends each
 * stored value when needed and looks it up in the palette's three channel tables.
 */
#include "dicom/dicom_colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wessomar::decode {

namespace {

// Reads sample s of pixel p from a frame buffer as an 8-bit value.
struct SampleReader {
    const std::uint8_t* raw;
    // Pixels per plane, the stride between samples in planar data.
    std::size_t plane;
    int samples;
    int bytes;
    bool planar;
    unsigned mask;
    int downShift;  // bits stored above 8
    int upShift;    // bits stored below 8

    unsigned Word(std::size_t p, int s) const {
        // Pixel 5, sample 2 gives index 17 interleaved, or 205 planar with a plane of 100.
        // Two-byte words are copied in host byte order with memcpy, whatever the alignment.
        const std::size_t index = planar ? static_cast<std::size_t>(s) * plane + p : p * samples + s;
        if (bytes == 1) {
            return raw[index];
        }
        std::uint16_t w;
        std::memcpy(&w, raw + index * 2, 2);
        return w;
    }
    std::uint8_t Sample8(std::size_t p, int s) const {
        const unsigned v = Word(p, s) & mask;
        // With 12 bits stored, the mask is 0xFFF and the down-shift 4, so 4095 becomes 255. With 6
        // bits, the up-shift is 2, so 63 becomes 252.
        return static_cast<std::uint8_t>(downShift > 0 ? v >> downShift : v << upShift);
    }
};

// Rounds to the nearest integer before clamping, so 255.6 gives 255 and -3 gives 0.
inline std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

inline void StoreYbr(std::uint8_t* bgr, double y, double cb, double cr, bool partial) {
    // Partial range first stretches Y from 16..235 (× 1.1644) and chroma around 128 (× 1.1384); Y
    // 235 becomes 255.
    if (partial) {
        y = 1.1644 * (y - 16.0);
        cb = (cb - 128.0) * 1.1384;
        cr = (cr - 128.0) * 1.1384;
    } else {
        cb -= 128.0;
        cr -= 128.0;
    }
    bgr[0] = Clamp8(y + 1.772 * cb);
    bgr[1] = Clamp8(y - 0.344136 * cb - 0.714136 * cr);
    bgr[2] = Clamp8(y + 1.402 * cr);
}

// Native YBR_FULL_422 data: Y1 Y2 Cb Cr for every pair of pixels of a row
// (an odd last pixel has a pair of its own).
cv::Mat PackedYbr422Frame(const std::uint8_t* raw, const PixelModule& m) {
    cv::Mat out(m.rows, m.columns, CV_8UC3);
    auto* bgr = out.ptr<std::uint8_t>();
    // An odd width gets its own group: 5 columns give 3 groups of 4 bytes a row.
    const int pairs = (m.columns + 1) / 2;
    for (int r = 0; r < m.rows; ++r) {
        for (int c = 0; c < m.columns; ++c) {
            // Pixel c takes luma from byte c % 2 of group c / 2 and shares that group's Cb and Cr
            // with its neighbour.
            const std::uint8_t* group = raw + (static_cast<std::size_t>(r) * pairs + c / 2) * 4;
            StoreYbr(bgr + (static_cast<std::size_t>(r) * m.columns + c) * 3, group[c % 2], group[2], group[3], false);
        }
    }
    return out;
}

}  // namespace

cv::Mat ColourFrame(const std::uint8_t* raw, const PixelModule& m, bool planar, const std::string& model,
                    bool packed422) {
    if (packed422) {
        return PackedYbr422Frame(raw, m);
    }
    cv::Mat out(m.rows, m.columns, CV_8UC3);
    const std::size_t plane = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns);
    auto* bgr = out.ptr<std::uint8_t>();
    const SampleReader reader{raw,
                              plane,
                              3,
                              m.bitsAllocated / 8,
                              planar,
                              m.bitsStored >= 32 ? 0xffffffffu : (1u << m.bitsStored) - 1u,
                              std::max(0, m.bitsStored - 8),
                              std::max(0, 8 - m.bitsStored)};
    // Reached only for data already unpacked. Any model other than these four is read as R, G, B
    // and stored reversed.
    const bool full = model == "YBR_FULL" || model == "YBR_FULL_422";
    const bool partial = model == "YBR_PARTIAL_422" || model == "YBR_PARTIAL_420";
    for (std::size_t p = 0; p < plane; ++p) {
        const std::uint8_t a = reader.Sample8(p, 0);
        const std::uint8_t b = reader.Sample8(p, 1);
        const std::uint8_t c = reader.Sample8(p, 2);
        if (full || partial) {
            StoreYbr(bgr + p * 3, a, b, c, partial);
        } else {
            bgr[p * 3] = c;
            bgr[p * 3 + 1] = b;
            bgr[p * 3 + 2] = a;
        }
    }
    return out;
}

cv::Mat PaletteFrame(const std::uint8_t* raw, const PixelModule& m, int shift, const Palette& palette) {
    cv::Mat out(m.rows, m.columns, CV_8UC3);
    const std::size_t plane = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns);
    const unsigned mask = (1u << m.bitsStored) - 1u;
    auto* bgr = out.ptr<std::uint8_t>();
    for (std::size_t p = 0; p < plane; ++p) {
        unsigned word;
        if (m.bitsAllocated == 8) {
            word = raw[p];
        } else {
            std::uint16_t w;
            std::memcpy(&w, raw + p * 2, 2);
            word = w;
        }
        // The shift drops the bits below the stored ones, and the mask keeps bitsStored bits.
        long value = static_cast<long>((word >> shift) & mask);
        // Sign extension: with 8 bits stored, 0xFF becomes -1.
        if (m.isSigned && (value & (1L << (m.bitsStored - 1))) != 0) {
            value -= 1L << m.bitsStored;
        }
        // Out-of-range values take the nearest table end: with firstMapped 100 and 256 entries, 50
        // maps to entry 0 and 5000 to entry 255.
        const long index = std::clamp(value - palette.firstMapped, 0L, static_cast<long>(palette.entries - 1));
        bgr[p * 3] = palette.blue[static_cast<std::size_t>(index)];
        bgr[p * 3 + 1] = palette.green[static_cast<std::size_t>(index)];
        bgr[p * 3 + 2] = palette.red[static_cast<std::size_t>(index)];
    }
    return out;
}

}  // namespace wessomar::decode
