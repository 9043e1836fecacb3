/*
 * Tests a double wrapper that reads text in two ways: a classic reading that always takes a point
 * as the separator, and a locale reading that follows the current C locale's separator. The
 * constructors and Parse choose between the two by that separator. Checks run under the "C" locale
 * and again under a comma locale set by the harness's scoped object, so the same text can give
 * different values. ToString prints with the locale's separator and gives an empty text when the
 * rounded value is zero; ToStringDot always prints a point.
 */
#include "utility/double_value.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "harness/test_support.h"

namespace {

using utility::DoubleValue;

struct ParseCase {
    const char* text;
    double expected;  // on a value that started at 7.0
};

// The classic reading takes the leading number with a point and keeps the
// value when there is none, for narrow and wide texts alike.
void CheckClassicReading() {
    // "1,5" gives 1.0 because the classic reading stops at the comma. "-3e2" shows that exponents
    // are read. The four texts without a leading number leave 7.0 untouched.
    const ParseCase cases[] = {
        {"12.5 kV", 12.5},   {"80", 80.0}, {"  4.25", 4.25}, {"-3e2", -300.0}, {"1,5", 1.0},
        {"0.001mGy", 0.001}, {"", 7.0},    {"kV", 7.0},      {" ", 7.0},       {"-", 7.0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // The same case goes through the std::string and the wxString overload, each on a fresh
        // object, so one overload cannot hide a fault in the other.
        DoubleValue narrow(7.0);
        narrow.ParseClassic(std::string(c.text));
        EXPECT_DOUBLE_EQ(narrow.Value(), c.expected);
        DoubleValue wide(7.0);
        wide.ParseClassic(wxString(c.text));
        EXPECT_DOUBLE_EQ(wide.Value(), c.expected);
    }
    // A default-built object starts at 0.0, and a classic reading with no number keeps that zero.
    DoubleValue fresh;
    fresh.ParseClassic(std::string("no digits"));
    EXPECT_EQ(fresh.Value(), 0.0);
}

TEST(DoubleValue, ParseClassicReadsOnlyAPointUnderTheCLocale) { CheckClassicReading(); }

TEST(DoubleValue, ParseClassicReadsOnlyAPointUnderTheCommaLocale) {
    // Without the comma locale this would only repeat the C-locale test, so the test stops if the
    // locale cannot be set.
    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    CheckClassicReading();
}

TEST(DoubleValue, ParseChoosesTheReadingByTheLocaleSeparator) {
    // Under "C" the comma is no separator: the classic reading stops at it.
    EXPECT_DOUBLE_EQ(DoubleValue(std::string("1.5")).Value(), 1.5);
    // Under "C" the comma ends the number, so only the 1 is taken, for narrow and wide text alike.
    EXPECT_DOUBLE_EQ(DoubleValue(std::string("1,5")).Value(), 1.0);
    EXPECT_DOUBLE_EQ(DoubleValue(wxString("1,5")).Value(), 1.0);
    EXPECT_DOUBLE_EQ(DoubleValue("2.75").Value(), 2.75);
    // An empty text gives zero.
    EXPECT_EQ(DoubleValue("").Value(), 0.0);

    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    struct Case {
        const char* text;
        double expected;
    };
    // Under the comma locale ",5" reads as 0.5 and "abc" as 0.0. "1.5" must still give 1.5.
    const Case cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {"-0,25", -0.25}, {"2,5 mGy", 2.5}, {"80", 80.0}, {",5", 0.5}, {"abc", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_DOUBLE_EQ(DoubleValue(std::string(c.text)).Value(), c.expected);
        EXPECT_DOUBLE_EQ(DoubleValue(wxString(c.text)).Value(), c.expected);
        DoubleValue parsed;
        parsed.Parse(c.text);
        EXPECT_DOUBLE_EQ(parsed.Value(), c.expected);
    }
}

TEST(DoubleValue, ParseLocaleFollowsTheCurrentLocale) {
    DoubleValue value(7.0);
    value.ParseLocale("2.5");
    EXPECT_DOUBLE_EQ(value.Value(), 2.5);
    value.ParseLocale("none");
    EXPECT_EQ(value.Value(), 0.0);  // the conversion's answer, not the old value

    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    value.ParseLocale("2,5");
    EXPECT_DOUBLE_EQ(value.Value(), 2.5);
}

TEST(DoubleValue, ToStringPrintsWithTheLocaleSeparatorAndEmptyForZero) {
    // 0.001 to two places rounds to zero, and a zero result prints as an empty text rather than
    // "0.00".
    EXPECT_EQ(DoubleValue(0.001).ToString(2), "");
    EXPECT_EQ(DoubleValue(0.0).ToString(2), "");
    EXPECT_EQ(DoubleValue(80.0).ToString(2), "80.00");
    // 1.256 to one place gives 1.3: the value is rounded, not cut.
    EXPECT_EQ(DoubleValue(1.256).ToString(1), "1.3");
    EXPECT_EQ(DoubleValue(2.26).ToStringDot(1), "2.3");

    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    EXPECT_EQ(DoubleValue(80.0).ToString(2), "80,00");
    EXPECT_EQ(DoubleValue(0.001).ToString(2), "");
    // ToStringDot keeps the point under the comma locale, and it also prints nothing for a value
    // that rounds to zero.
    EXPECT_EQ(DoubleValue(2.26).ToStringDot(1), "2.3");
    EXPECT_EQ(DoubleValue(0.001).ToStringDot(2), "");
    // What the document reads (classic) prints in the user's form.
    DoubleValue kvp;
    kvp.ParseClassic(std::string("70.5"));
    EXPECT_EQ(kvp.ToString(2), "70,50");
}

TEST(DoubleValue, CopyAssignAndFloor) {
    DoubleValue a(2.5);
    DoubleValue b(a);
    DoubleValue c;
    EXPECT_EQ(c.Value(), 0.0);
    c = a;
    EXPECT_EQ(b.Value(), 2.5);
    EXPECT_EQ(c.Value(), 2.5);

    // Floor rounds toward minus infinity, so -0.5 becomes -1 and not 0.
    EXPECT_EQ(DoubleValue(-0.5).Floor().Value(), -1.0);
    EXPECT_EQ(DoubleValue(2.7).Floor().Value(), 2.0);
    EXPECT_EQ(DoubleValue(-3.0).Floor().Value(), -3.0);
    EXPECT_EQ(a.Value(), 2.5);  // Floor gives a new value
}

}  // namespace
