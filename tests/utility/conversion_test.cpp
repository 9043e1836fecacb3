/*
 * Checks the text conversions in utility: strict boolean parsing and its fallback wrapper,
 * fixed-decimal formatting of doubles in the current locale and with a forced point, recognition
 * of zero texts, and e-mail address syntax. Tests that need a comma separator switch locale with
 * testsupport::ScopedLocale and assert that it took hold first. The other tests run under the
 * default C locale, where the separator is a point. Table-driven cases attach their input to each
 * failure with SCOPED_TRACE or a streamed message.
 */
#include "utility/conversion.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "harness/test_support.h"

namespace {

// One ParseBool input: isBool is the expected return value, and value is what must be written to
// out, read only when isBool is true.
struct BoolCase {
    const char* text;
    bool isBool;
    bool value;  // when isBool
};

TEST(Conversion, ParseBoolAcceptsTrueFalseInAnyCaseAndOneZeroOnly) {
    // Accepted are the two words in any letter case and the single digits 1 and 0. Surrounding
    // blanks, prefixes, extra letters, longer digit strings and other words are all rejected.
    const BoolCase cases[] = {
        {"true", true, true},  {"TRUE", true, true},   {"True", true, true},    {"tRuE", true, true},
        {"1", true, true},     {"false", true, false}, {"FALSE", true, false},  {"False", true, false},
        {"0", true, false},    {"", false, false},     {" true", false, false}, {"true ", false, false},
        {"yes", false, false}, {"no", false, false},   {"01", false, false},    {"10", false, false},
        {"2", false, false},   {"tru", false, false},  {"truee", false, false}, {"-1", false, false},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // Both starting values, so an unchanged out is told from a written one.
        for (bool start : {false, true}) {
            bool out = start;
            EXPECT_EQ(utility::ParseBool(c.text, out), c.isBool);
            // A rejected text must leave out untouched: with start true and text "yes", ParseBool
            // returns false and out stays true.
            EXPECT_EQ(out, c.isBool ? c.value : start);
        }
    }
}

// ToBool returns the default only when ParseBool rejects the text, so "0" with default true still
// gives false, and the empty text takes the default.
TEST(Conversion, ToBoolFallsBackToTheDefaultOnlyForNonBooleans) {
    EXPECT_TRUE(utility::ToBool("TRUE", false));
    EXPECT_TRUE(utility::ToBool("yes", true));
    EXPECT_FALSE(utility::ToBool("yes", false));
    EXPECT_FALSE(utility::ToBool("0", true));
    EXPECT_FALSE(utility::ToBool("", false));
    EXPECT_TRUE(utility::ToBool("", true));
    EXPECT_EQ(utility::BoolToString(true), "true");
    EXPECT_EQ(utility::BoolToString(false), "false");
    // What BoolToString writes reads back.
    for (bool value : {false, true}) EXPECT_EQ(utility::ToBool(utility::BoolToString(value), !value), value);
}

// One formatting case: decimals is the digit count after the separator, and emptyForZero asks for
// an empty text whenever the rounded text is a zero text.
struct DoubleCase {
    double value;
    int decimals;
    bool emptyForZero;
    const char* expected;
};

TEST(Conversion, DoubleToStringUnderTheCLocale) {
    EXPECT_EQ(utility::GetDecimalSeparator(), '.');
    // 0.004 rounds to "0.00", a zero text, so it is emptied. 0.005000001 rounds up to "0.01" and
    // stays. 0.4 with no decimals rounds to "0" and is emptied.
    const DoubleCase cases[] = {
        {2.5, 2, false, "2.50"},
        {0.0, 2, true, ""},
        {0.0, 2, false, "0.00"},
        {0.004, 2, true, ""},
        {0.005000001, 2, true, "0.01"},
        {-0.004, 2, true, "-0.00"},  // the minus sign makes it not a zero text
        {1.5, -3, false, "2"},       // a negative count means no decimals
        {0.4, 0, true, ""},
        {80.0, 2, true, "80.00"},
        {-12.345, 1, false, "-12.3"},
        {123456789.0, 3, false, "123456789.000"},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
        EXPECT_EQ(utility::DoubleToString(c.value, c.decimals, c.emptyForZero), c.expected);
        // With a point already the separator, the forced-point variant has nothing to swap and
        // must match the plain one.
        EXPECT_EQ(utility::DoubleToStringDot(c.value, c.decimals, c.emptyForZero), c.expected);
    }
}

TEST(Conversion, DoubleToStringUnderTheCommaLocale) {
    // Switches to a comma-separator locale for the rest of the test. The ASSERT stops the test if
    // that locale is missing, rather than reporting every case as wrong.
    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    EXPECT_EQ(utility::GetDecimalSeparator(), ',');
    struct Case {
        double value;
        int decimals;
        bool emptyForZero;
        const char* locale;
        const char* dot;
    };
    // The two expected texts differ only in the separator. -0.004 keeps "-0,00" in both because
    // the minus sign stops it from counting as a zero text.
    const Case cases[] = {
        {1.25, 2, false, "1,25", "1.25"},  {2.5, 2, false, "2,50", "2.50"},
        {0.004, 2, true, "", ""},          {-0.004, 2, true, "-0,00", "-0.00"},
        {0.0, 3, false, "0,000", "0.000"}, {1234.5, 1, false, "1234,5", "1234.5"},  // no grouping of thousands
        {7.0, 0, false, "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
        EXPECT_EQ(utility::DoubleToString(c.value, c.decimals, c.emptyForZero), c.locale);
        EXPECT_EQ(utility::DoubleToStringDot(c.value, c.decimals, c.emptyForZero), c.dot);
    }
}

// Only the empty text and texts made of zeros and the current locale's separator count as zero.
TEST(Conversion, IsZeroTextKnowsOnlyZerosAndTheCurrentSeparator) {
    EXPECT_TRUE(utility::IsZeroText(""));
    EXPECT_TRUE(utility::IsZeroText("0"));
    EXPECT_TRUE(utility::IsZeroText("0.000"));
    // Under the C locale a comma is not the separator, so "0,000" fails here but passes inside the
    // block below.
    EXPECT_FALSE(utility::IsZeroText("0,000"));
    EXPECT_FALSE(utility::IsZeroText("-0.00"));
    EXPECT_FALSE(utility::IsZeroText("0.01"));
    EXPECT_FALSE(utility::IsZeroText(" 0"));
    {
        testsupport::ScopedLocale german(testsupport::kCommaLocale);
        ASSERT_TRUE(german.Ok());
        EXPECT_TRUE(utility::IsZeroText("0,000"));
        EXPECT_FALSE(utility::IsZeroText("0.000"));
    }
}

// Texts longer than 31 characters come out whole, and the point replaces
// the separator, not a digit that happened to stand where it was expected.
TEST(Conversion, LongTextsAreNeverCutShort) {
    // The double nearest 1e40 printed in full has 41 digits, so with two decimals the text runs to
    // 44 characters, well past 31.
    const std::string big = "10000000000000000303786028427003666890752";
    EXPECT_EQ(utility::DoubleToString(1e40, 2, false), big + ".00");
    EXPECT_EQ(utility::DoubleToStringDot(1e40, 2, true), big + ".00");
    // 40 decimals give "0." plus 40 digits, 42 characters. Only the first twelve are compared,
    // since later digits come from the binary value of the double.
    const std::string third = utility::DoubleToString(1.0 / 3.0, 40, false);
    EXPECT_EQ(third.size(), 42u);
    EXPECT_EQ(third.substr(0, 12), "0.3333333333");

    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    // Under the comma locale the forced-point variant must swap that comma for a point, even when
    // a minus sign shifts every position by one.
    EXPECT_EQ(utility::DoubleToString(1e40, 2, false), big + ",00");
    EXPECT_EQ(utility::DoubleToStringDot(1e40, 2, false), big + ".00");
    EXPECT_EQ(utility::DoubleToStringDot(-1e40, 3, false), "-" + big + ".000");
}

TEST(Conversion, DoubleToStringDotLeavesTextsWithoutSeparatorAlone) {
    const double inf = std::numeric_limits<double>::infinity();
    // "inf" is shorter than the decimals: nothing before the text may be written.
    EXPECT_EQ(utility::DoubleToStringDot(inf, 5, false), "inf");
    EXPECT_EQ(utility::DoubleToStringDot(inf, 2, false), "inf");
    EXPECT_EQ(utility::DoubleToStringDot(-inf, 1, false), "-inf");
    // The text of a NaN, sign included, can differ between C libraries, so the test checks only
    // that it has no point and contains "nan".
    const std::string nan = utility::DoubleToStringDot(std::nan(""), 2, false);
    EXPECT_EQ(nan.find('.'), std::string::npos) << nan;
    EXPECT_NE(nan.find("nan"), std::string::npos) << nan;
}

TEST(Conversion, EmailAddressSyntax) {
    struct Case {
        const char* address;
        bool valid;
    };
    // A local part is dot-separated words or quoted strings. Inside quotes, specials such as '@'
    // are allowed, but a blank needs a backslash. The domain needs a dot and no empty labels.
    const Case cases[] = {
        {"a@b.c", true},
        {"john.doe@mail.example.org", true},
        {"first+tag@example.com", true},
        {"\"john@doe\"@example.com", true},   // specials are allowed inside quotes
        {"\"john doe\"@example.com", false},  // a blank only when escaped
        {"\"john\".doe@example.com", true},
        {"doe.\"john\"@example.com", true},
        {"\"a\\ b\"@example.com", true},  // an escaped blank
        {"", false},
        {"a@b", false},     // no dot in the domain
        {"a.@b.c", false},  // local part ends with a dot
        {"a@b..c", false},
        {"a@.b.c", false},
        {"@b.c", false},
        {"a b@c.d", false},
        {"abc", false},  // no at sign
        {"abc.def", false},
        {"a@", false},
        {"a@b@c.d", false},
        {"a(b)@c.d", false},
        {"a@b,c.d", false},
        {"a@b c.d", false},
        {"\"ab@c.d", false},       // unclosed quote
        {"\"a\"b@c.d", false},     // neither '@' nor '.' after the quote
        {"a\"b\"@c.d", false},     // a quote inside a word
        {"\"a\x01\"@b.c", false},  // control character inside quotes
        {"a\x7f@b.c", false},
        {"caf\xc3\xa9@b.c", false},  // outside 7-bit ASCII
        {"a@b\tc.d", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::IsValidEmailAddress(c.address), c.valid) << "address \"" << c.address << "\"";
    }
}

}  // namespace
