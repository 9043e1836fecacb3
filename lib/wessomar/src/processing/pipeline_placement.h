// Writing the pixels of a picture straight into their place under a geometry
// (mirror, half and quarter turns), in the same parallel pass that makes them,
// instead of a separate pass over the finished picture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <opencv2/core/utility.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "processing/pipeline.h"

namespace wessomar {

// The size of the picture that a width x height picture becomes.
inline cv::Size PlacedSize(int width, int height, const Geometry& geometry) {
    return (geometry.quarterTurns & 1) ? cv::Size(height, width) : cv::Size(width, height);
}

// Tiles of a quarter turn: this many source rows by this many columns are
// made into a buffer, then written out as short runs of as many output rows.
// A tile spans a whole row of any common picture: the source is then read in
// runs as long as the plain render reads, which counts for more than keeping
// the buffer in the first-level cache (64 x 4096 grey pixels stay in the
// second).
inline constexpr int kPlacementBandRows = 64;
inline constexpr int kPlacementTileColumns = 4096;

namespace detail {
// Below this many pixels the work stays on the calling thread.
inline constexpr long long kPlacementParallelPixels = 256 * 1024;

inline std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

inline void ReversePixels(std::uint8_t* row, int count, int channels) {
    if (channels == 1) {
        // Eight bytes at a time from both ends, then the middle.
        int a = 0, b = count;
        for (; b - a >= 16; a += 8, b -= 8) {
            const std::uint64_t front = Load8(row + a);
            const std::uint64_t back = Load8(row + b - 8);
            Store8(row + a, __builtin_bswap64(back));
            Store8(row + b - 8, __builtin_bswap64(front));
        }
        std::reverse(row + a, row + b);
        return;
    }
    for (int a = 0, b = count - 1; a < b; ++a, --b) {
        std::uint8_t* p = row + a * channels;
        std::uint8_t* q = row + b * channels;
        for (int c = 0; c < channels; ++c) std::swap(p[c], q[c]);
    }
}

#if defined(__SSE2__)
// Transposes 16 x 16 bytes held as sixteen vectors (vector k, byte j: row k,
// column j): interleaving the bytes of vectors k and k + 8 four times over
// leaves row j, column k in vector j, byte k.
inline void Transpose16x16(__m128i r[16]) {
    for (int stage = 0; stage < 4; ++stage) {
        __m128i n[16];
        for (int k = 0; k < 8; ++k) {
            n[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
            n[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
        }
        for (int k = 0; k < 16; ++k) r[k] = n[k];
    }
}
#endif

// body(first, last) over [0, count) in about `stripes` parallel pieces.
template <class Body>
void ForRange(int count, int stripes, long long pixels, const Body& body) {
    if (pixels < kPlacementParallelPixels || count < 2) {
        body(0, count);
        return;
    }
    cv::parallel_for_(
        cv::Range(0, count), [&](const cv::Range& r) { body(r.start, r.end); },
        static_cast<double>(std::clamp(stripes, 1, count)));
}

}  // namespace detail

// Makes and places every pixel of a width x height picture with `channels`
// bytes per pixel. produce(y, x, count, scratch) makes pixels x .. x+count-1
// of source row y and answers where they are: in scratch (room for count
// pixels) or anywhere else it keeps them. row(r) answers the first byte of
// output row r, counted from the top, of PlacedSize(width, height, geometry)
// pixels. Mirror comes first (x -> width-1-x), then the clockwise quarter turns.
template <class Produce, class OutputRow>
void PlaceRows(int width, int height, int channels, const Geometry& geometry, const Produce& produce,
               const OutputRow& row) {
    if (width < 1 || height < 1) return;
    const long long pixels = static_cast<long long>(width) * height;
    const int turns = geometry.quarterTurns & 3;

    if (turns % 2 == 0) {
        // Rows stay rows: a half turn takes them bottom-up, and each row is
        // reversed when exactly one of mirror and half turn asks for it.
        const bool halfTurn = turns == 2;
        const bool reversed = geometry.mirror != halfTurn;
        detail::ForRange(height, height / 32, pixels, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                std::uint8_t* out = row(halfTurn ? height - 1 - y : y);
                const std::uint8_t* made = produce(y, 0, width, out);
                if (made != out) std::memcpy(out, made, static_cast<std::size_t>(width) * channels);
                if (reversed) detail::ReversePixels(out, width, channels);
            }
        });
        return;
    }

    // Rows become columns. Source column x lands in output row mx (one turn)
    // or width-1-mx (three turns), with mx the mirrored column; source row y
    // lands in output column height-1-y (one turn) or y (three turns).
    const bool oneTurn = turns == 1;
    // The picture is cut into tiles of a band of source rows by a run of
    // columns, and each tile is one task. Neighbouring tiles write
    // neighbouring runs of the same output rows, never the same bytes.
    const int bands = (height + kPlacementBandRows - 1) / kPlacementBandRows;
    // When output rows lie an even step apart (as in any one picture buffer),
    // the transposed blocks are stored through one pointer and that step
    // instead of sixteen row pointers, which leaves the registers to the
    // pixels.
    std::ptrdiff_t rowStep = 0;
    bool evenRows = width > 1;
    if (evenRows) {
        auto at = [&](int r) {
            return reinterpret_cast<std::uintptr_t>(row(r));
        };
        rowStep = static_cast<std::ptrdiff_t>(at(1) - at(0));
        for (int r = 2; r < width && evenRows; ++r) {
            evenRows = static_cast<std::ptrdiff_t>(at(r) - at(r - 1)) == rowStep;
        }
    }
    // From the output run of source column x to that of column x + 1.
    const std::ptrdiff_t columnStep = oneTurn != geometry.mirror ? rowStep : -rowStep;
    const int tilesPerBand = (width + kPlacementTileColumns - 1) / kPlacementTileColumns;
    detail::ForRange(bands * tilesPerBand, bands * tilesPerBand, pixels, [&](int firstTile, int lastTile) {
        const std::size_t tileBytes = static_cast<std::size_t>(std::min(kPlacementTileColumns, width)) * channels;
        // Left unset: every byte read is written first.
        const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(tileBytes * kPlacementBandRows);
        const std::uint8_t* made[kPlacementBandRows];
        for (int tile = firstTile; tile < lastTile; ++tile) {
            const int y0 = tile / tilesPerBand * kPlacementBandRows;
            const int rows = std::min(kPlacementBandRows, height - y0);
            const int x0 = tile % tilesPerBand * kPlacementTileColumns;
            const int columns = std::min(kPlacementTileColumns, width - x0);
            for (int b = 0; b < rows; ++b) made[b] = produce(y0 + b, x0, columns, scratch.get() + b * tileBytes);
            // The band's pixels of source column x0 + i, as one run of output row.
            const int firstColumn = oneTurn ? height - y0 - rows : y0;
            auto outputRow = [&](int i) {
                const int mx = geometry.mirror ? width - 1 - (x0 + i) : x0 + i;
                return row(oneTurn ? mx : width - 1 - mx) + static_cast<std::size_t>(firstColumn) * channels;
            };
            int i = 0;
#if defined(__SSE2__)
            if (channels == 1 && evenRows) {
                // Whole 16 x 16 blocks of grey pixels are transposed in
                // registers; rows of a one-turn band are read last to
                // first, so that each output run comes out in order. The
                // remaining rows here, and the remaining columns below,
                // go pixel by pixel, as does everything when output
                // rows are not an even step apart.
                constexpr int kBlock = 16;
                const int blockRows = rows - rows % kBlock;
                for (; i + kBlock <= columns; i += kBlock) {
                    std::uint8_t* const base = outputRow(i);
                    // Every run stored below lies in another output
                    // row, most often in lines no core holds yet: ask
                    // for the next block's lines while this one is made.
                    if (i + 2 * kBlock <= columns) {
                        std::uint8_t* const next = base + kBlock * columnStep;
                        for (int j = 0; j < kBlock; ++j) {
                            __builtin_prefetch(next + j * columnStep, 1, 3);
                            __builtin_prefetch(next + j * columnStep + rows - 1, 1, 3);
                        }
                    }
                    for (int b0 = 0; b0 < blockRows; b0 += kBlock) {
                        const int at = oneTurn ? rows - kBlock - b0 : b0;
                        __m128i w[kBlock];
                        for (int k = 0; k < kBlock; ++k) {
                            const std::uint8_t* from = made[oneTurn ? b0 + kBlock - 1 - k : b0 + k] + i;
                            w[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                        }
                        detail::Transpose16x16(w);
                        for (int j = 0; j < kBlock; ++j) {
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(base + j * columnStep + at), w[j]);
                        }
                    }
                    for (int j = 0; j < kBlock; ++j) {
                        std::uint8_t* const to = base + j * columnStep;
                        for (int b = blockRows; b < rows; ++b) to[oneTurn ? rows - 1 - b : b] = made[b][i + j];
                    }
                }
            }
#endif
            for (; i < columns; ++i) {
                std::uint8_t* out = outputRow(i);
                const std::size_t from = static_cast<std::size_t>(i) * channels;
                for (int b = 0; b < rows; ++b) {
                    std::uint8_t* to = out + static_cast<std::size_t>(oneTurn ? rows - 1 - b : b) * channels;
                    for (int c = 0; c < channels; ++c) to[c] = made[b][from + c];
                }
            }
        }
    });
}

// The picture placed under the geometry: the picture itself for none, else a
// new one made in one parallel pass.
inline cv::Mat PlacePicture(const cv::Mat& picture, const Geometry& geometry) {
    if (geometry.Identity() || picture.empty()) return picture;
    const int channels = picture.channels();
    cv::Mat out(PlacedSize(picture.cols, picture.rows, geometry), picture.type());
    PlaceRows(
        picture.cols, picture.rows, channels, geometry,
        [&](int y, int x, int, std::uint8_t*) {
            return picture.ptr<std::uint8_t>(y) + static_cast<std::size_t>(x) * channels;
        },
        [&](int r) { return out.ptr<std::uint8_t>(r); });
    return out;
}

}  // namespace wessomar
