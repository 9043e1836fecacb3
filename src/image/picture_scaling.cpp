#include "image/picture_scaling.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

// At most this many threads share a scaling, each with at least this many rows.
constexpr unsigned kMaxBands = 4;
constexpr int kMinRowsPerBand = 64;

// The first source pixel sampled for target pixel i of n over a source of
// length: shrinking, the first of the two pixels around the target pixel's
// centre; otherwise the pixel under the centre.
long SampleOffset(int i, int length, int n) {
    const long centreTwice = static_cast<long>(2 * i + 1) * length;  // centre * 2n
    if (length > n) return std::max(0L, (centreTwice - n) / (2L * n));
    return centreTwice / (2L * n);
}

}  // namespace

wxImage ScaleImagePart(const wxImage& image, const wxRect& source, const wxSize& target) {
    if (!image.IsOk() || target.x <= 0 || target.y <= 0) return wxImage();
    const wxRect part = source.Intersect(wxRect(wxPoint(0, 0), image.GetSize()));
    if (part.width <= 0 || part.height <= 0) return wxImage();

    wxImage out(target.x, target.y, false);
    if (!out.IsOk()) return wxImage();
    const unsigned char* in = image.GetData();
    unsigned char* dst = out.GetData();
    const long stride = static_cast<long>(image.GetWidth()) * 3;
    const bool shrinking = part.width > target.x || part.height > target.y;

    // The second column and row of a shrinking sample stay inside the part.
    std::vector<long> columns(static_cast<std::size_t>(target.x));
    std::vector<long> nextColumns(static_cast<std::size_t>(target.x));
    for (int x = 0; x < target.x; ++x) {
        const long sx = part.x + SampleOffset(x, part.width, target.x);
        columns[static_cast<std::size_t>(x)] = sx * 3;
        nextColumns[static_cast<std::size_t>(x)] = std::min<long>(sx + 1, part.GetRight()) * 3;
    }
    // Rows in bands on a few threads: the work is a pass over the target.
    auto scaleRows = [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const long sy = part.y + SampleOffset(y, part.height, target.y);
            const unsigned char* row = in + sy * stride;
            const unsigned char* next = in + std::min<long>(sy + 1, part.GetBottom()) * stride;
            unsigned char* o = dst + static_cast<long>(y) * target.x * 3;
            if (shrinking) {
                for (int x = 0; x < target.x; ++x) {
                    const long a = columns[static_cast<std::size_t>(x)];
                    const long b = nextColumns[static_cast<std::size_t>(x)];
                    for (int c = 0; c < 3; ++c) {
                        o[c] =
                            static_cast<unsigned char>((row[a + c] + row[b + c] + next[a + c] + next[b + c] + 2) / 4);
                    }
                    o += 3;
                }
            } else {
                for (int x = 0; x < target.x; ++x) {
                    const long a = columns[static_cast<std::size_t>(x)];
                    o[0] = row[a];
                    o[1] = row[a + 1];
                    o[2] = row[a + 2];
                    o += 3;
                }
            }
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int bands = static_cast<int>(std::min<unsigned>(kMaxBands, hardware));
    if (bands < 2 || target.y < kMinRowsPerBand * 2) {
        scaleRows(0, target.y);
        return out;
    }
    std::vector<std::thread> workers;
    const int rowsPerBand = (target.y + bands - 1) / bands;
    for (int band = 1; band < bands; ++band) {
        const int first = band * rowsPerBand;
        if (first >= target.y) break;
        const int end = std::min(target.y, first + rowsPerBand);
        try {
            workers.emplace_back(scaleRows, first, end);
        } catch (const std::system_error&) {
            scaleRows(first, end);  // no thread to be had: this one does the band
        }
    }
    scaleRows(0, std::min(target.y, rowsPerBand));
    for (std::thread& worker : workers) worker.join();
    return out;
}

}  // namespace orvane
