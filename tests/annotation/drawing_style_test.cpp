// The style record: its defaults, which the toolkit would assert on when read
// carelessly, and the one rule for "no fill" that drawing and hit tests share.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "annotation/style.h"

using annotation::Style;

// Defaults take the toolkit's invalid pen and brush, so width reads -1 and pen colour is invalid;
// neither counts as stroke or fill, and text colour falls back to black.
TEST(Style, DefaultHasToolkitDefaultPenAndBrushAndAValidFont) {
    Style style;
    EXPECT_FALSE(style.pen.IsOk());
    EXPECT_FALSE(style.brush.IsOk());
    EXPECT_TRUE(style.font.IsOk());
    EXPECT_EQ(style.GetPenWidth(), -1);
    EXPECT_FALSE(style.GetPenColour().IsOk());
    EXPECT_FALSE(style.HasStroke());
    EXPECT_FALSE(style.HasFill());
    EXPECT_EQ(style.GetTextColour(), wxColour(0, 0, 0));
    // Two defaults are equal, and their fonts are not shared toolkit data.
    Style other;
    EXPECT_TRUE(style == other);
    EXPECT_NE(style.font.GetRefData(), other.font.GetRefData());
}

// A setter on an invalid pen fills in the rest: a width alone gets black, and a colour or style
// alone gets width 1.
TEST(Style, PenSettersTurnTheInvalidPenIntoAUsableOne) {
    Style widthFirst;
    widthFirst.SetPenWidth(4);
    EXPECT_EQ(widthFirst.GetPenWidth(), 4);
    EXPECT_EQ(widthFirst.GetPenColour(), wxColour(0, 0, 0));
    EXPECT_TRUE(widthFirst.HasStroke());

    Style colourFirst;
    colourFirst.SetPenColour(*wxRED);
    EXPECT_EQ(colourFirst.GetPenWidth(), 1);
    EXPECT_EQ(colourFirst.GetPenColour(), *wxRED);
    // Text colour follows the pen colour.
    EXPECT_EQ(colourFirst.GetTextColour(), *wxRED);

    Style styled;
    styled.SetPenStyle(wxPENSTYLE_SHORT_DASH);
    EXPECT_EQ(styled.pen.GetStyle(), wxPENSTYLE_SHORT_DASH);
    EXPECT_EQ(styled.GetPenWidth(), 1);

    // A valid pen keeps what it had.
    Style red(wxPen(*wxRED, 3), wxBrush(), wxFont());
    red.SetPenWidth(7);
    EXPECT_EQ(red.GetPenColour(), *wxRED);
    EXPECT_EQ(red.GetPenWidth(), 7);
    // They differ in both colour (red against black) and width (7 against 4).
    EXPECT_NE(red, widthFirst);
}

// Fill needs a valid brush, a non-transparent style and a non-zero alpha; the drawing brush is
// valid in every case and transparent exactly when there is no fill.
TEST(Style, FillAndStrokeRules) {
    struct Case {
        const char* what;
        wxBrush brush;
        bool fills;
    };
    const Case cases[] = {
        {"invalid brush", wxBrush(), false},
        {"transparent style", wxBrush(*wxBLUE, wxBRUSHSTYLE_TRANSPARENT), false},
        {"alpha 0 colour", wxBrush(wxColour(0, 0, 255, 0)), false},
        {"solid", wxBrush(*wxBLUE), true},
        {"half transparent colour", wxBrush(wxColour(0, 0, 255, 128)), true},
    };
    for (const Case& c : cases) {
        Style style;
        style.brush = c.brush;
        EXPECT_EQ(style.HasFill(), c.fills) << c.what;
        const wxBrush drawn = style.GetDrawingBrush();
        // ASSERT ends the whole test at the first bad case, since the next line reads the brush's
        // style.
        ASSERT_TRUE(drawn.IsOk()) << c.what;
        EXPECT_EQ(drawn.GetStyle() != wxBRUSHSTYLE_TRANSPARENT, c.fills) << c.what;
    }
    Style pen;
    // Stroke follows the same two rules as fill: a transparent style or a zero alpha means none.
    pen.pen = wxPen(*wxBLACK, 1, wxPENSTYLE_TRANSPARENT);
    EXPECT_FALSE(pen.HasStroke());
    pen.pen = wxPen(wxColour(0, 0, 0, 0), 1);
    EXPECT_FALSE(pen.HasStroke());
}

TEST(Style, DefaultStylesCanBeMadeOnAnotherThread) {
    // Texts are read, and given their default style, on the loader thread.
    Style::PrepareDefaultFont();
    const wxString mainDescription = Style().font.GetNativeFontInfoDesc();
    std::atomic<bool> allValid{true};
    wxString workerDescription;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            Style style;
            if (!style.font.IsOk()) allValid = false;
            if (i == 0) workerDescription = style.font.GetNativeFontInfoDesc();
        }
    });
    // Joining orders the worker's writes before the checks below read them.
    worker.join();
    EXPECT_TRUE(allValid);
    EXPECT_EQ(workerDescription, mainDescription);
}
