// Writing the pixels of a picture straight into their place under a geometry
// (mirror, half and quarter turns), in the same parallel pass that makes them,
// instead of a separate pass over the finished picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "pipeline.h"

namespace wessomar {

// The size of the picture that a width x height picture becomes.
inline cv::Size PlacedSize(int width, int height, const Geometry& geometry) {
    return (geometry.quarterTurns & 1) ? cv::Size(height, width) : cv::Size(width, height);
}

namespace detail {

// Tiles of a quarter turn: this many source rows by this many columns are made
// into a small buffer, then written out as short runs of as many output rows.
inline constexpr int kPlacementBandRows = 64;
inline constexpr int kPlacementTileColumns = 64;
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

// body(first, last) over [0, count) in about `stripes` parallel pieces.
// Transposes 8 x 8 bytes held as eight words (word k, byte j: row k, column
// j in memory order): afterwards word j, byte k holds what row k, column j held.
inline void Transpose8x8(std::uint64_t w[8]) {
    auto swap = [](std::uint64_t& a, std::uint64_t& b, int shift, std::uint64_t low) {
        const std::uint64_t high = ~low;
        const std::uint64_t na = (a & low) | ((b << shift) & high);
        const std::uint64_t nb = ((a >> shift) & low) | (b & high);
        a = na;
        b = nb;
    };
    for (int k = 0; k < 8; k += 2) swap(w[k], w[k + 1], 8, 0x00FF00FF00FF00FFull);
    for (int k : {0, 1, 4, 5}) swap(w[k], w[k + 2], 16, 0x0000FFFF0000FFFFull);
    for (int k = 0; k < 4; ++k) swap(w[k], w[k + 4], 32, 0x00000000FFFFFFFFull);
}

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
    // Each task takes whole tiles of source columns, so it alone writes the
    // output rows they become; it walks down the picture band by band.
    const int tiles = (width + detail::kPlacementTileColumns - 1) / detail::kPlacementTileColumns;
    detail::ForRange(tiles, tiles, pixels, [&](int firstTile, int lastTile) {
        const std::size_t tileBytes = static_cast<std::size_t>(detail::kPlacementTileColumns) * channels;
        std::vector<std::uint8_t> scratch(tileBytes * detail::kPlacementBandRows);
        const std::uint8_t* made[detail::kPlacementBandRows];
        for (int tile = firstTile; tile < lastTile; ++tile) {
            const int x0 = tile * detail::kPlacementTileColumns;
            const int columns = std::min(detail::kPlacementTileColumns, width - x0);
            for (int y0 = 0; y0 < height; y0 += detail::kPlacementBandRows) {
                const int rows = std::min(detail::kPlacementBandRows, height - y0);
                for (int b = 0; b < rows; ++b) made[b] = produce(y0 + b, x0, columns, scratch.data() + b * tileBytes);
                // The band's pixels of source column x0 + i, as one run of output row.
                const int firstColumn = oneTurn ? height - y0 - rows : y0;
                auto outputRow = [&](int i) {
                    const int mx = geometry.mirror ? width - 1 - (x0 + i) : x0 + i;
                    return row(oneTurn ? mx : width - 1 - mx) + static_cast<std::size_t>(firstColumn) * channels;
                };
                int i = 0;
                if (channels == 1) {
                    // Whole blocks of 8 x 8 grey pixels a word per row; the
                    // remaining rows and columns below, pixel by pixel.
                    const int blockRows = rows - rows % 8;
                    for (; i + 8 <= columns; i += 8) {
                        std::uint8_t* out[8];
                        for (int j = 0; j < 8; ++j) out[j] = outputRow(i + j);
                        for (int b0 = 0; b0 < blockRows; b0 += 8) {
                            std::uint64_t w[8];
                            for (int k = 0; k < 8; ++k) w[k] = detail::Load8(made[b0 + k] + i);
                            detail::Transpose8x8(w);
                            for (int j = 0; j < 8; ++j) {
                                if (oneTurn) {
                                    detail::Store8(out[j] + (rows - 8 - b0), __builtin_bswap64(w[j]));
                                } else {
                                    detail::Store8(out[j] + b0, w[j]);
                                }
                            }
                        }
                        for (int j = 0; j < 8; ++j) {
                            for (int b = blockRows; b < rows; ++b) out[j][oneTurn ? rows - 1 - b : b] = made[b][i + j];
                        }
                    }
                }
                for (; i < columns; ++i) {
                    std::uint8_t* out = outputRow(i);
                    const std::size_t from = static_cast<std::size_t>(i) * channels;
                    for (int b = 0; b < rows; ++b) {
                        std::uint8_t* to = out + static_cast<std::size_t>(oneTurn ? rows - 1 - b : b) * channels;
                        for (int c = 0; c < channels; ++c) to[c] = made[b][from + c];
                    }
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
