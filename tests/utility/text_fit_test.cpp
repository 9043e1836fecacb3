/*
 * Checks the text-fitting helpers against tables of cases. EllipsizeText cuts a string to a
 * character count with three dots, placed by mode. FitTextToWidth picks the longest candidate
 * narrower than a pixel width, measured either by a functor or by a drawing context's font.
 * SplitText appends tokens to a list, and two predicates test ASCII digits and a doubled prefix.
 * FakeMeasure replaces font measurement so that widths follow from ten pixels per character, and
 * it records every string asked so the order of candidates can be checked.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include "utility/text_fit.h"

namespace {

using utility::kEllipsizeEnd;
using utility::kEllipsizeMiddle;
using utility::kEllipsizeStart;

// The maximum minus three gives the characters kept. At 7 that is four characters: all at the end
// for start, two and two for middle, all at the front for end. Below 3 the dots alone do not fit,
// so the result is empty; at or above the length the text stays whole.
TEST(EllipsizeText, CutsToExactlyTheMaximumWithThreeDots) {
    const struct {
        int max;
        int mode;
        const char* out;
    } cases[] = {
        {7, kEllipsizeStart, "...ghij"},
        {7, kEllipsizeMiddle, "ab...ij"},
        {7, kEllipsizeEnd, "abcd..."},
        {7, 5, "abcd..."},                  // any other mode cuts at the end
        {8, kEllipsizeMiddle, "abc...ij"},  // odd rest: the left part holds the extra character
        {9, kEllipsizeMiddle, "abc...hij"},
        {3, kEllipsizeMiddle, "..."},
        {3, kEllipsizeStart, "..."},
        {2, kEllipsizeEnd, ""},
        {0, kEllipsizeEnd, ""},
        {-1, kEllipsizeEnd, ""},
        {10, kEllipsizeMiddle, "abcdefghij"},
        {11, kEllipsizeStart, "abcdefghij"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utility::EllipsizeText("abcdefghij", c.max, c.mode), c.out) << c.max << " mode " << c.mode;
    }
    EXPECT_EQ(utility::EllipsizeText("", 0, kEllipsizeEnd), "");
    // The count is in wxString characters, not UTF-8 bytes: 9 - 3 leaves six characters, with each
    // ü counted once.
    EXPECT_EQ(utility::EllipsizeText(wxString::FromUTF8("Müller-Lüdenscheidt"), 9, kEllipsizeEnd),
              wxString::FromUTF8("Müller..."));
}

// Ten pixels per character; the candidates asked are recorded.
struct FakeMeasure {
    // Every string measured, in call order.
    std::vector<wxString> asked;
    int operator()(const wxString& text) {
        asked.push_back(text);
        return 10 * static_cast<int>(text.length());
    }
};

// The lambda captures the functor by reference, so the strings recorded during fitting land in the
// caller's own FakeMeasure.
wxString Fit(const wxString& text, int width, int mode, FakeMeasure& measure) {
    return utility::FitTextToWidth(
        text, width, [&measure](const wxString& t) { return measure(t); }, mode);
}

// The result must measure strictly less than the width. At 100 pixels the whole text (100 px)
// fails, so nine characters, six plus the dots, win. At 21 or less no candidate leaves room for
// the dots.
TEST(FitTextToWidth, LongestCandidateStrictlyNarrowerThanTheWidthWins) {
    const struct {
        int width;
        int mode;
        const char* out;
    } cases[] = {
        {101, kEllipsizeEnd, "abcdefghij"},  // fits whole
        {100, kEllipsizeEnd, "abcdef..."},   // strictly less: nine characters
        {100, kEllipsizeStart, "...efghij"},
        {100, kEllipsizeMiddle, "abc...hij"},
        {71, kEllipsizeMiddle, "ab...ij"},
        {31, kEllipsizeEnd, "..."},
        {21, kEllipsizeEnd, ""},  // only two characters fit: no room for the dots
        {11, kEllipsizeEnd, ""},
        {0, kEllipsizeEnd, ""},
        {-10, kEllipsizeMiddle, ""},
    };
    for (const auto& c : cases) {
        FakeMeasure measure;
        EXPECT_EQ(Fit("abcdefghij", c.width, c.mode, measure), c.out) << c.width << " mode " << c.mode;
    }
    FakeMeasure measure;
    EXPECT_EQ(Fit("", 100, kEllipsizeEnd, measure), "");
}

TEST(FitTextToWidth, MeasuresEachShorterCandidateOnceAndStopsAtTheFirstFit) {
    FakeMeasure middle;
    // The candidates are measured in their uncut form. Each drops one more middle character, with
    // the left part one longer when the count is odd. Measuring stops at seven characters (70 px <
    // 71).
    Fit("abcdefghij", 71, kEllipsizeMiddle, middle);
    const std::vector<wxString> expected = {"abcdefghij", "abcdeghij", "abcdghij", "abcdhij"};
    EXPECT_EQ(middle.asked, expected);

    FakeMeasure start;
    // Width 0 fits nothing, so all ten candidates are measured, each one character shorter at the
    // front.
    Fit("abcdefghij", 0, kEllipsizeStart, start);
    ASSERT_EQ(start.asked.size(), 10u);
    EXPECT_EQ(start.asked[1], "bcdefghij");
    EXPECT_EQ(start.asked.back(), "j");
}

// The exact results depend on the platform's fonts, so the test only relates the result to the
// context's own extents.
TEST(FitTextToWidth, MeasuresWithTheContextsFont) {
    wxBitmap bitmap(200, 50);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
    const wxString name = "Kowalczyk-Brandenburger, Maximiliane";
    wxCoord whole = 0;
    dc.GetTextExtent(name, &whole, nullptr);
    ASSERT_GT(whole, 0);

    // One pixel above the whole width keeps the name uncut, because the width must be strictly
    // greater.
    EXPECT_EQ(utility::FitTextToWidth(name, whole + 1, dc, kEllipsizeEnd), name);
    EXPECT_EQ(utility::FitTextToWidth(name, 0, dc, kEllipsizeEnd), "");

    const int width = whole / 2;
    const wxString fitted = utility::FitTextToWidth(name, width, dc, kEllipsizeEnd);
    ASSERT_GE(fitted.length(), 4u);
    EXPECT_TRUE(fitted.EndsWith("...")) << fitted;
    EXPECT_TRUE(name.StartsWith(fitted.Left(fitted.length() - 3))) << fitted;
    // The uncut candidate of that length fits, one character more does not.
    wxCoord fits = 0, over = 0;
    dc.GetTextExtent(name.Left(fitted.length()), &fits, nullptr);
    dc.GetTextExtent(name.Left(fitted.length() + 1), &over, nullptr);
    EXPECT_LT(fits, width);
    EXPECT_GE(over, width);
}

// Each list starts with "before", which shows that tokens are appended. A trailing delimiter gives
// no token, and empty tokens appear only with keepEmpty, except between white-space delimiters.
TEST(SplitText, ToolkitTokensAppendedToTheList) {
    const struct {
        const char* text;
        const char* delimiters;
        bool keepEmpty;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b,,c,", ",", true, {"a", "b", "", "c"}},  // none for the delimiter at the end
        {"a,b,,c,", ",", false, {"a", "b", "c"}},
        {",a", ",", true, {"", "a"}},
        {"a;b,c", ",;", false, {"a", "b", "c"}},
        {"a  b ", " ", true, {"a", "b"}},  // white-space delimiters give no empty tokens
        {"", ",", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<wxString> tokens{"before"};
        utility::SplitText(c.text, c.delimiters, tokens, c.keepEmpty);
        std::vector<std::string> got;
        for (const wxString& t : tokens) got.push_back(t.ToStdString());
        std::vector<std::string> expected{"before"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(got, expected) << c.text;
    }
}

// Only ASCII 0 to 9 count as digits, and the empty string passes. The prefix must appear twice
// back to back, with matching case.
TEST(TextTests, AsciiDigitsAndDoubledPrefixes) {
    EXPECT_TRUE(utility::IsAllDigits(""));
    EXPECT_TRUE(utility::IsAllDigits("0123456789"));
    EXPECT_FALSE(utility::IsAllDigits("12a"));
    EXPECT_FALSE(utility::IsAllDigits("-1"));
    EXPECT_FALSE(utility::IsAllDigits(wxString::FromUTF8("\xD9\xA3")));  // an Arabic-Indic three
    EXPECT_FALSE(utility::IsAllDigits(wxString::FromUTF8("１")));        // a full-width one

    EXPECT_TRUE(utility::StartsWithDoubled("abab-rest", "ab"));
    EXPECT_TRUE(utility::StartsWithDoubled("//server", "/"));
    EXPECT_FALSE(utility::StartsWithDoubled("ab-ab", "ab"));
    EXPECT_FALSE(utility::StartsWithDoubled("ABab", "ab"));
    EXPECT_FALSE(utility::StartsWithDoubled("ab", "ab"));
}

}  // namespace
