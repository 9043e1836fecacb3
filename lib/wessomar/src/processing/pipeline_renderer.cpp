/*
 * Renders a decoded image into an OpenCV picture or a bitmap block under a set of render settings.
 * Prepare yields a source and the level table still to apply: either the first frame with its
 * display or auto-levels table, or, when filters are on, a filtered 8-bit copy with the levels
 * already in it. MakePointwise folds that table and the tone curve into one lookup, adding hue and
 * saturation or the colour map, and Pointwise writes each pixel straight into its place under the
 * geometry. Spatial adjustments force a whole unplaced picture first, which is then placed. The
 * auto-levels curve is cached until Reset, the filtered copy until Purge or Reset.
 */
#include "processing/pipeline_renderer.h"

#include <opencv2/imgproc.hpp>

#include "processing/bitmap.h"
#include "processing/pipeline_placement.h"

namespace wessomar {

// Step 3's per-pixel part, folded into one table over the source values, with
// hue and saturation for colour and the colour map for grey.
struct Renderer::Pointwise {
    // Borrowed: it points at the frame or at the cached filtered copy, which must outlive this
    // Pointwise.
    const cv::Mat* source = nullptr;
    // Indexed by source values, so it needs an entry for every value the source holds: 256 for
    // 8-bit sources, 65536 for 16-bit grey.
    std::vector<std::uint8_t> lut;
    const ColourTable* colourMap = nullptr;
    bool hueSaturation = false;
    // In 4096ths, rows giving red, green, blue from red, green, blue, as HueSaturationMatrix
    // builds it.
    std::array<int, 9> matrix{};

    // Grey stays one channel unless a colour map turns it into B, G, R.
    int OutputChannels() const { return source->channels() == 3 || colourMap != nullptr ? 3 : 1; }

    template <class T>
    void GreyRow(const T* src, std::uint8_t* dst, int width) const {
        const std::uint8_t* table = lut.data();
        // Without a colour map the table gives the grey level directly; with one, that level picks
        // a colour, written blue, green, red.
        if (colourMap == nullptr) {
            for (int x = 0; x < width; ++x) dst[x] = table[src[x]];
            return;
        }
        const ColourTable& map = *colourMap;
        for (int x = 0; x < width; ++x, dst += 3) {
            const Rgb& c = map[table[src[x]]];
            dst[0] = c.blue;
            dst[1] = c.green;
            dst[2] = c.red;
        }
    }

    void ColourRow(const std::uint8_t* src, std::uint8_t* dst, int width) const {
        const std::uint8_t* table = lut.data();
        if (!hueSaturation) {
            for (int i = 0, n = width * 3; i < n; ++i) dst[i] = table[src[i]];
            return;
        }
        const auto& m = matrix;
        auto clamp8 = [](int v) {
            return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        };
        for (int x = 0; x < width; ++x, src += 3, dst += 3) {
            const int b = table[src[0]], g = table[src[1]], r = table[src[2]];
            // Adding 2048 before shifting by 12 divides by 4096 and rounds to nearest, so the
            // identity matrix returns each channel unchanged; results outside 0..255 are clamped.
            // The bytes are B, G, R while the matrix works in R, G, B, hence the crossed indices.
            dst[2] = clamp8((m[0] * r + m[1] * g + m[2] * b + 2048) >> 12);
            dst[1] = clamp8((m[3] * r + m[4] * g + m[5] * b + 2048) >> 12);
            dst[0] = clamp8((m[6] * r + m[7] * g + m[8] * b + 2048) >> 12);
        }
    }

    // Pixels x .. x+count-1 of row y into dst.
    void Row(int y, int x, int count, std::uint8_t* dst) const {
        // Colour sources are read at 8 bits per channel; grey sources at 16 or 8 bits by depth.
        if (source->channels() == 3) {
            ColourRow(source->ptr<std::uint8_t>(y) + static_cast<std::size_t>(x) * 3, dst, count);
        } else if (source->depth() == CV_16U) {
            GreyRow(source->ptr<std::uint16_t>(y) + x, dst, count);
        } else {
            GreyRow(source->ptr<std::uint8_t>(y) + x, dst, count);
        }
    }
    void Row(int y, std::uint8_t* dst) const { Row(y, 0, source->cols, dst); }

    // Makes every pixel and writes it where the geometry puts it.
    template <class OutputRow>
    void Place(const Geometry& geometry, const OutputRow& row) const {
        const bool turned = (geometry.quarterTurns & 1) != 0;
        // elemSize is the bytes per source pixel, so the look-ahead below measures correctly for
        // 16-bit grey and for colour alike.
        const std::size_t pixelBytes = source->elemSize();
        PlaceRows(
            source->cols, source->rows, OutputChannels(), geometry,
            [&](int y, int x, int count, std::uint8_t* scratch) {
                // A quarter turn reads a row a piece at a time, with pieces
                // of many other rows in between: ask for the row's next
                // piece while this one is made.
                if (turned && x + count < source->cols) {
                    const char* ahead = reinterpret_cast<const char*>(source->ptr(y)) +
                                        static_cast<std::size_t>(x + count) * pixelBytes;
                    // At most one more piece, and never past the row's end, requested in 64-byte
                    // steps. Example: a 4096-pixel grey piece at x = 0 of a 5000-pixel row asks
                    // for the remaining 904 bytes.
                    const std::size_t bytes =
                        static_cast<std::size_t>(std::min(count, source->cols - x - count)) * pixelBytes;
                    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(ahead + at, 0, 3);
                }
                Row(y, x, count, scratch);
                // Every piece is made in scratch, so PlaceRows copies or transposes it from there.
                return static_cast<const std::uint8_t*>(scratch);
            },
            row);
    }
};

// A new image invalidates both caches; the auto-levels tables depend on the image alone.
void Renderer::Reset(std::shared_ptr<const DecodedImage> image) {
    image_ = std::move(image);
    autoLevelsKnown_ = false;
    autoLevelsLut_.clear();
    displayAutoLevelsLut_.clear();
    Purge();
}

// Drops only the filtered copy; the auto-levels curve stays valid for the same image.
void Renderer::Purge() {
    preparedKnown_ = false;
    preparedFilters_.clear();
    prepared_.release();
}

const Lut8& Renderer::AutoLevels() {
    if (autoLevelsKnown_) return autoLevels_;
    // Needs an image from Reset with at least one frame; only the first frame is counted.
    const cv::Mat& frame = image_->frames.front();
    std::array<std::uint64_t, 256> histogram{};
    if (image_->monochrome) {
        // Count the stored values, then fold the counts through the display table.
        const std::vector<unsigned char>& display = image_->displayLut;
        // One counter per entry of the display table, so every stored value must lie below the
        // table's size.
        std::vector<std::uint64_t> counts(display.size(), 0);
        for (int y = 0; y < frame.rows; ++y) {
            if (frame.depth() == CV_16U) {
                const auto* row = frame.ptr<std::uint16_t>(y);
                for (int x = 0; x < frame.cols; ++x) ++counts[row[x]];
            } else {
                const auto* row = frame.ptr<std::uint8_t>(y);
                for (int x = 0; x < frame.cols; ++x) ++counts[row[x]];
            }
        }
        // The resulting histogram is in display levels, the values the curve is later applied to.
        for (std::size_t v = 0; v < counts.size(); ++v) histogram[display[v]] += counts[v];
    } else {
        // All three channels together: one curve for all keeps the hues.
        for (int y = 0; y < frame.rows; ++y) {
            const auto* row = frame.ptr<std::uint8_t>(y);
            for (int i = 0, n = frame.cols * 3; i < n; ++i) ++histogram[row[i]];
        }
    }
    autoLevels_ = AutoLevelsCurve(histogram);
    // A vector copy, so Prepare can hand it out through the same pointer type as the display
    // table.
    autoLevelsLut_.assign(autoLevels_.begin(), autoLevels_.end());
    if (image_->monochrome) {
        displayAutoLevelsLut_.resize(image_->displayLut.size());
        for (std::size_t v = 0; v < displayAutoLevelsLut_.size(); ++v) {
            // Composes the display table and the auto-levels curve into one table over stored
            // values, so the raw frame needs a single lookup per pixel.
            displayAutoLevelsLut_[v] = autoLevels_[image_->displayLut[v]];
        }
    }
    autoLevelsKnown_ = true;
    return autoLevels_;
}

Renderer::Prepared Renderer::Prepare(const RenderSettings& settings) {
    const cv::Mat& frame = image_->frames.front();
    const bool monochrome = image_->monochrome;
    if (settings.autoLevels) AutoLevels();

    if (settings.filters.empty()) {
        // Without filters the frame is used unchanged. A monochrome frame always needs its display
        // table to reach 8 bits, while a colour frame needs a table only for auto-levels. The
        // pointers stay valid until Reset.
        if (monochrome) return {&frame, settings.autoLevels ? &displayAutoLevelsLut_ : &image_->displayLut};
        return {&frame, settings.autoLevels ? &autoLevelsLut_ : nullptr};
    }

    // The filtered copy depends only on the auto-levels choice and the filter list, so changes to
    // tone, colour or geometry reuse it.
    if (!preparedKnown_ || preparedAutoLevels_ != settings.autoLevels || preparedFilters_ != settings.filters) {
        Pointwise levels;
        levels.source = &frame;
        const std::vector<std::uint8_t>* table =
            monochrome ? (settings.autoLevels ? &displayAutoLevelsLut_ : &image_->displayLut)
                       : (settings.autoLevels ? &autoLevelsLut_ : nullptr);
        if (table != nullptr) {
            levels.lut = *table;
        } else {
            // Colour without auto-levels has no table; an identity table lets Row run the same
            // lookup.
            levels.lut.resize(256);
            for (int i = 0; i < 256; ++i) levels.lut[i] = static_cast<std::uint8_t>(i);
        }
        // The levels are baked into an 8-bit picture before filtering. With no colour map or hue
        // set, levels keeps the frame's channel count.
        cv::Mat picture(frame.rows, frame.cols, monochrome ? CV_8UC1 : CV_8UC3);
        ForRows(frame.rows, frame.cols, [&](int first, int last) {
            for (int y = first; y < last; ++y) levels.Row(y, picture.ptr<std::uint8_t>(y));
        });
        ApplyFilters(picture, settings.filters);
        prepared_ = picture;
        preparedAutoLevels_ = settings.autoLevels;
        preparedFilters_ = settings.filters;
        preparedKnown_ = true;
    }
    // The copy already carries its levels, hence no table.
    return {&prepared_, nullptr};
}

Renderer::Pointwise Renderer::MakePointwise(const Prepared& prepared, const RenderSettings& settings,
                                            bool withColourMap) const {
    Pointwise p;
    p.source = prepared.source;
    const Lut8 tone = ToneCurve(settings.brightness, settings.contrast, settings.gamma, settings.negative);
    // A 16-bit source is looked up at all 65536 values in the prepared table; an 8-bit frame or
    // the filtered copy needs 256.
    const std::size_t size = prepared.source->depth() == CV_16U ? 65536 : 256;
    p.lut.resize(size);
    for (std::size_t v = 0; v < size; ++v) {
        const std::uint8_t level = prepared.lut != nullptr ? (*prepared.lut)[v] : static_cast<std::uint8_t>(v);
        // One table does both steps: a stored value goes to its display or auto level, then
        // through the tone curve.
        p.lut[v] = tone[level];
    }
    // UnplacedSpatialPicture passes false, so the map is applied only after the neighbourhood
    // adjustments.
    if (prepared.source->channels() == 1 && withColourMap) p.colourMap = settings.colourMap;
    if (prepared.source->channels() == 3 && settings.HasHueSaturation()) {
        p.hueSaturation = true;
        p.matrix = HueSaturationMatrix(settings.hue, settings.saturation);
    }
    return p;
}

cv::Mat Renderer::UnplacedSpatialPicture(const RenderSettings& settings) {
    const Prepared prepared = Prepare(settings);
    const Pointwise pointwise = MakePointwise(prepared, settings, false);
    const cv::Mat& source = *prepared.source;
    cv::Mat picture(source.rows, source.cols, pointwise.OutputChannels() == 3 ? CV_8UC3 : CV_8UC1);
    ForRows(source.rows, source.cols, [&](int first, int last) {
        for (int y = first; y < last; ++y) pointwise.Row(y, picture.ptr<std::uint8_t>(y));
    });
    // The adjustments run on grey levels before any colour map, and on colour sources after hue
    // and saturation.
    ApplySpatialAdjustments(picture, settings);
    if (picture.channels() == 1 && settings.colourMap != nullptr) {
        picture = MapThroughTable(picture, *settings.colourMap);
    }
    return picture;
}

cv::Mat Renderer::Picture(const RenderSettings& settings) {
    // No image, or an image without frames, gives an empty picture.
    if (!image_ || image_->frames.empty()) return {};
    // Neighbourhood steps need the whole picture in its own orientation first.
    if (settings.HasSpatialAdjustments()) return PlacePicture(UnplacedSpatialPicture(settings), settings.geometry);
    // Per-pixel work only: the pixels are made straight into the placed picture in one pass.
    const Prepared prepared = Prepare(settings);
    const Pointwise pointwise = MakePointwise(prepared, settings, true);
    const cv::Mat& source = *prepared.source;
    cv::Mat picture(PlacedSize(source.cols, source.rows, settings.geometry),
                    pointwise.OutputChannels() == 3 ? CV_8UC3 : CV_8UC1);
    pointwise.Place(settings.geometry, [&](int r) { return picture.ptr<std::uint8_t>(r); });
    return picture;
}

WsmBitmapBlock* Renderer::Bitmap(const RenderSettings& settings) {
    if (!image_ || image_->frames.empty()) return nullptr;
    if (settings.HasSpatialAdjustments()) {
        const cv::Mat picture = UnplacedSpatialPicture(settings);
        const cv::Size size = PlacedSize(picture.cols, picture.rows, settings.geometry);
        WsmBitmapBlock* block = AllocateBitmap(size.width, size.height, picture.channels() * 8);
        if (block == nullptr) return nullptr;
        const int channels = picture.channels();
        // The unplaced picture is placed straight into the block's rows, with no placed cv::Mat in
        // between.
        PlaceRows(
            picture.cols, picture.rows, channels, settings.geometry,
            [&](int y, int x, int, std::uint8_t*) {
                // produce answers pointers into the picture itself, so its scratch is never used
                // and PlaceRows copies from there.
                return picture.ptr<std::uint8_t>(y) + static_cast<std::size_t>(x) * channels;
            },
            [&](int r) { return PictureRow(block, r); });
        return block;
    }
    // Nothing but per-pixel work: straight from the source into the block's
    // rows, each in the place the geometry gives it.
    const Prepared prepared = Prepare(settings);
    const Pointwise pointwise = MakePointwise(prepared, settings, true);
    const cv::Mat& source = *prepared.source;
    const cv::Size size = PlacedSize(source.cols, source.rows, settings.geometry);
    // A failed allocation returns nullptr before any pixel is made.
    WsmBitmapBlock* block = AllocateBitmap(size.width, size.height, pointwise.OutputChannels() * 8);
    if (block == nullptr) return nullptr;
    pointwise.Place(settings.geometry, [&](int r) { return PictureRow(block, r); });
    return block;
}

}  // namespace wessomar
