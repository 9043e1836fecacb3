#include "image/picture_scaling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "image/row_chunks.h"

// Gathered vector reads for the view's usual shrinking, where the machine
// has them (asked when first needed).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRINVALE_WIDE_GATHER 1
#endif

namespace orvane {

namespace {

// At most this many threads share a scaling, taking this many rows at a time;
// smaller targets are left to the calling thread.
constexpr unsigned kMaxThreads = 4;
constexpr int kRowsPerChunk = 32;
constexpr int kMinRowsForHelpers = 128;

// Where scaled pixels go: rows of 32-bit words 0xAARRGGBB in the machine's
// byte order (alpha opaque).
struct PixelTarget {
    unsigned char* top = nullptr;
    std::ptrdiff_t stride = 0;
};

// Offsets of red, green and blue in a source pixel, and its size.
struct SourceChannels {
    int bytes;
    int red;
    int green;
    int blue;
};

SourceChannels ChannelsOf(PictureRows::Layout layout) {
    switch (layout) {
        case PictureRows::Layout::kGrey:
            return {1, 0, 0, 0};
        case PictureRows::Layout::kRgb:
            return {3, 0, 1, 2};
        case PictureRows::Layout::kBgr:
            return {3, 2, 1, 0};
        case PictureRows::Layout::kBgrx:
            return {4, 2, 1, 0};
    }
    return {1, 0, 0, 0};
}

// The source pixel under the centre of target pixel i of n over a source of
// length (enlarging).
long NearestOffset(int i, int length, int n) { return static_cast<long>(2 * i + 1) * length / (2L * n); }

inline void PutWord(unsigned char* o, unsigned red, unsigned green, unsigned blue) {
    const std::uint32_t word = 0xff000000u | (red << 16) | (green << 8) | blue;
    std::memcpy(o, &word, sizeof word);
}

// Enlarging, target rows [firstRow, endRow): the nearest pixel. Grey is a
// template argument so that both cases compile to tight loops.
template <bool kGrey>
void EnlargeRows(const PictureRows& rows, const wxRect& part, const wxSize& size, const SourceChannels& in,
                 const std::vector<std::ptrdiff_t>& columns, const PixelTarget& target, int firstRow, int endRow) {
    // Everything the inner loop reads lives in locals: the byte stores below
    // could otherwise alias it and have it read again for every pixel.
    const int width = size.x;
    const std::ptrdiff_t* const first = columns.data();
    const int inRed = in.red;
    const int inGreen = in.green;
    const int inBlue = in.blue;
    for (int y = firstRow; y < endRow; ++y) {
        const long sy = part.y + NearestOffset(y, part.height, size.y);
        const unsigned char* const row = rows.top + sy * rows.rowStep;
        unsigned char* o = target.top + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < width; ++x, o += 4) {
            const std::ptrdiff_t a = first[x];
            unsigned red;
            unsigned green;
            unsigned blue;
            if (kGrey) {
                red = green = blue = row[a];
            } else {
                red = row[a + inRed];
                green = row[a + inGreen];
                blue = row[a + inBlue];
            }
            PutWord(o, red, green, blue);
        }
    }
}

// The weights of the last shrinking step are shares of this total: a
// weighted sum of bytes stays within a signed 16-bit value (as the vector
// multiply-add below takes it), and a sum of such sums within 32 bits.
constexpr unsigned kShareBits = 7;
constexpr unsigned kShareTotal = 1u << kShareBits;

// Along one axis: for each target pixel, the first source pixel it covers and
// the share of each of the `count` pixels from there (zero past the last
// covered one), proportional to the covered length, adding up to kShareTotal.
struct CoverTaps {
    int count = 0;
    std::vector<int> first;
    std::vector<std::uint16_t> shares;
    // For columns: where each target pixel's first covered pixel is in a
    // row of sums that starts at the first covered column (in bytes).
    std::vector<std::int32_t> offsets;
    // For grey columns of at most three taps: the first two shares of each
    // target pixel as one word (the second in the high half), and the third.
    std::vector<std::uint32_t> firstPairs;
    std::vector<std::uint32_t> thirds;
};

// Room past a row of sums for taps of zero share (and the vector reads of
// the last ones) that reach beyond it.
constexpr int kSumsSlack = 8;

#ifdef BRINVALE_WIDE_GATHER
bool HasWideGather() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Grey target words of at most three column taps, eight pixels at a time
// from two gathered reads of the row of sums; answers how many were made.
__attribute__((target("avx2"))) int GreyWordsWide(const std::uint16_t* sums, const CoverTaps& columns, int width,
                                                  unsigned char* out) {
    const __m256i half = _mm256_set1_epi32(1 << (2 * kShareBits - 1));
    const __m256i low = _mm256_set1_epi32(0xffff);
    const __m256i grey = _mm256_set1_epi32(0x010101);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const int* const base = reinterpret_cast<const int*>(sums);
    const int* const third = reinterpret_cast<const int*>(sums + 2);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.offsets.data() + x));
        const __m256i pair = _mm256_i32gather_epi32(base, at, 2);
        const __m256i last = _mm256_and_si256(_mm256_i32gather_epi32(third, at, 2), low);
        const __m256i pairShares = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.firstPairs.data() + x));
        const __m256i lastShares = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.thirds.data() + x));
        __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pair, pairShares), _mm256_madd_epi16(last, lastShares));
        sum = _mm256_srli_epi32(_mm256_add_epi32(sum, half), 2 * kShareBits);
        const __m256i words = _mm256_or_si256(_mm256_mullo_epi32(sum, grey), opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), words);
    }
    return x;
}
#endif

// Target pixel i of n covers [start + i * length / n, start + (i + 1) * length / n)
// of a source of `limit` pixels (the part lies inside it).
CoverTaps TapsOver(double start, double length, int n, int limit) {
    const double step = length / n;
    CoverTaps taps;
    taps.count = static_cast<int>(std::ceil(step)) + 1;
    taps.first.resize(static_cast<std::size_t>(n));
    taps.shares.assign(static_cast<std::size_t>(n) * taps.count, 0);
    for (int i = 0; i < n; ++i) {
        const double a = std::max(0.0, start + step * i);
        const double b = std::min(static_cast<double>(limit), std::max(a + 1e-9, start + step * (i + 1)));
        const int j0 = std::min(limit - 1, static_cast<int>(std::floor(a)));
        const int j1 = std::max(j0, std::min(limit - 1, static_cast<int>(std::ceil(b)) - 1));
        // Cumulative shares rounded at each pixel edge, so that they add up exactly.
        const auto upTo = [&](double t) {
            return static_cast<unsigned>(std::lround(kShareTotal * (std::clamp(t, a, b) - a) / (b - a)));
        };
        taps.first[static_cast<std::size_t>(i)] = j0;
        std::uint16_t* const share = &taps.shares[static_cast<std::size_t>(i) * taps.count];
        for (int j = j0; j <= j1 && j - j0 < taps.count; ++j) {
            share[j - j0] = static_cast<std::uint16_t>(j == j1 ? kShareTotal - upTo(j) : upTo(j + 1) - upTo(j));
        }
    }
    return taps;
}

// The weighing of source rows into a row of sums, every byte alike: most of
// a shrinking's reading. Made also for the wider vector unit where the
// machine has one (chosen when the program starts).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define BRINVALE_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BRINVALE_WIDE_VECTOR_CLONES
#endif

BRINVALE_WIDE_VECTOR_CLONES
void WeighRow(std::uint16_t* sums, const unsigned char* row, std::size_t n, unsigned share) {
    for (std::size_t i = 0; i < n; ++i) sums[i] = static_cast<std::uint16_t>(share * row[i]);
}

BRINVALE_WIDE_VECTOR_CLONES
void AddWeighedRow(std::uint16_t* sums, const unsigned char* row, std::size_t n, unsigned share) {
    for (std::size_t i = 0; i < n; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + share * row[i]);
}

// The last shrinking step, target rows [firstRow, endRow): for each target
// row, the covered source rows weighed into one row of sums (over the columns
// any target pixel covers), then each target pixel the weighed sum of its
// covered columns. kTaps is the number of column taps when it is known at
// compile time (0: columns.count). False (nothing written) when memory is short.
template <bool kGrey, int kTaps>
bool ShrinkRows(const PictureRows& rows, const CoverTaps& columns, const CoverTaps& lines, const SourceChannels& in,
                const PixelTarget& target, int targetWidth, int firstRow, int endRow) {
    const int bytes = in.bytes;
    const int taps = kTaps > 0 ? kTaps : columns.count;
    const int spanFirst = columns.first.front();
    const int spanEnd = std::min(rows.width, columns.first.back() + columns.count);
    const std::size_t spanBytes = static_cast<std::size_t>(spanEnd - spanFirst) * bytes;
    // Room past the span for taps of zero share that reach beyond it.
    std::unique_ptr<std::uint16_t[]> rowSums(
        new (std::nothrow) std::uint16_t[spanBytes + static_cast<std::size_t>(taps + kSumsSlack) * bytes]());
    if (!rowSums) return false;
    std::uint16_t* const sums = rowSums.get();
    // What the inner loops read lives in locals (see EnlargeRows).
    const std::int32_t* const offsets = columns.offsets.data();
    const std::uint16_t* const columnShares = columns.shares.data();
    const int inRed = in.red;
    const int inGreen = in.green;
    const int inBlue = in.blue;
    constexpr unsigned kHalf = 1u << (2 * kShareBits - 1);
    for (int y = firstRow; y < endRow; ++y) {
        const int firstLine = lines.first[static_cast<std::size_t>(y)];
        const std::uint16_t* const lineShares = &lines.shares[static_cast<std::size_t>(y) * lines.count];
        for (int t = 0; t < lines.count; ++t) {
            const unsigned share = lineShares[t];
            if (t > 0 && share == 0) continue;
            const unsigned char* const row =
                rows.top + static_cast<std::ptrdiff_t>(firstLine + t) * rows.rowStep + spanFirst * bytes;
            if (t == 0) {
                WeighRow(sums, row, spanBytes, share);
            } else {
                AddWeighedRow(sums, row, spanBytes, share);
            }
        }
        unsigned char* o = target.top + static_cast<std::ptrdiff_t>(y) * target.stride;
        if (kGrey) {
            // The view's usual case, kept to the fewest steps a pixel.
            int x = 0;
#ifdef BRINVALE_WIDE_GATHER
            if (!columns.firstPairs.empty()) {
                x = GreyWordsWide(sums, columns, targetWidth, o);
                o += 4 * x;
            }
#endif
            for (; x < targetWidth; ++x, o += 4) {
                const std::uint16_t* const at = sums + offsets[x];
                const std::uint16_t* const share = columnShares + static_cast<std::ptrdiff_t>(x) * taps;
                unsigned sum = kHalf;
                for (int t = 0; t < taps; ++t) sum += share[t] * unsigned{at[t]};
                const std::uint32_t word = 0xff000000u | (sum >> (2 * kShareBits)) * 0x010101u;
                std::memcpy(o, &word, sizeof word);
            }
            continue;
        }
        for (int x = 0; x < targetWidth; ++x, o += 4) {
            const std::uint16_t* const at = sums + offsets[x];
            const std::uint16_t* const share = columnShares + static_cast<std::ptrdiff_t>(x) * taps;
            unsigned red = kHalf;
            unsigned green = kHalf;
            unsigned blue = kHalf;
            for (int t = 0; t < taps; ++t) {
                red += share[t] * unsigned{at[t * bytes + inRed]};
                green += share[t] * unsigned{at[t * bytes + inGreen]};
                blue += share[t] * unsigned{at[t * bytes + inBlue]};
            }
            PutWord(o, red >> (2 * kShareBits), green >> (2 * kShareBits), blue >> (2 * kShareBits));
        }
    }
    return true;
}

template <bool kGrey>
bool ShrinkRowsWithTaps(const PictureRows& rows, const CoverTaps& columns, const CoverTaps& lines,
                        const SourceChannels& in, const PixelTarget& target, int targetWidth, int firstRow,
                        int endRow) {
    switch (columns.count) {
        case 2:
            return ShrinkRows<kGrey, 2>(rows, columns, lines, in, target, targetWidth, firstRow, endRow);
        case 3:
            return ShrinkRows<kGrey, 3>(rows, columns, lines, in, target, targetWidth, firstRow, endRow);
        default:
            return ShrinkRows<kGrey, 0>(rows, columns, lines, in, target, targetWidth, firstRow, endRow);
    }
}
// The rows [0, count) in chunks on this thread and a few helpers.
void RunInChunks(int count, const std::function<void(int, int)>& work) {
    orvane::RunInChunks(count, kRowsPerChunk, kMinRowsForHelpers, static_cast<int>(kMaxThreads) - 1, work);
}

// Scales the part (inside the picture, not empty) to the size (not empty),
// rows in chunks on a few threads. False (the target incomplete) when memory
// is short.
bool ScaleInto(const ScalingSource& picture, const wxRect& part, const wxSize& size, const PixelTarget& target) {
    const PictureRows& rows = picture.GetRows();
    const SourceChannels in = ChannelsOf(rows.layout);
    const bool grey = rows.layout == PictureRows::Layout::kGrey;
    if (part.width <= size.x && part.height <= size.y) {
        std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(size.x));
        for (int x = 0; x < size.x; ++x) {
            columns[static_cast<std::size_t>(x)] = (part.x + NearestOffset(x, part.width, size.x)) * in.bytes;
        }
        RunInChunks(size.y, [&](int firstRow, int endRow) {
            if (grey) {
                EnlargeRows<true>(rows, part, size, in, columns, target, firstRow, endRow);
            } else {
                EnlargeRows<false>(rows, part, size, in, columns, target, firstRow, endRow);
            }
        });
        return true;
    }
    // Halved while the reduction is two or more both ways (and the halving
    // has more than a pixel to halve), the rest by covered area.
    int times = 0;
    while (static_cast<long>(part.width) >= (2L << times) * size.x &&
           static_cast<long>(part.height) >= (2L << times) * size.y && (rows.width >> times) > 1 &&
           (rows.height >> times) > 1) {
        ++times;
    }
    const PictureRows level = picture.GetHalving(times);
    if (level.top == nullptr) return false;
    const double scale = 1.0 / (1 << times);
    CoverTaps columns = TapsOver(part.x * scale, part.width * scale, size.x, level.width);
    columns.offsets.resize(columns.first.size());
    for (std::size_t x = 0; x < columns.first.size(); ++x) {
        columns.offsets[x] = (columns.first[x] - columns.first.front()) * in.bytes;
    }
#ifdef BRINVALE_WIDE_GATHER
    if (grey && columns.count <= 3 && HasWideGather()) {
        columns.firstPairs.resize(columns.first.size());
        columns.thirds.resize(columns.first.size());
        for (std::size_t x = 0; x < columns.first.size(); ++x) {
            const std::uint16_t* const share = &columns.shares[x * columns.count];
            columns.firstPairs[x] = share[0] | (columns.count > 1 ? std::uint32_t{share[1]} << 16 : 0u);
            columns.thirds[x] = columns.count > 2 ? share[2] : 0u;
        }
    }
#endif
    const CoverTaps lines = TapsOver(part.y * scale, part.height * scale, size.y, level.height);
    std::atomic<bool> complete{true};
    RunInChunks(size.y, [&](int firstRow, int endRow) {
        bool done;
        if (grey) {
            done = ShrinkRowsWithTaps<true>(level, columns, lines, in, target, size.x, firstRow, endRow);
        } else {
            done = ShrinkRowsWithTaps<false>(level, columns, lines, in, target, size.x, firstRow, endRow);
        }
        if (!done) complete = false;
    });
    return complete;
}

// One grey row of a halving from the two rows it halves.
BRINVALE_WIDE_VECTOR_CLONES
void HalveGreyRow(const unsigned char* a, const unsigned char* b, unsigned char* o, int pairs) {
    for (int x = 0; x < pairs; ++x) {
        o[x] = static_cast<unsigned char>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2u) >> 2);
    }
}

// One halving of the rows into `out` (rows of the same layout, packed):
// target rows [firstRow, endRow).
void HalveRows(const PictureRows& rows, unsigned char* out, int width, int firstRow, int endRow) {
    const int bytes = ChannelsOf(rows.layout).bytes;
    const std::size_t outStep = static_cast<std::size_t>(width) * bytes;
    const int pairs = rows.width / 2;
    for (int y = firstRow; y < endRow; ++y) {
        const unsigned char* const a = rows.top + static_cast<std::ptrdiff_t>(2 * y) * rows.rowStep;
        const unsigned char* const b =
            rows.top + static_cast<std::ptrdiff_t>(std::min(2 * y + 1, rows.height - 1)) * rows.rowStep;
        unsigned char* const o = out + outStep * static_cast<std::size_t>(y);
        if (bytes == 1) {
            HalveGreyRow(a, b, o, pairs);
        } else {
            for (int x = 0; x < pairs; ++x) {
                const int l = 2 * x * bytes;
                for (int c = 0; c < bytes; ++c) {
                    o[x * bytes + c] = static_cast<unsigned char>(
                        (a[l + c] + a[l + bytes + c] + b[l + c] + b[l + bytes + c] + 2u) >> 2);
                }
            }
        }
        if (rows.width % 2 != 0) {
            const int l = (rows.width - 1) * bytes;
            for (int c = 0; c < bytes; ++c) {
                o[pairs * bytes + c] = static_cast<unsigned char>((2u * (a[l + c] + b[l + c]) + 2u) >> 2);
            }
        }
    }
}
// The part of the source inside the picture.
wxRect ClipToPicture(const PictureRows& rows, const wxRect& source) {
    return source.Intersect(wxRect(0, 0, rows.width, rows.height));
}

}  // namespace

void ScalingSource::SetImage(const wxImage& image) {
    Clear();
    if (!image.IsOk()) return;
    image_ = image;
    rows_.top = image_.GetData();
    rows_.rowStep = static_cast<std::ptrdiff_t>(image_.GetWidth()) * 3;
    rows_.width = image_.GetWidth();
    rows_.height = image_.GetHeight();
    rows_.layout = PictureRows::Layout::kRgb;
}

bool ScalingSource::KeepRows(const PictureRows& rows, std::shared_ptr<const void> owner) {
    Clear();
    if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0 || !owner) return false;
    owner_ = std::move(owner);
    rows_ = rows;
    return true;
}

void ScalingSource::Clear() {
    // The halvings keep their memory for the next picture; rows held by
    // their owner go with it.
    image_ = wxImage();
    owner_.reset();
    rows_ = PictureRows();
    halvingsMade_ = 0;
}

PictureRows ScalingSource::GetHalving(int times) const {
    if (times <= 0 || !IsOk()) return times == 0 ? rows_ : PictureRows();
    const int bytes = ChannelsOf(rows_.layout).bytes;
    const auto rowsOf = [&](const Halving& halving) {
        PictureRows rows;
        rows.top = halving.pixels.data();
        rows.rowStep = static_cast<std::ptrdiff_t>(halving.width) * bytes;
        rows.width = halving.width;
        rows.height = halving.height;
        rows.layout = rows_.layout;
        return rows;
    };
    if (halvings_.size() < static_cast<std::size_t>(times)) halvings_.resize(static_cast<std::size_t>(times));
    while (halvingsMade_ < static_cast<std::size_t>(times)) {
        const PictureRows from = halvingsMade_ == 0 ? rows_ : rowsOf(halvings_[halvingsMade_ - 1]);
        Halving& halving = halvings_[halvingsMade_];
        halving.width = (from.width + 1) / 2;
        halving.height = (from.height + 1) / 2;
        try {
            halving.pixels.resize(static_cast<std::size_t>(halving.width) * bytes * halving.height);
        } catch (const std::bad_alloc&) {
            halving.pixels = std::vector<unsigned char>();
            return PictureRows();
        }
        RunInChunks(halving.height, [&](int firstRow, int endRow) {
            HalveRows(from, halving.pixels.data(), halving.width, firstRow, endRow);
        });
        ++halvingsMade_;
    }
    return rowsOf(halvings_[static_cast<std::size_t>(times) - 1]);
}

bool ScalePartIntoPicture(const ScalingSource& picture, const wxRect& source, const wxSize& target, ShownPicture& shown,
                          const DisplayLike& display, const std::function<void(wxGraphicsContext&)>& drawOver) {
    const wxRect part = ClipToPicture(picture.GetRows(), source);
    // Every pixel is written below: a picture that nobody else holds is
    // reused as it is.
    if (!picture.IsOk() || target.x <= 0 || target.y <= 0 || part.width <= 0 || part.height <= 0 ||
        !shown.Prepare(target, display)) {
        shown.Reset();
        return false;
    }
    const bool scaled = shown.WriteRows([&](unsigned char* top, std::ptrdiff_t stride) {
        PixelTarget pixels;
        pixels.top = top;
        pixels.stride = stride;
        return ScaleInto(picture, part, target, pixels);
    });
    if (!scaled || (drawOver && !shown.DrawOver(drawOver))) {
        shown.Reset();
        return false;
    }
    return true;
}

}  // namespace orvane
