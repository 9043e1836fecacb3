#include "processing/colour_tables.h"

#include <algorithm>

namespace wessomar {

namespace {

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Red through yellow to a light blue.
ColourTable MakeTable1() {
    ColourTable t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i <= 64) {
            r = std::min(4 * i, 255);
            b = i < 5 ? 1 : 0;
        } else if (i <= 128) {
            const int k = i - 65;
            r = (16296 - 88 * k) / 64;
            g = std::min(4 * (k + 1), 255);
        } else if (i <= 192) {
            const int k = i - 129;
            r = (10584 - 168 * k) / 64;
            g = (16256 - 128 * k) / 64;
            b = std::min(4 * (k + 1), 255);
        } else {
            r = 4 * (i - 192);
            g = (8320 + 128 * (i - 193)) / 64;
            b = 255;
        }
        t[i] = {Byte(r), Byte(g), Byte(b)};
    }
    return t;
}

// A warm ramp from dark brown through orange to white.
ColourTable MakeTable2() {
    ColourTable t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < 64) {
            r = i;
            g = i / 2;
            b = std::max(i / 4, i / 2 - 6);
        } else {
            r = i <= 127 ? 64 + 191 * (i - 64) / 63 : 255;
            g = i <= 223 ? 32 + 223 * (i - 64) / 159 : 255;
            b = i <= 88 ? 88 - i : (i <= 191 ? 0 : 4 * (i - 192));
        }
        t[i] = {Byte(r), Byte(g), Byte(b)};
    }
    return t;
}

// Grey with a blue cast in the darks.
ColourTable MakeTable3() {
    ColourTable t{};
    for (int i = 0; i < 256; ++i) {
        const auto rg = Byte(std::max(i - 16, 0));
        t[i] = {rg, rg, Byte(i)};
    }
    return t;
}

// A blue-grey ramp from near black to white: green follows the grey level,
// red runs a little below it and blue a little above. Made by straight pieces
// between these fixed entries.
ColourTable MakeTable4() {
    struct Anchor {
        int level;
        int r, g, b;
    };
    static constexpr Anchor kAnchors[] = {
        {0, 1, 1, 1},         {1, 1, 2, 3},         {2, 2, 3, 4},         {64, 48, 65, 82},
        {128, 109, 128, 148}, {192, 176, 192, 208}, {254, 254, 254, 254}, {255, 255, 255, 255},
    };
    ColourTable t{};
    for (std::size_t a = 0; a + 1 < std::size(kAnchors); ++a) {
        const Anchor& lo = kAnchors[a];
        const Anchor& hi = kAnchors[a + 1];
        const int span = hi.level - lo.level;
        for (int i = lo.level; i <= hi.level; ++i) {
            const int k = i - lo.level;
            auto mix = [&](int x, int y) {
                return Byte(x + ((y - x) * k * 2 + span) / (2 * span));
            };
            t[i] = {mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b)};
        }
    }
    return t;
}

}  // namespace

const ColourTable* SystemColourTable(int number) {
    static const ColourTable kTables[4] = {MakeTable1(), MakeTable2(), MakeTable3(), MakeTable4()};
    if (number < 1 || number > 4) return nullptr;
    return &kTables[number - 1];
}

}  // namespace wessomar
