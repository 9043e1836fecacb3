#include "image/picture_scaling.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/rawbmp.h>

#if defined(BRINVALE_HAVE_CAIRO) && wxUSE_CAIRO && defined(__WXGTK3__)
#include <cairo.h>
#define BRINVALE_SCALE_INTO_CAIRO 1
#endif

namespace orvane {

namespace {

// At most this many threads share a scaling, taking this many rows at a time;
// smaller targets are left to the calling thread.
constexpr unsigned kMaxThreads = 4;
constexpr int kRowsPerChunk = 32;
constexpr int kMinRowsForHelpers = 128;
constexpr int kBitmapDepth = 24;

// Where scaled pixels go: rows of bytes with the colours at given offsets, or
// rows of 32-bit words 0xAARRGGBB in the machine's byte order (alpha opaque).
struct PixelTarget {
    unsigned char* top = nullptr;
    std::ptrdiff_t stride = 0;
    bool words = false;
    int bytes = 3;
    int red = 0;
    int green = 1;
    int blue = 2;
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

// The first source pixel sampled for target pixel i of n over a source of
// length: shrinking, the first of the two pixels around the target pixel's
// centre; otherwise the pixel under the centre.
long SampleOffset(int i, int length, int n) {
    const long centreTwice = static_cast<long>(2 * i + 1) * length;  // centre * 2n
    if (length > n) return std::max(0L, (centreTwice - n) / (2L * n));
    return centreTwice / (2L * n);
}

inline unsigned Average(const unsigned char* row, const unsigned char* next, std::ptrdiff_t a, std::ptrdiff_t b) {
    return (row[a] + row[b] + next[a] + next[b] + 2u) / 4u;
}

inline void PutWord(unsigned char* o, unsigned red, unsigned green, unsigned blue) {
    const std::uint32_t word = 0xff000000u | (red << 16) | (green << 8) | blue;
    std::memcpy(o, &word, sizeof word);
}

// One pass over target rows [firstRow, endRow). Grey and the target's kind
// are template arguments so that the common cases compile to tight loops.
template <bool kGrey, bool kWords>
void ScaleRows(const PictureRows& rows, const wxRect& part, const wxSize& size, bool shrinking,
               const SourceChannels& in, const std::vector<std::ptrdiff_t>& columns,
               const std::vector<std::ptrdiff_t>& nextColumns, const PixelTarget& target, int firstRow, int endRow) {
    // Everything the inner loop reads lives in locals: the byte stores below
    // could otherwise alias it and have it read again for every pixel.
    const int step = kWords ? 4 : target.bytes;
    const int width = size.x;
    const std::ptrdiff_t* const first = columns.data();
    const std::ptrdiff_t* const second = nextColumns.data();
    const int inRed = in.red;
    const int inGreen = in.green;
    const int inBlue = in.blue;
    const int outRed = target.red;
    const int outGreen = target.green;
    const int outBlue = target.blue;
    for (int y = firstRow; y < endRow; ++y) {
        const long sy = part.y + SampleOffset(y, part.height, size.y);
        const unsigned char* const row = rows.top + sy * rows.rowStep;
        const unsigned char* const next = rows.top + std::min<long>(sy + 1, part.GetBottom()) * rows.rowStep;
        unsigned char* o = target.top + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < width; ++x, o += step) {
            const std::ptrdiff_t a = first[x];
            unsigned red;
            unsigned green;
            unsigned blue;
            if (shrinking) {
                const std::ptrdiff_t b = second[x];
                if (kGrey) {
                    red = green = blue = Average(row, next, a, b);
                } else {
                    red = Average(row, next, a + inRed, b + inRed);
                    green = Average(row, next, a + inGreen, b + inGreen);
                    blue = Average(row, next, a + inBlue, b + inBlue);
                }
            } else if (kGrey) {
                red = green = blue = row[a];
            } else {
                red = row[a + inRed];
                green = row[a + inGreen];
                blue = row[a + inBlue];
            }
            if (kWords) {
                PutWord(o, red, green, blue);
            } else {
                o[outRed] = static_cast<unsigned char>(red);
                o[outGreen] = static_cast<unsigned char>(green);
                o[outBlue] = static_cast<unsigned char>(blue);
            }
        }
    }
}

// Grey shrinking, the view's usual case: for each target row the two-by-two
// block sums of its two source rows are made over the whole part in one pass
// (which the compiler turns into vector code), so that each target pixel is
// one look-up. The sums are those that the per-pixel average adds up.
// `partColumns` are the sampled columns counted from the part's left edge.
// False (nothing written) when memory is short.
template <bool kWords>
bool ShrinkGreyRows(const PictureRows& rows, const wxRect& part, const wxSize& size,
                    const std::vector<int>& partColumns, const PixelTarget& target, int firstRow, int endRow) {
    const int width = part.width;
    std::unique_ptr<std::uint16_t[]> blockSums(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(width)]);
    if (!blockSums) return false;
    std::uint16_t* const sums = blockSums.get();
    // What the inner loop reads lives in locals (see ScaleRows).
    const int targetWidth = size.x;
    const int* const sample = partColumns.data();
    const int step = kWords ? 4 : target.bytes;
    const int outRed = target.red;
    const int outGreen = target.green;
    const int outBlue = target.blue;
    for (int y = firstRow; y < endRow; ++y) {
        const long sy = part.y + SampleOffset(y, part.height, size.y);
        const unsigned char* const row = rows.top + sy * rows.rowStep + part.x;
        const unsigned char* const next = rows.top + std::min<long>(sy + 1, part.GetBottom()) * rows.rowStep + part.x;
        for (int i = 0; i + 1 < width; ++i) {
            sums[i] = static_cast<std::uint16_t>(row[i] + row[i + 1] + next[i] + next[i + 1]);
        }
        // The last column is its own neighbour.
        sums[width - 1] = static_cast<std::uint16_t>(2 * (row[width - 1] + next[width - 1]));
        unsigned char* o = target.top + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < targetWidth; ++x, o += step) {
            const unsigned grey = (sums[sample[x]] + 2u) / 4u;
            if (kWords) {
                PutWord(o, grey, grey, grey);
            } else {
                o[outRed] = o[outGreen] = o[outBlue] = static_cast<unsigned char>(grey);
            }
        }
    }
    return true;
}

// Chunks of a count shared by the calling thread and a few helpers.
class ChunkQueue {
public:
    ChunkQueue(int count, const std::function<void(int, int)>& work)
        : count_(count), chunks_((count + kRowsPerChunk - 1) / kRowsPerChunk), work_(&work) {}
    int Chunks() const { return chunks_; }
    // Takes chunks and does them until none is left. The work is called only
    // for a chunk taken, so it need not outlive the wait for the taken ones.
    void Drain() {
        for (;;) {
            const int chunk = next_.fetch_add(1);
            if (chunk >= chunks_) return;
            (*work_)(chunk * kRowsPerChunk, std::min(count_, (chunk + 1) * kRowsPerChunk));
            const std::lock_guard<std::mutex> lock(mutex_);
            if (++finished_ == chunks_) allFinished_.notify_all();
        }
    }
    void WaitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        allFinished_.wait(lock, [this] { return finished_ == chunks_; });
    }

private:
    const int count_;
    const int chunks_;
    const std::function<void(int, int)>* const work_;
    std::atomic<int> next_{0};
    std::mutex mutex_;
    std::condition_variable allFinished_;
    int finished_ = 0;
};

// Calls work(first, end) over the rows [0, count) in chunks, on this thread
// and on a few helper threads. This thread takes chunks too and then waits
// only for those a helper has taken: on a busy machine a helper that starts
// late finds nothing left and costs nothing.
void RunInChunks(int count, const std::function<void(int, int)>& work) {
    auto queue = std::make_shared<ChunkQueue>(count, work);
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int helpers = count < kMinRowsForHelpers
                            ? 0
                            : std::min(static_cast<int>(std::min(kMaxThreads, hardware)) - 1, queue->Chunks() - 1);
    for (int i = 0; i < helpers; ++i) {
        try {
            std::thread([queue] { queue->Drain(); }).detach();
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does the rest
        }
    }
    queue->Drain();
    queue->WaitForAll();
}

// Scales the part (inside the picture, not empty) to the size (not empty),
// rows in chunks on a few threads: the work is a pass over the target.
void ScaleInto(const PictureRows& rows, const wxRect& part, const wxSize& size, const PixelTarget& target) {
    const SourceChannels in = ChannelsOf(rows.layout);
    const bool shrinking = part.width > size.x || part.height > size.y;
    // Byte offsets in a source row; the second column of a shrinking sample stays inside the part.
    std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(size.x));
    std::vector<std::ptrdiff_t> nextColumns(static_cast<std::size_t>(size.x));
    for (int x = 0; x < size.x; ++x) {
        const long sx = part.x + SampleOffset(x, part.width, size.x);
        columns[static_cast<std::size_t>(x)] = sx * in.bytes;
        nextColumns[static_cast<std::size_t>(x)] = std::min<long>(sx + 1, part.GetRight()) * in.bytes;
    }
    const bool grey = rows.layout == PictureRows::Layout::kGrey;
    // The block sums pay off while the part is at most twice as wide as the
    // target; beyond that most of them would go unused.
    const bool blockSums = grey && shrinking && part.width <= 2 * size.x;
    std::vector<int> partColumns;
    if (blockSums) {
        partColumns.resize(static_cast<std::size_t>(size.x));
        for (int x = 0; x < size.x; ++x) {
            partColumns[static_cast<std::size_t>(x)] = static_cast<int>(columns[static_cast<std::size_t>(x)] - part.x);
        }
    }
    const std::function<void(int, int)> scaleRows = [&](int firstRow, int endRow) {
        if (blockSums && target.words &&
            ShrinkGreyRows<true>(rows, part, size, partColumns, target, firstRow, endRow)) {
            return;
        }
        if (blockSums && !target.words &&
            ShrinkGreyRows<false>(rows, part, size, partColumns, target, firstRow, endRow)) {
            return;
        }
        if (grey && target.words) {
            ScaleRows<true, true>(rows, part, size, shrinking, in, columns, nextColumns, target, firstRow, endRow);
        } else if (grey) {
            ScaleRows<true, false>(rows, part, size, shrinking, in, columns, nextColumns, target, firstRow, endRow);
        } else if (target.words) {
            ScaleRows<false, true>(rows, part, size, shrinking, in, columns, nextColumns, target, firstRow, endRow);
        } else {
            ScaleRows<false, false>(rows, part, size, shrinking, in, columns, nextColumns, target, firstRow, endRow);
        }
    };
    RunInChunks(size.y, scaleRows);
}

// The part of the source inside the picture.
wxRect ClipToPicture(const PictureRows& rows, const wxRect& source) {
    return source.Intersect(wxRect(0, 0, rows.width, rows.height));
}

#ifdef BRINVALE_SCALE_INTO_CAIRO
// Writes the scaled part straight into the memory surface that the graphics
// context draws on; false (nothing written) when it draws on anything else.
bool ScaleIntoSurface(const PictureRows& rows, const wxRect& part, const wxSize& size, wxGraphicsContext& context) {
    auto* cairo = static_cast<cairo_t*>(context.GetNativeContext());
    if (cairo == nullptr) return false;
    cairo_surface_t* surface = cairo_get_target(cairo);
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
    if (cairo_image_surface_get_width(surface) != size.x || cairo_image_surface_get_height(surface) != size.y) {
        return false;
    }
    cairo_surface_flush(surface);
    PixelTarget target;
    target.top = cairo_image_surface_get_data(surface);
    target.stride = cairo_image_surface_get_stride(surface);
    target.words = true;
    if (target.top == nullptr) return false;
    ScaleInto(rows, part, size, target);
    cairo_surface_mark_dirty(surface);
    return true;
}
#endif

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

bool ScalingSource::CopyRows(const PictureRows& rows) {
    Clear();
    if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * ChannelsOf(rows.layout).bytes;
    try {
        buffer_.resize(rowBytes * static_cast<std::size_t>(rows.height));
    } catch (const std::bad_alloc&) {
        buffer_ = std::vector<unsigned char>();
        return false;
    }
    unsigned char* const copy = buffer_.data();
    RunInChunks(rows.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::memcpy(copy + rowBytes * static_cast<std::size_t>(y), rows.top + y * rows.rowStep, rowBytes);
        }
    });
    rows_ = rows;
    rows_.top = buffer_.data();
    rows_.rowStep = static_cast<std::ptrdiff_t>(rowBytes);
    return true;
}

void ScalingSource::Clear() {
    // The copy buffer keeps its memory for the next copy; rows held by
    // their owner go with it.
    image_ = wxImage();
    owner_.reset();
    rows_ = PictureRows();
}

wxImage ScaleImagePart(const wxImage& image, const wxRect& source, const wxSize& target) {
    if (!image.IsOk() || target.x <= 0 || target.y <= 0) return wxImage();
    ScalingSource picture;
    picture.SetImage(image);
    const wxRect part = ClipToPicture(picture.GetRows(), source);
    if (part.width <= 0 || part.height <= 0) return wxImage();

    wxImage out(target.x, target.y, false);
    if (!out.IsOk()) return wxImage();
    PixelTarget pixels;
    pixels.top = out.GetData();
    pixels.stride = static_cast<std::ptrdiff_t>(target.x) * 3;
    ScaleInto(picture.GetRows(), part, target, pixels);
    return out;
}

bool ScalePartIntoBitmap(const ScalingSource& picture, const wxRect& source, const wxSize& target, wxBitmap& bitmap,
                         const std::function<void(wxGraphicsContext&)>& drawOver) {
    const PictureRows& rows = picture.GetRows();
    const wxRect part = ClipToPicture(rows, source);
    if (!picture.IsOk() || target.x <= 0 || target.y <= 0 || part.width <= 0 || part.height <= 0) {
        bitmap = wxBitmap();
        return false;
    }
    // Every pixel is written below: a bitmap of the right kind that nobody
    // else holds is reused as it is.
    const bool reusable = bitmap.IsOk() && bitmap.GetSize() == target && bitmap.GetDepth() == kBitmapDepth &&
                          bitmap.GetMask() == nullptr && bitmap.GetRefData()->GetRefCount() == 1;
    if (!reusable && (!bitmap.Create(target.x, target.y, kBitmapDepth) || !bitmap.IsOk())) {
        bitmap = wxBitmap();
        return false;
    }
#ifdef BRINVALE_SCALE_INTO_CAIRO
    {
        wxMemoryDC memory(bitmap);
        wxGCDC graphics(memory);
        wxGraphicsContext* context = graphics.GetGraphicsContext();
        if (context != nullptr && ScaleIntoSurface(rows, part, target, *context)) {
            if (drawOver) drawOver(*context);
            return true;
        }
    }
#endif
    // Elsewhere the bitmap's own pixel rows; the toolkit converts them when it draws.
    {
        wxNativePixelData data(bitmap);
        if (!data) {
            bitmap = wxBitmap();
            return false;
        }
        using Format = wxNativePixelFormat;
        PixelTarget pixels;
        pixels.top = data.GetPixels().m_ptr;
        pixels.stride = data.GetRowStride();
        pixels.bytes = Format::SizePixel;
        pixels.red = Format::RED;
        pixels.green = Format::GREEN;
        pixels.blue = Format::BLUE;
        ScaleInto(rows, part, target, pixels);
    }
    if (drawOver) {
        wxMemoryDC memory(bitmap);
        wxGCDC graphics(memory);
        if (graphics.GetGraphicsContext() != nullptr) drawOver(*graphics.GetGraphicsContext());
    }
    return true;
}

}  // namespace orvane
