// Text measuring, shortening and line breaking in a memory device context.

#include <wx/dcmemory.h>
#include <wx/font.h>

#include "widgets/text_layout.h"
#include "widgets/widget_fixture.h"

namespace {

class TextLayoutTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        surface_ = wxBitmap(10, 10);
        dc_.SelectObject(surface_);
        dc_.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE)));
        charWidth_ = kelto::GetTextWidth(dc_, "M");
        ASSERT_GT(charWidth_, 0);
        ASSERT_EQ(kelto::GetTextWidth(dc_, "MMMM"), 4 * charWidth_);  // a fixed-pitch font
    }
    void TearDown() override {
        dc_.SelectObject(wxNullBitmap);
        WidgetTest::TearDown();
    }
    // Every break after the last one, and inside the text.
    static void ExpectProgress(const std::vector<int>& breaks, int length, const char* what) {
        int previous = 0;
        for (int b : breaks) {
            EXPECT_GT(b, previous) << what;
            EXPECT_LT(b, length) << what;
            previous = b;
        }
    }

    wxBitmap surface_;
    wxMemoryDC dc_;
    int charWidth_ = 0;
};

TEST_F(TextLayoutTest, FitAndEllipsize) {
    const wxString text = "abcdefghij";
    EXPECT_EQ(kelto::FindFitIndex(dc_, text, 4 * charWidth_), 4);
    EXPECT_EQ(kelto::FindFitIndex(dc_, text, 0), 0);
    EXPECT_EQ(kelto::FindFitIndex(dc_, "", 100), 0);
    EXPECT_EQ(kelto::FindFitIndex(dc_, text, 100 * charWidth_), 10);
    // The dots come also when the whole text fits.
    EXPECT_EQ(kelto::EllipsizeText(dc_, "abc", 100 * charWidth_), "abc...");
    EXPECT_EQ(kelto::EllipsizeText(dc_, text, 7 * charWidth_), "abcd...");
}

TEST_F(TextLayoutTest, WrappingBreaksAtTheLineWidthAndAlwaysMovesOn) {
    const wxString text = "abcdefghijklmnopqrstuvw";  // 23 characters
    EXPECT_EQ(kelto::FindBreakIndex(dc_, text, 0, 0, 23, 5 * charWidth_), 5);
    EXPECT_EQ(kelto::FindBreakIndex(dc_, text, 0, 3, 3, 5 * charWidth_), -1);
    EXPECT_EQ(kelto::WrapText(dc_, text, 5 * charWidth_), (std::vector<int>{5, 10, 15, 20}));

    // A line narrower than one character, or no width at all: each character a line.
    std::vector<int> everyCharacter;
    for (int i = 1; i < 23; ++i) everyCharacter.push_back(i);
    for (int width : {charWidth_ / 2, 0, -10}) {
        const std::vector<int> breaks = kelto::WrapText(dc_, text, width);
        if (width >= 0) {
            EXPECT_EQ(breaks, everyCharacter) << width;
        }
        ExpectProgress(breaks, 23, "wrap");
        const std::vector<int> spaced = kelto::WrapTextAtSpaces(dc_, "ab cd ef", width);
        ExpectProgress(spaced, 8, "at spaces");
    }
    EXPECT_TRUE(kelto::WrapText(dc_, "", 10).empty());
    EXPECT_TRUE(kelto::WrapText(dc_, "abc", 100 * charWidth_).empty());  // one line
}

TEST_F(TextLayoutTest, WrappingAtSpacesPrefersTheLastSpace) {
    const wxString text = "one two three four five six";
    const std::vector<int> breaks = kelto::WrapTextAtSpaces(dc_, text, 9 * charWidth_);
    ASSERT_FALSE(breaks.empty());
    ExpectProgress(breaks, static_cast<int>(text.length()), "spaces");
    for (int b : breaks) EXPECT_EQ(text[b], ' ') << b;
    // Without spaces it breaks inside the words, still moving on.
    ExpectProgress(kelto::WrapTextAtSpaces(dc_, "abcdefghijklmnopqrstuvwxyz", 4 * charWidth_), 26, "no spaces");
    EXPECT_FALSE(kelto::WrapTextAtSpaces(dc_, "abcdefghijklmnopqrstuvwxyz", 4 * charWidth_).empty());
}

}  // namespace
