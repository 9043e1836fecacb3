/*
 * Keeps a copy of 256 grey-level counts and draws them as a bar chart coloured through a
 * brightness, contrast and gamma window. DrawImage and Draw produce nothing until SetCounts has
 * succeeded, and Free drops the counts again. MakeWindow turns the three settings into a linear
 * map plus a gamma hyperbola, which Level applies to each grey level of the chart and WindowLevel
 * to single levels.
 */
#include "proc2d/histogram_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace proc2d {

// Exactly 256 counts are read from the caller. The buffer is allocated once and reused by later
// calls, and the maximum is stored as given.
bool HistogramPicture::SetCounts(const unsigned int* counts, unsigned int maximum) {
    if (counts == nullptr) return false;
    if (!counts_) {
        counts_.reset(new (std::nothrow) unsigned int[kColorTableSize]);
        if (!counts_) return false;
    }
    std::memcpy(counts_.get(), counts, sizeof(unsigned int) * kColorTableSize);
    maximum_ = maximum;
    valid_ = 1;
    return true;
}

void HistogramPicture::Free() {
    counts_.reset();
    maximum_ = 0;
    valid_ = 0;
}

namespace {

struct Window {
    double slope = 1.0;
    double offset = 0.0;
    double gamma = 0.0;
    double a = 0.0, b = 0.0, k = 0.0;
};

Window MakeWindow(int brightness, int contrast, int gamma) {
    const double c = std::clamp(static_cast<double>(brightness), -128.0, 127.0);
    const double d = std::clamp(static_cast<double>(contrast), -128.0, 127.0);
    const double g = std::clamp(static_cast<double>(gamma), -128.0, 127.0);
    Window w;
    // Positive contrast steepens the map (64 gives slope 2), negative contrast flattens it (-64
    // gives 0.5). The offset maps level 127 to 127 + brightness x slope.
    w.slope = d >= 0 ? 128.0 / (128.0 - d) : (d + 128.0) / 128.0;
    w.offset = 127.0 - (127.0 - c) * w.slope;
    w.gamma = g;
    // The gamma curve is a hyperbola through (0, 0) and (255, 255).
    double f = 0.0;
    if (g > 0) {
        // These a, b and k make k / (b - m) + a give 0 at m = 0 and 255 at m = 255. Gamma 64 gives
        // f = -32, a = -32, b = 287, k = 9184, so level 128 becomes 26; gamma -64 swaps a and b
        // and gives 230.
        f = (128.0 - g) * (128.0 - g) / (2.0 * (128.0 - g) - 256.0);
        w.a = f;
        w.b = 255.0 - f;
    } else if (g < 0) {
        f = (g + 128.0) * (g + 128.0) / (2.0 * (g + 128.0) - 256.0);
        w.b = f;
        w.a = 255.0 - f;
    }
    w.k = (f - 255.0) * f;
    return w;
}

int ClampLevel(double value) {
    // The integer part first, as the chart has always done.
    const double whole = value > 1e6 ? 1e6 : (value < -1e6 ? -1e6 : value);
    return std::clamp(static_cast<int>(whole), 0, 255);
}

int Level(const Window& w, int i, bool invert) {
    int m = ClampLevel(i * w.slope + w.offset + 0.5);
    if (w.gamma != 0.0) {
        // Gamma -128 gives f = 0 and so 0 / 0 at m = 0, and that case maps every level to 255.
        m = w.gamma <= -128.0 ? 255 : ClampLevel(w.k / (w.b - m) + w.a + 0.5);
    }
    return invert ? 255 - m : m;
}

}  // namespace

int WindowLevel(int level, int brightness, int contrast, int gamma, bool invert) {
    return Level(MakeWindow(brightness, contrast, gamma), level, invert);
}

bool HistogramPicture::DrawImage(wxImage& out, int brightness, int contrast, int gamma, bool invert,
                                 const ColorEntry* table) const {
    if (!counts_ || valid_ == 0) return false;
    try {
        const Window window = MakeWindow(brightness, contrast, gamma);
        wxImage image(kColorTableSize, kColorTableSize, false);
        if (!image.IsOk()) return false;
        unsigned char* data = image.GetData();
        // A count equal to the maximum gives a 230-row bar, and larger counts are capped at the
        // full 256 rows.
        for (int i = 0; i < kColorTableSize; ++i) {
            // An empty histogram (maximum 0) draws no bars.
            const int bar = maximum_ == 0 ? 0
                                          : std::min(static_cast<int>(static_cast<double>(counts_[i]) /
                                                                      static_cast<double>(maximum_) * 230.4),
                                                     kColorTableSize);
            // The table is read at the windowed level m, 0 to 255, so it needs 256 entries.
            const int m = Level(window, i, invert);
            ColorEntry colour{static_cast<unsigned char>(m), static_cast<unsigned char>(m),
                              static_cast<unsigned char>(m), 0};
            if (table != nullptr) colour = table[m];
            for (int row = 0; row < kColorTableSize; ++row) {
                // Rows are filled from the bottom row upwards.
                const bool inBar = row >= kColorTableSize - bar;
                // Three bytes per pixel in rows of 256 pixels. Every pixel is written, so the
                // uncleared image needs no fill.
                unsigned char* pixel = data + (static_cast<std::ptrdiff_t>(row) * kColorTableSize + i) * 3;
                pixel[0] = inBar ? colour.red : 190;
                pixel[1] = inBar ? colour.green : 190;
                pixel[2] = inBar ? colour.blue : 190;
            }
        }
        out = image;
        return true;
    } catch (...) {
        return false;
    }
}

bool HistogramPicture::Draw(wxBitmap& out, int brightness, int contrast, int gamma, bool invert,
                            const ColorEntry* table) const {
    try {
        wxImage image;
        if (!DrawImage(image, brightness, contrast, gamma, invert, table)) return false;
        // out is assigned even when the resulting bitmap is not usable; the result then reports
        // false.
        out = wxBitmap(image);
        return out.IsOk();
    } catch (...) {
        return false;
    }
}

}  // namespace proc2d
