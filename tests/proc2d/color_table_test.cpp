// The system's colour tables, isodensity marks and the hue/lightness/saturation conversions.

#include <climits>

#include <gtest/gtest.h>

#include "proc2d/color_table.h"
#include "proc2d/image_processor.h"

namespace {

using proc2d::ColorEntry;
using proc2d::ColorTable;
using proc2d::ColorTableEntries;

::testing::AssertionResult Is(const ColorEntry& e, int red, int green, int blue) {
    // The channels are cast to int so that the failure message prints them as numbers.
    if (e.red == red && e.green == green && e.blue == blue) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(e.red) << "," << int(e.green) << "," << int(e.blue)
                                         << ") instead of (" << red << "," << green << "," << blue << ")";
}

// The EXPECT marks a refused table as a failure. The entries are still returned, so the caller's
// checks keep running.
ColorTableEntries Table(const ColorTable& table, int number, bool extremes = false) {
    ColorTableEntries entries;
    EXPECT_TRUE(table.GetTable(number, extremes, entries));
    return entries;
}

// Table 0 is the grey identity. Table 1 changes ramp at levels 64, 128 and 192. Table 3 keeps blue
// equal to the level and puts red and green 16 lower, down to 0; level 100 gives 84, 84, 100 and
// level 16 gives 0, 0, 16.
TEST(ColorTable, AnchorEntriesOfTheFiveTables) {
    const ColorTable table;
    struct Case {
        int number, level, red, green, blue;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 200, 200, 200, 200},
        // table 1: black-red, red-yellow, yellow-blue, blue-white ramps
        {1, 0, 0, 0, 1},
        {1, 4, 16, 0, 1},
        {1, 5, 20, 0, 0},
        {1, 64, 255, 0, 0},
        {1, 65, 254, 4, 0},
        {1, 128, 168, 255, 0},
        {1, 129, 165, 254, 4},
        {1, 192, 0, 128, 255},
        {1, 193, 4, 130, 255},
        {1, 255, 252, 254, 255},
        // table 2
        {2, 0, 0, 0, 0},
        {2, 20, 20, 10, 5},
        {2, 63, 63, 31, 25},
        {2, 64, 64, 32, 24},
        {2, 88, 136, 65, 0},
        {2, 127, 255, 120, 0},
        {2, 191, 255, 210, 0},
        {2, 192, 255, 211, 0},
        {2, 223, 255, 255, 124},
        {2, 255, 255, 255, 252},
        // table 3
        {3, 0, 0, 0, 0},
        {3, 16, 0, 0, 16},
        {3, 100, 84, 84, 100},
        {3, 255, 239, 239, 255},
        // table 4: the blue-grey ramp through its fixed levels
        {4, 0, 1, 1, 1},
        {4, 1, 1, 2, 3},
        {4, 2, 2, 3, 4},
        {4, 64, 48, 65, 82},
        {4, 128, 109, 128, 148},
        {4, 192, 176, 192, 208},
        {4, 254, 254, 254, 254},
        {4, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Is(Table(table, c.number)[c.level], c.red, c.green, c.blue))
            << "table " << c.number << " level " << c.level;
    }
}

// Checks the blue-grey ramp for all 256 levels. No channel falls as the level rises, red never
// exceeds green, blue is never below green, and green stays within 3 of the level.
TEST(ColorTable, BlueGreyRampRisesSmoothlyBlueAboveRedBelow) {
    const ColorTableEntries ramp = Table(ColorTable(), 4);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(ramp[i].red, ramp[i - 1].red) << i;
        EXPECT_GE(ramp[i].green, ramp[i - 1].green) << i;
        EXPECT_GE(ramp[i].blue, ramp[i - 1].blue) << i;
        EXPECT_LE(ramp[i].red, ramp[i].green) << i;
        EXPECT_GE(ramp[i].blue, ramp[i].green) << i;
        EXPECT_LE(std::abs(int(ramp[i].green) - i), 3) << i;
    }
}

// Numbers 7, -1 and 5 all fall back to the grey identity.
TEST(ColorTable, OtherNumbersGiveGreyAndExtremesAreMarked) {
    const ColorTable table;
    for (int number : {7, -1, 5}) {
        const ColorTableEntries t = Table(table, number);
        for (int i = 0; i < 256; ++i) ASSERT_TRUE(Is(t[i], i, i, i)) << number << " " << i;
    }
    // With the extremes flag, only levels 0 and 255 change: 0 turns blue and 255 turns green,
    // while 1 and 254 stay grey.
    const ColorTableEntries marked = Table(table, 0, true);
    EXPECT_TRUE(Is(marked[0], 0, 0, 255));
    EXPECT_TRUE(Is(marked[255], 0, 255, 0));
    EXPECT_TRUE(Is(marked[1], 1, 1, 1));
    EXPECT_TRUE(Is(marked[254], 254, 254, 254));
    // A null entry pointer makes GetTable return false instead of writing.
    EXPECT_FALSE(table.GetTable(0, false, static_cast<ColorEntry*>(nullptr)));
}

// Width 2 around value 100 marks 98 to 102, which is value ± width. The halo covers five levels on
// each side, 93 to 97 and 103 to 107, and 92 and 108 stay grey.
TEST(ColorTable, MarkBandAndHalo) {
    ColorTable table;
    table.SetMarkWidth(2);
    table.SetMarkValues(100, -1, -1);
    const ColorEntry mark = table.MarkColor(0);
    const ColorEntry halo = table.HaloColor(0);
    const ColorTableEntries t = Table(table, 0);
    for (int level = 90; level <= 110; ++level) {
        if (level >= 98 && level <= 102) {
            EXPECT_TRUE(Is(t[level], mark.red, mark.green, mark.blue)) << level;
        } else if ((level >= 93 && level <= 97) || (level >= 103 && level <= 107)) {
            EXPECT_TRUE(Is(t[level], halo.red, halo.green, halo.blue)) << level;
        } else {
            EXPECT_TRUE(Is(t[level], level, level, level)) << level;
        }
    }

    // Near the bottom: the band is cut at 0 and no halo lies below it.
    table.SetMarkWidth(3);
    // Value 1 in slot 1 with width 3: the band would reach below 0, so it stops at level 0,
    // covering 0 to 4. Levels 5 and 6 stay grey, and the halo above lies on 7 to 11.
    table.SetMarkValues(-1, 1, -1);
    const ColorEntry mark1 = table.MarkColor(1);
    const ColorEntry halo1 = table.HaloColor(1);
    const ColorTableEntries low = Table(table, 0);
    for (int level = 0; level <= 4; ++level) EXPECT_TRUE(Is(low[level], mark1.red, mark1.green, mark1.blue));
    for (int level = 5; level <= 6; ++level) EXPECT_TRUE(Is(low[level], level, level, level));
    for (int level = 7; level <= 11; ++level) EXPECT_TRUE(Is(low[level], halo1.red, halo1.green, halo1.blue));
    EXPECT_TRUE(Is(low[12], 12, 12, 12));
}

// Computing value ± width at the int limits must not overflow or index outside the 256 entries. A
// width of INT_MAX stretches the band over every level, even from a value of INT_MAX.
TEST(ColorTable, WidthsAndValuesAtTheIntLimitsStayInsideTheTable) {
    struct Case {
        int value, width;
        bool allMarked;  // otherwise the grey table is untouched
    };
    const Case cases[] = {
        {100, INT_MAX, true},      // the band covers every level, no halo fits
        {100, INT_MIN, false},     // a negative width is no band
        {INT_MAX, 0, false},       // a value beyond the table
        {INT_MAX, INT_MAX, true},  // its band still reaches down over the table
    };
    for (const Case& c : cases) {
        ColorTable table;
        table.SetMarkWidth(c.width);
        table.SetMarkValues(c.value, -1, -1);
        const ColorEntry mark = table.MarkColor(0);
        const ColorTableEntries t = Table(table, 0);
        for (int level : {0, 1, 100, 254, 255}) {
            if (c.allMarked) {
                EXPECT_TRUE(Is(t[level], mark.red, mark.green, mark.blue)) << c.value << "/" << c.width << " " << level;
            } else {
                EXPECT_TRUE(Is(t[level], level, level, level)) << c.value << "/" << c.width << " " << level;
            }
        }
    }
}

// Width 0 gives a one-level band. Slot 1 is drawn after slot 0, so its halo at 50 covers slot 0's
// mark.
TEST(ColorTable, LaterMarksOverwriteEarlierOnes) {
    ColorTable table;
    table.SetMarkWidth(0);
    table.SetMarkValues(50, 51, -1);
    const ColorTableEntries t = Table(table, 0);
    const ColorEntry second = table.MarkColor(1);
    const ColorEntry secondHalo = table.HaloColor(1);
    EXPECT_TRUE(Is(t[50], secondHalo.red, secondHalo.green, secondHalo.blue));  // halo of 51 over mark 50
    EXPECT_TRUE(Is(t[51], second.red, second.green, second.blue));
}

TEST(ColorTable, MarkColoursAndDerivedHalos) {
    ColorTable table;
    EXPECT_TRUE(Is(table.MarkColor(0), 255, 168, 168));
    EXPECT_TRUE(Is(table.MarkColor(1), 128, 128, 255));
    EXPECT_TRUE(Is(table.MarkColor(2), 128, 255, 128));
    for (int i = 0; i < 3; ++i) {
        // The halo is darker than its mark.
        const ColorEntry mark = table.MarkColor(i);
        const ColorEntry halo = table.HaloColor(i);
        EXPECT_LT(halo.red + halo.green + halo.blue, mark.red + mark.green + mark.blue) << i;
    }
    // Slot 3 is out of range, so slot 2 keeps its built-in 128, 255, 128.
    table.SetMarkColor(3, 1, 2, 3);  // ignored
    EXPECT_TRUE(Is(table.MarkColor(2), 128, 128 + 127, 128));

    // Out-of-range channels and extreme colours stay on their scales.
    table.SetMarkColor(0, 300, -20, 0);
    EXPECT_TRUE(Is(table.MarkColor(0), 255, 0, 0));
    // A black mark has nothing to darken, so its halo stays black. A white mark's halo stays grey,
    // with equal channels, but is darker than white.
    table.SetMarkColor(1, 0, 0, 0);
    EXPECT_TRUE(Is(table.HaloColor(1), 0, 0, 0));
    table.SetMarkColor(2, 255, 255, 255);
    const ColorEntry white = table.HaloColor(2);
    EXPECT_EQ(white.red, white.green);
    EXPECT_EQ(white.green, white.blue);
    EXPECT_LT(white.red, 255);
}

// Each halo is its mark with lightness 20 and saturation 40 lower on the
// 0..240 scale (clamped at 0); the values are worked out by hand from the
// conversions. The built-in marks first, then marks set later.
TEST(ColorTable, HaloColoursAreTheMarksDarkenedAndGreyed) {
    struct Case {
        int red, green, blue;  // mark
        int haloRed, haloGreen, haloBlue;
    };
    const Case builtIn[] = {
        {255, 168, 168, 244, 136, 136},  // hls (0, 199, 240) -> (0, 179, 200)
        {128, 128, 255, 99, 99, 241},    // (160, 180, 240) -> (160, 160, 200)
        {128, 255, 128, 99, 241, 99},    // (80, 180, 240) -> (80, 160, 200)
    };
    // A fresh table holds the three built-in marks, and their halos are already derived.
    ColorTable table;
    for (int i = 0; i < 3; ++i) {
        const Case& c = builtIn[i];
        EXPECT_TRUE(Is(table.MarkColor(i), c.red, c.green, c.blue)) << i;
        EXPECT_TRUE(Is(table.HaloColor(i), c.haloRed, c.haloGreen, c.haloBlue)) << i;
    }
    const Case set[] = {
        {255, 0, 0, 194, 18, 18},        // (0, 120, 240) -> (0, 100, 200)
        {40, 200, 120, 49, 149, 99},     // (100, 113, 160) -> (100, 93, 120)
        {255, 255, 255, 233, 233, 233},  // grey: only the lightness drops
        {0, 0, 0, 0, 0, 0},              // lightness and saturation stop at 0
    };
    for (const Case& c : set) {
        table.SetMarkColor(1, c.red, c.green, c.blue);
        EXPECT_TRUE(Is(table.HaloColor(1), c.haloRed, c.haloGreen, c.haloBlue))
            << c.red << "," << c.green << "," << c.blue;
        // Setting one mark derives every halo again; the others keep theirs.
        EXPECT_TRUE(Is(table.HaloColor(0), 244, 136, 136));
        EXPECT_TRUE(Is(table.HaloColor(2), 99, 241, 99));
    }
    // The halo reaches the table: one mark of width 0 at 100 puts it at 99 and 101.
    table.SetMarkWidth(0);
    table.SetMarkValues(100, -1, -1);
    const ColorTableEntries t = Table(table, 0);
    EXPECT_TRUE(Is(t[99], 244, 136, 136));
    EXPECT_TRUE(Is(t[101], 244, 136, 136));
}

// Hue, lightness and saturation use a 0 to 240 scale. Black, white and grey have saturation 0, and
// their hue comes out as 160.
TEST(ColorConversion, HueLightnessSaturation) {
    struct Case {
        int red, green, blue, hue, lightness, saturation;
    };
    const Case cases[] = {
        {255, 0, 0, 0, 120, 240},     {0, 255, 0, 80, 120, 240},    {0, 0, 255, 160, 120, 240},   {0, 0, 0, 160, 0, 0},
        {255, 255, 255, 160, 240, 0}, {128, 128, 128, 160, 120, 0}, {255, 168, 168, 0, 199, 240},
    };
    for (const Case& c : cases) {
        int h = -1, l = -1, s = -1;
        proc2d::RgbToHls(proc2d::PackColor(c.red, c.green, c.blue), h, l, s);
        EXPECT_EQ(h, c.hue) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(l, c.lightness) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(s, c.saturation) << c.red << "," << c.green << "," << c.blue;
    }
    // Primary colours, black and white come back unchanged (mid-grey loses a
    // level on the 240 scale).
    for (const Case& c : cases) {
        // Mid-grey is skipped because it does not convert back exactly.
        if (c.red == 128) continue;
        EXPECT_EQ(proc2d::HlsToRgb(c.hue, c.lightness, c.saturation), proc2d::PackColor(c.red, c.green, c.blue))
            << c.red << "," << c.green << "," << c.blue;
    }
    // Hue 20 lies in the first rising part: 10 + (190 * 20 + 20) / 40 = 10 + 95 = 105. Hue 100
    // gives the upper value 200, and hue 200 gives the lower value 10. Hue -220 matches hue 20,
    // one turn of 240 higher.
    EXPECT_EQ(proc2d::HueToRgb(10, 200, 20), 10 + (190 * 20 + 20) / 40);
    EXPECT_EQ(proc2d::HueToRgb(10, 200, 100), 200);
    EXPECT_EQ(proc2d::HueToRgb(10, 200, 200), 10);
    EXPECT_EQ(proc2d::HueToRgb(10, 200, -220), proc2d::HueToRgb(10, 200, 20));
}

// Each AddValue returns the slot it filled, in the order 0, 1, 2 and then 0 again. It also writes
// the value into the processor's colour table as that slot's mark.
TEST(IsodensityDots, PicksFillTheSlotsInTurn) {
    proc2d::ImageProcessor processor;
    proc2d::IsodensityDots dots(&processor);
    EXPECT_EQ(dots.AddValue(10), 0);
    EXPECT_EQ(dots.AddValue(20), 1);
    EXPECT_EQ(dots.AddValue(30), 2);
    EXPECT_EQ(dots.AddValue(40), 0);  // the fourth replaces the first
    int a = 0, b = 0, c = 0;
    dots.GetValues(a, b, c);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(c, 30);
    EXPECT_EQ(processor.GetColorTable().MarkValue(0), 40);
    EXPECT_EQ(processor.GetColorTable().MarkValue(2), 30);

    // SetCount(2) makes slot 2 the next one filled. After Clear every slot is -1, both in the dots
    // and in the table, and the next pick goes to slot 2 again.
    dots.SetCount(2);
    EXPECT_EQ(dots.AddValue(50), 2);
    dots.Clear();  // back to the counter start
    dots.GetValues(a, b, c);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(processor.GetColorTable().MarkValue(2), -1);
    EXPECT_EQ(dots.AddValue(60), 2);

    // The width and the three values set here are passed straight on to the processor's colour
    // table.
    dots.SetWidth(4);
    EXPECT_EQ(dots.GetWidth(), 4);
    EXPECT_EQ(processor.GetColorTable().MarkWidth(), 4);
    dots.SetValues(1, 2, 3);
    EXPECT_EQ(processor.GetColorTable().MarkValue(1), 2);
}

}  // namespace
