/*
 * Builds five 256-entry false-colour tables: grey, warm, fire, cool and a blue-grey ramp. GetTable
 * copies one of them and paints up to three marked grey levels over it, each with a darker, greyer
 * halo on both sides. The halo colours come from a round trip through a 0–240
 * hue/lightness/saturation scale and must be derived again whenever a mark colour changes.
 * IsodensityDots stores grey values in three slots in turn and passes them, and the mark width, to
 * its owner's colour table.
 */
#include "proc2d/color_table.h"

#include <algorithm>

#include "proc2d/image_processor.h"

namespace proc2d {

namespace {

// Range of hue, lightness and saturation in the HLS helpers; hue 240 is a full turn.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue reported for greys, where hue has no meaning (160).
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

unsigned char Byte(int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); }

ColorEntry Entry(int red, int green, int blue) { return ColorEntry{Byte(red), Byte(green), Byte(blue), 0}; }

// The packed layout keeps red in the low byte, green in the next and blue in the third.
ColorEntry FromPacked(PackedColor color) {
    return ColorEntry{static_cast<unsigned char>(color & 0xff), static_cast<unsigned char>((color >> 8) & 0xff),
                      static_cast<unsigned char>((color >> 16) & 0xff), 0};
}

// The blue-grey ramp: a smooth line through these levels, from near black to white.
struct RampAnchor {
    int level, red, green, blue;
};
constexpr RampAnchor kBlueGreyAnchors[] = {
    {0, 1, 1, 1},         {1, 1, 2, 3},         {2, 2, 3, 4},         {64, 48, 65, 82},
    {128, 109, 128, 148}, {192, 176, 192, 208}, {254, 254, 254, 254}, {255, 255, 255, 255},
};

int Interpolate(int from, int to, int position, int length) {
    // Rounded to the nearest integer, for non-negative values.
    return from + ((to - from) * position * 2 + (to >= from ? length : -length)) / (2 * length);
}

void BuildBlueGreyRamp(ColorTableEntries& table) {
    constexpr int count = static_cast<int>(sizeof(kBlueGreyAnchors) / sizeof(kBlueGreyAnchors[0]));
    for (int a = 0; a + 1 < count; ++a) {
        const RampAnchor& from = kBlueGreyAnchors[a];
        const RampAnchor& to = kBlueGreyAnchors[a + 1];
        const int length = to.level - from.level;
        // Neighbouring segments share a level, and both write the same anchor colour to it.
        for (int i = from.level; i <= to.level; ++i) {
            const int position = i - from.level;
            table[i] = Entry(Interpolate(from.red, to.red, position, length),
                             Interpolate(from.green, to.green, position, length),
                             Interpolate(from.blue, to.blue, position, length));
        }
    }
}

}  // namespace

void RgbToHls(PackedColor color, int& hue, int& lightness, int& saturation) {
    const int red = static_cast<int>(color & 0xff);
    const int green = static_cast<int>((color >> 8) & 0xff);
    const int blue = static_cast<int>((color >> 16) & 0xff);
    const int mx = std::max({red, green, blue});
    const int mn = std::min({red, green, blue});
    // Rounds (max + min) × 240 / 510. Pure red (255, 0, 0) gives (61200 + 255) / 510 = 120.
    lightness = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (mx == mn) {
        saturation = 0;
        hue = kUndefinedHue;
        return;
    }
    if (lightness <= kHlsMax / 2) {
        // Each of these divisions is rounded. For pure red: (255 × 240 + 127) / 255 = 240.
        saturation = ((mx - mn) * kHlsMax + (mx + mn) / 2) / (mx + mn);
    } else {
        saturation = ((mx - mn) * kHlsMax + (2 * kRgbMax - mx - mn) / 2) / (2 * kRgbMax - mx - mn);
    }
    const int d = mx - mn;
    // Each delta is how far a channel lies below the maximum, in sixths of a turn (40 units). For
    // pure red, red = 0 and green = blue = 40, so the hue is 0.
    const int redDelta = ((mx - red) * (kHlsMax / 6) + d / 2) / d;
    const int greenDelta = ((mx - green) * (kHlsMax / 6) + d / 2) / d;
    const int blueDelta = ((mx - blue) * (kHlsMax / 6) + d / 2) / d;
    if (red == mx) {
        hue = blueDelta - greenDelta;
    } else if (green == mx) {
        hue = kHlsMax / 3 + redDelta - blueDelta;
    } else {
        hue = 2 * kHlsMax / 3 + greenDelta - redDelta;
    }
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
}

// Gives one channel on the 0–240 scale. The hue is wrapped once into the range, then treated as a
// ramp up from m1 over the first sixth, m2 up to half a turn, a ramp down to two thirds, and m1
// after that.
int HueToRgb(int m1, int m2, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return m1 + ((m2 - m1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return m2;
    if (hue < kHlsMax * 2 / 3) return m1 + ((m2 - m1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return m1;
}

PackedColor HlsToRgb(int hue, int lightness, int saturation) {
    if (saturation == 0) {
        const int grey = lightness * kRgbMax / kHlsMax;
        return PackColor(std::clamp(grey, 0, 255), std::clamp(grey, 0, 255), std::clamp(grey, 0, 255));
    }
    // Hue 0, lightness 120, saturation 240 gives m2 = 240 and m1 = 0. Red then reads hue 80, which
    // is m2 = 240 and scales to 255. Green reads hue 0, which is m1 = 0. Blue reads hue −80
    // wrapped to 160, which is m1 = 0. The result is pure red.
    const int m2 = lightness <= kHlsMax / 2 ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                                            : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * lightness - m2;
    const int red = (HueToRgb(m1, m2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    const int green = (HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    const int blue = (HueToRgb(m1, m2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    return PackColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

ColorTable::ColorTable() {
    ColorTableEntries& grey = tables_[0];
    ColorTableEntries& warm = tables_[1];
    ColorTableEntries& fire = tables_[2];
    ColorTableEntries& cool = tables_[3];
    for (int i = 0; i < kColorTableSize; ++i) {
        grey[i] = Entry(i, i, i);

        if (i <= 64) {
            // Red climbs by 4 per level, clamped to 255 at level 64. The other two segments run on
            // from it: at 65 red falls from 254 while green climbs, and at 129 blue starts to
            // climb.
            warm[i] = Entry(std::min(4 * i, 255), 0, i < 5 ? 1 : 0);
        } else if (i <= 128) {
            const int k = i - 65;
            warm[i] = Entry((16296 - 88 * k) / 64, std::min(4 * (k + 1), 255), 0);
        } else if (i <= 192) {
            const int k = i - 129;
            warm[i] = Entry((10584 - 168 * k) / 64, (16256 - 128 * k) / 64, std::min(4 * (k + 1), 255));
        } else {
            warm[i] = Entry(4 * (i - 192), (8320 + 128 * (i - 193)) / 64, 255);
        }

        int red = 0, green = 0, blue = 0;
        if (i < 64) {
            red = i;
            green = i / 2;
            blue = std::max(i / 4, i / 2 - 6);
        } else {
            // Red reaches 255 at level 127 and green reaches 255 at 223. Blue falls from 24 at
            // level 64 to 0 at 88, stays at 0, then climbs by 4 from 192.
            red = i <= 127 ? 64 + 191 * (i - 64) / 63 : 255;
            green = i <= 223 ? 32 + 223 * (i - 64) / 159 : 255;
            blue = i <= 88 ? 88 - i : (i <= 191 ? 0 : 4 * (i - 192));
        }
        fire[i] = Entry(red, green, blue);

        // Red and green trail blue by 16 levels and are floored at 0.
        cool[i] = Entry(std::max(i - 16, 0), std::max(i - 16, 0), i);
    }
    BuildBlueGreyRamp(tables_[4]);

    markColors_ = {Entry(255, 168, 168), Entry(128, 128, 255), Entry(128, 255, 128)};
    markValues_ = {-1, -1, -1};
    markWidth_ = 0;
    // Must follow any change of mark colour; the tables never change after construction.
    DeriveHaloColors();
}

void ColorTable::DeriveHaloColors() {
    for (int index = 0; index < 3; ++index) {
        const ColorEntry& mark = markColors_[index];
        int hue = 0, lightness = 0, saturation = 0;
        RgbToHls(PackColor(mark.red, mark.green, mark.blue), hue, lightness, saturation);
        // A darker, greyer companion; kept on the scale for light and pale marks.
        lightness = std::clamp(lightness - 20, 0, kHlsMax);
        saturation = std::clamp(saturation - 40, 0, kHlsMax);
        haloColors_[index] = FromPacked(HlsToRgb(hue, lightness, saturation));
    }
}

// `out` must have room for all 256 entries. A table number outside 1–4 gives the grey table.
bool ColorTable::GetTable(int number, bool markExtremes, ColorEntry* out) const {
    if (out == nullptr) return false;
    const ColorTableEntries& source = (number >= 1 && number <= 4) ? tables_[number] : tables_[0];
    std::copy(source.begin(), source.end(), out);
    if (markExtremes) {
        out[0] = Entry(0, 0, 255);
        out[255] = Entry(0, 255, 0);
    }
    // Wide arithmetic: a width or value near the int limits must not wrap
    // into an index inside the table.
    const long long w = markWidth_;
    // Paints [v − w, v + w] in the mark colour and the bands 2w + 1 further out on each side in
    // its halo, all clipped to 0–255. With v = 100 and w = 2, the mark covers 98–102 and the halos
    // cover 103–107 and 93–97. A later mark overwrites an earlier one where they meet, and a
    // negative value leaves its slot unpainted.
    for (int index = 0; index < 3; ++index) {
        const long long v = markValues_[index];
        if (v < 0) continue;
        const long long first = std::max(v - w, 0LL);
        const long long last = std::min(v + w, 255LL);
        for (long long b = first; b <= last; ++b) {
            out[b] = markColors_[index];
            if (b + 2 * w + 1 <= 255) out[b + 2 * w + 1] = haloColors_[index];
            if (b - 2 * w - 1 >= 0) out[b - 2 * w - 1] = haloColors_[index];
        }
    }
    return true;
}

void ColorTable::SetMarkValues(int first, int second, int third) { markValues_ = {first, second, third}; }

void ColorTable::SetMarkWidth(int width) { markWidth_ = width; }

void ColorTable::SetMarkColor(int index, int red, int green, int blue) {
    // Indexes outside 0–2 are ignored.
    if (index < 0 || index > 2) return;
    markColors_[index] = Entry(red, green, blue);
    DeriveHaloColors();
}

IsodensityDots::IsodensityDots(ImageProcessor* owner) : owner_(owner) {}

void IsodensityDots::HandValues() {
    if (owner_ != nullptr) owner_->GetColorTable().SetMarkValues(values_[0], values_[1], values_[2]);
}

int IsodensityDots::AddValue(int grey) {
    // Cycles through slots 0, 1 and 2 by the counter; the extra + 3 keeps a negative counter in
    // range, so −1 gives slot 2.
    lastSlot_ = ((counter_ % 3) + 3) % 3;
    ++counter_;
    values_[lastSlot_] = grey;
    HandValues();
    return lastSlot_;
}

void IsodensityDots::Clear() {
    values_ = {-1, -1, -1};
    // The counter goes back to the start set by SetCount, so the next value lands in the same slot
    // as after that call.
    counter_ = counterStart_;
    HandValues();
}

// Sets only which slot comes next; the stored values and the table's marks stay as they are.
void IsodensityDots::SetCount(int n) {
    counter_ = n;
    counterStart_ = n;
}

void IsodensityDots::SetWidth(int width) {
    width_ = width;
    // Unlike the values, the width is kept here even when there is no owner.
    if (owner_ != nullptr) owner_->GetColorTable().SetMarkWidth(width);
}

void IsodensityDots::GetValues(int& first, int& second, int& third) const {
    first = values_[0];
    second = values_[1];
    third = values_[2];
}

void IsodensityDots::SetValues(int first, int second, int third) {
    values_ = {first, second, third};
    // Passed on at once, so the owner's next GetTable paints the new values.
    HandValues();
}

}  // namespace proc2d
