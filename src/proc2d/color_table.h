#pragma once
// The system's own colour tables for 8-bit processed images, with optional
// marking of the darkest and brightest levels and up to three isodensity
// marks (grey-level bands in a mark colour with a darker halo on both sides),
// and the picked marks themselves.

#include <array>
#include <cstdint>

namespace proc2d {

class ImageProcessor;

// One colour table entry: red, green, blue and a byte that is not read.
struct ColorEntry {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char reserved = 0;
};

inline constexpr int kColorTableSize = 256;
using ColorTableEntries = std::array<ColorEntry, kColorTableSize>;

// A colour packed as red | green << 8 | blue << 16.
using PackedColor = std::uint32_t;
inline constexpr PackedColor PackColor(int red, int green, int blue) {
    return static_cast<PackedColor>(red & 0xff) | static_cast<PackedColor>(green & 0xff) << 8 |
           static_cast<PackedColor>(blue & 0xff) << 16;
}

// Hue, lightness and saturation on a 0 to 240 scale (integer arithmetic).
void RgbToHls(PackedColor color, int& hue, int& lightness, int& saturation);
PackedColor HlsToRgb(int hue, int lightness, int saturation);
int HueToRgb(int m1, int m2, int hue);

class ColorTable {
public:
    // Builds the five tables, the mark colours and their halos; no marks.
    ColorTable();

    // Copies table 1 to 4 for those numbers and the grey table 0 for any
    // other, with the extreme levels marked (0 blue, 255 green) when asked,
    // and the isodensity marks drawn over it. False for a null output.
    [[nodiscard]] bool GetTable(int number, bool markExtremes, ColorEntry* out) const;
    // Into a table of the caller's: never null, so always true.
    bool GetTable(int number, bool markExtremes, ColorTableEntries& out) const {
        return GetTable(number, markExtremes, out.data());
    }

    // Grey levels of the three marks (-1 = no mark).
    void SetMarkValues(int first, int second, int third);
    // Half-width of a mark band.
    void SetMarkWidth(int width);
    // Replaces the colour of mark index (0 to 2; others are ignored) and
    // derives every halo colour again. Channels are clamped to 0..255.
    void SetMarkColor(int index, int red, int green, int blue);

    const ColorEntry& MarkColor(int index) const { return markColors_[index]; }
    const ColorEntry& HaloColor(int index) const { return haloColors_[index]; }
    int MarkValue(int index) const { return markValues_[index]; }
    int MarkWidth() const { return markWidth_; }

private:
    void DeriveHaloColors();

    std::array<ColorTableEntries, 5> tables_;
    std::array<ColorEntry, 3> markColors_;
    std::array<ColorEntry, 3> haloColors_;
    std::array<int, 3> markValues_;
    int markWidth_ = 0;
};

// The isodensity marks picked on an image: three grey values filled in turn.
class IsodensityDots {
public:
    explicit IsodensityDots(ImageProcessor* owner);
    virtual ~IsodensityDots() = default;

    // Puts the grey value into the next slot (counter mod 3), hands the three
    // values to the owner's colour table and answers the slot taken.
    int AddValue(int grey);
    // All values -1, the counter back to its start.
    void Clear();
    // The next pick goes to slot n mod 3, also after a Clear.
    void SetCount(int n);
    void SetWidth(int width);
    void GetValues(int& first, int& second, int& third) const;
    void SetValues(int first, int second, int third);

    int GetWidth() const { return width_; }
    int GetLastSlot() const { return lastSlot_; }

private:
    void HandValues();

    int width_ = 0;
    int lastSlot_ = 0;
    std::array<int, 3> values_{-1, -1, -1};
    int counter_ = 0;
    int counterStart_ = 0;
    ImageProcessor* owner_;
};

}  // namespace proc2d
