/*
 * Tests the XML attribute helpers on TinyXML elements. They cover text and boolean readers with
 * fallbacks, readers that need the whole text to be a number, readers that accept a comma or a
 * point, and double writers in several formats. They also cover bounded and integer readers that
 * refuse out-of-range values, and a nesting measure that gates parsing by depth. Most number tests
 * run under both the C locale and a comma-decimal locale through ScopedLocale, so results must not
 * depend on the process locale. ParsedElement and Print let cases start from parsed text and
 * compare printed output.
 */
#include "utility/xml.h"

#include <algorithm>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "harness/test_support.h"
#include "utility/conversion.h"

namespace {

// An element parsed from text, as the readers meet them.
class ParsedElement {
public:
    // A parse error fails the test but leaves the object usable.
    explicit ParsedElement(const std::string& xml) {
        document_.Parse(xml.c_str());
        EXPECT_FALSE(document_.Error()) << document_.ErrorDesc();
    }
    // When parsing produced no root, Get returns a static empty element, so the remaining checks
    // still run and fail instead of dereferencing null.
    const TiXmlElement& Get() const {
        static const TiXmlElement empty("empty");
        const TiXmlElement* root = document_.RootElement();
        return root ? *root : empty;
    }

private:
    TiXmlDocument document_;
};

// TiXmlPrinter puts a space before the closing slash and ends with a newline, as the
// FiniteDoublesOnly expectation shows.
std::string Print(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

// A missing attribute reads as "". GetAttributeBool takes "TRUE" whatever its case and "0" as
// false, but falls back on missing, empty or unrecognised text such as "yes".
TEST(XmlAttributes, TextAndBoolean) {
    ParsedElement e(R"(<e name="Smith" empty="" on="TRUE" off="0" odd="yes"/>)");
    EXPECT_EQ(utility::GetAttributeText(e.Get(), "name"), "Smith");
    EXPECT_EQ(utility::GetAttributeText(e.Get(), "empty"), "");
    EXPECT_EQ(utility::GetAttributeText(e.Get(), "missing"), "");

    EXPECT_TRUE(utility::GetAttributeBool(e.Get(), "on", false));
    EXPECT_FALSE(utility::GetAttributeBool(e.Get(), "off", true));
    for (bool fallback : {false, true}) {
        EXPECT_EQ(utility::GetAttributeBool(e.Get(), "missing", fallback), fallback);
        EXPECT_EQ(utility::GetAttributeBool(e.Get(), "empty", fallback), fallback);
        EXPECT_EQ(utility::GetAttributeBool(e.Get(), "odd", fallback), fallback);
    }
}

// The whole text must be a number with a point, whatever the locale.
TEST(XmlAttributes, GetAttributeNumberNeedsAWholeNumber) {
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        testsupport::ScopedLocale locale(comma ? testsupport::kCommaLocale : "C");
        ASSERT_TRUE(locale.Ok());
        // Leading or trailing space, a unit or a comma decimal each stop the text from being a
        // number, so the default 9 comes back. A sign and an exponent are taken.
        ParsedElement e(R"(<e a="2.5" b="-1e3" p="+4" c="abc" d="2.5mm" s=" 2.5" t="2.5 " k="2,5" f=""/>)");
        struct Case {
            const char* name;
            double expected;  // the default is 9
        };
        const Case cases[] = {
            {"a", 2.5}, {"b", -1000.0}, {"p", 4.0}, {"c", 9.0}, {"d", 9.0},
            {"s", 9.0}, {"t", 9.0},     {"k", 9.0}, {"f", 9.0}, {"missing", 9.0},
        };
        for (const Case& c : cases) {
            EXPECT_DOUBLE_EQ(utility::GetAttributeNumber(e.Get(), c.name, 9.0), c.expected) << c.name;
        }
    }
}

// The last comma reads as a point: "1,234,5" becomes "1,234.5", whose leading number is 1. Text
// with no leading number leaves out at 42 yet still answers success; only a missing attribute
// answers TIXML_NO_ATTRIBUTE.
void CheckQueryDouble() {
    struct Case {
        const char* value;
        double expected;  // out started at 42.0
    };
    const Case cases[] = {
        {"12,5", 12.5},  {"12.5", 12.5}, {"-0,5 mm", -0.5}, {"1,234,5", 1.0},  // only the last comma
        {"1.5,25", 1.5}, {"7", 7.0},     {"abc", 42.0},     {"", 42.0},       {",", 42.0}, {"3e2", 300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        TiXmlElement element("e");
        element.SetAttribute("v", c.value);
        double out = 42.0;
        EXPECT_EQ(utility::QueryDoubleAttribute(element, "v", out), TIXML_SUCCESS);
        EXPECT_DOUBLE_EQ(out, c.expected);
    }
    TiXmlElement element("e");
    double out = 42.0;
    EXPECT_EQ(utility::QueryDoubleAttribute(element, "v", out), TIXML_NO_ATTRIBUTE);
    EXPECT_EQ(out, 42.0);
}

TEST(XmlAttributes, QueryDoubleReadsCommaOrPointUnderTheCLocale) { CheckQueryDouble(); }

// The checks shared with the C locale test must give the same answers here.
TEST(XmlAttributes, QueryDoubleReadsCommaOrPointUnderTheCommaLocale) {
    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    CheckQueryDouble();
}

// Six significant digits with trailing zeros dropped, and exponent form when the exponent is below
// -4 or at least 6. For example, 1234567 becomes "1.23457e+06" while 123456 stays whole. The
// decimal mark is a point under either locale.
void CheckSetDouble() {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {2.5, "2.5"},
        {0.0, "0"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {-0.000012345, "-1.2345e-05"},
        {1.0 / 3.0, "0.333333"},
    };
    for (const Case& c : cases) {
        TiXmlElement element("e");
        utility::SetDoubleAttribute(element, "v", c.value);
        EXPECT_EQ(utility::GetAttributeText(element, "v"), c.expected) << c.value;
    }
}

TEST(XmlAttributes, SetDoubleWritesTheStreamDefaultFormUnderTheCLocale) { CheckSetDouble(); }

TEST(XmlAttributes, SetDoubleWritesTheStreamDefaultFormUnderTheCommaLocale) {
    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    CheckSetDouble();
}

// Zero, and 0.004 at two decimals, write nothing, while -0.004 writes "-0.00". Only the locale
// writer uses the comma.
TEST(XmlAttributes, FixedAndLocaleDoublesWriteNothingForZero) {
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        testsupport::ScopedLocale locale(comma ? testsupport::kCommaLocale : "C");
        ASSERT_TRUE(locale.Ok());

        TiXmlElement element("e");
        utility::SetFixedDoubleAttribute(element, "width", 0.0, 2);
        utility::SetFixedDoubleAttribute(element, "tiny", 0.004, 2);
        utility::SetLocaleDoubleAttribute(element, "zero", 0.0, 1);
        // No first attribute means none of the three calls added one.
        EXPECT_EQ(element.FirstAttribute(), nullptr) << Print(element);

        utility::SetFixedDoubleAttribute(element, "width", 2.5, 2);
        utility::SetFixedDoubleAttribute(element, "minus", -0.004, 2);
        utility::SetLocaleDoubleAttribute(element, "local", 2.5, 2);
        EXPECT_EQ(utility::GetAttributeText(element, "width"), "2.50");
        EXPECT_EQ(utility::GetAttributeText(element, "minus"), "-0.00");
        EXPECT_EQ(utility::GetAttributeText(element, "local"), comma ? "2,50" : "2.50");
    }
}

// What the writers put into a document reads back the same after printing
// and parsing it again, under either locale.
TEST(XmlAttributes, WrittenDocumentsReadBack) {
    // y at 0.0 is never written, so it reads back as missing and keeps -1. x, cut to two decimals,
    // reads as 1024.26, and scale's "0,125" under the comma locale is read through the comma rule.
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        testsupport::ScopedLocale locale(comma ? testsupport::kCommaLocale : "C");
        ASSERT_TRUE(locale.Ok());

        TiXmlDocument written;
        auto* root = new TiXmlElement("shape");
        written.LinkEndChild(root);
        root->SetAttribute("visible", utility::BoolToString(true));
        root->SetAttribute("locked", utility::BoolToString(false));
        utility::SetDoubleAttribute(*root, "angle", -12.375);
        utility::SetFixedDoubleAttribute(*root, "x", 1024.256, 2);
        utility::SetFixedDoubleAttribute(*root, "y", 0.0, 2);
        utility::SetLocaleDoubleAttribute(*root, "scale", 0.125, 3);
        const std::string text = Print(written);

        TiXmlDocument read;
        read.Parse(text.c_str());
        ASSERT_FALSE(read.Error()) << text;
        const TiXmlElement& e = *read.RootElement();
        EXPECT_TRUE(utility::GetAttributeBool(e, "visible", false));
        EXPECT_FALSE(utility::GetAttributeBool(e, "locked", true));
        double angle = 0, x = 0, y = -1, scale = 0;
        EXPECT_EQ(utility::QueryDoubleAttribute(e, "angle", angle), TIXML_SUCCESS);
        EXPECT_EQ(utility::QueryDoubleAttribute(e, "x", x), TIXML_SUCCESS);
        EXPECT_EQ(utility::QueryDoubleAttribute(e, "y", y), TIXML_NO_ATTRIBUTE);
        EXPECT_EQ(utility::QueryDoubleAttribute(e, "scale", scale), TIXML_SUCCESS);
        EXPECT_DOUBLE_EQ(angle, -12.375);
        EXPECT_DOUBLE_EQ(x, 1024.26);
        EXPECT_EQ(y, -1.0);
        EXPECT_DOUBLE_EQ(scale, 0.125);
        // Only the locale writer uses the comma.
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), comma ? 1 : 0) << text;
    }
}

// Numbers from untrusted documents: finite and within the bound, or absent.
TEST(XmlAttributes, BoundedNumbers) {
    // QueryBoundedDoubleAttribute reads a leading number as QueryDoubleAttribute does, skipping
    // leading space and ignoring trailing text. It answers TIXML_NO_ATTRIBUTE beyond 1000 in
    // magnitude, for infinities, for NaN and for overflow; -1000 shows the bound is inclusive.
    // ParseBoundedNumber, and GetBoundedAttributeNumber through it, take only text that is wholly
    // a number with a point.
    struct Case {
        const char* value;
        int query;       // QueryBoundedDoubleAttribute's answer (out starts at 42)
        double queried;  // out afterwards
        bool whole;      // ParseBoundedNumber takes it
        double parsed;
    };
    const Case cases[] = {
        {"12.5", TIXML_SUCCESS, 12.5, true, 12.5},
        {"12,5", TIXML_SUCCESS, 12.5, false, 0},
        {"-1000", TIXML_SUCCESS, -1000, true, -1000},
        {"+4", TIXML_SUCCESS, 4, true, 4},
        {" 7 mm", TIXML_SUCCESS, 7, false, 0},
        {"abc", TIXML_SUCCESS, 42, false, 0},
        {"", TIXML_SUCCESS, 42, false, 0},
        {"1000.5", TIXML_NO_ATTRIBUTE, 42, false, 0},
        {"inf", TIXML_NO_ATTRIBUTE, 42, false, 0},
        {"-Infinity", TIXML_NO_ATTRIBUTE, 42, false, 0},
        {"nan", TIXML_NO_ATTRIBUTE, 42, false, 0},
        {"1e999", TIXML_NO_ATTRIBUTE, 42, false, 0},
        {"-1e999", TIXML_NO_ATTRIBUTE, 42, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        TiXmlElement element("e");
        element.SetAttribute("v", c.value);
        double out = 42.0;
        EXPECT_EQ(utility::QueryBoundedDoubleAttribute(element, "v", out, 1000.0), c.query);
        EXPECT_EQ(out, c.queried);
        double parsed = 0.0;
        EXPECT_EQ(utility::ParseBoundedNumber(c.value, 1000.0, parsed), c.whole);
        if (c.whole) {
            EXPECT_EQ(parsed, c.parsed);
        }
        EXPECT_EQ(utility::GetBoundedAttributeNumber(element, "v", 9.0, 1000.0), c.whole ? c.parsed : 9.0);
    }
    TiXmlElement element("e");
    double out = 42.0;
    EXPECT_EQ(utility::QueryBoundedDoubleAttribute(element, "v", out, 1000.0), TIXML_NO_ATTRIBUTE);
}

// Leading space is skipped, one sign is taken and reading stops at the first non-digit, as in
// "7px". No digit, two signs, or a value outside int's range answer TIXML_WRONG_TYPE and leave out
// at 5.
TEST(XmlAttributes, IntegersWithoutOverflow) {
    struct Case {
        const char* value;
        int answer;
        int out;  // starts at 5
    };
    const Case cases[] = {
        {"12", TIXML_SUCCESS, 12},
        {" -3", TIXML_SUCCESS, -3},
        {"+8", TIXML_SUCCESS, 8},
        {"7px", TIXML_SUCCESS, 7},
        {"2147483647", TIXML_SUCCESS, 2147483647},
        {"2147483648", TIXML_WRONG_TYPE, 5},
        {"-99999999999", TIXML_WRONG_TYPE, 5},
        {"px", TIXML_WRONG_TYPE, 5},
        {"", TIXML_WRONG_TYPE, 5},
        {"+-1", TIXML_WRONG_TYPE, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TiXmlElement element("e");
        element.SetAttribute("v", c.value);
        int out = 5;
        EXPECT_EQ(utility::QueryIntAttribute(element, "v", out), c.answer);
        EXPECT_EQ(out, c.out);
    }
    TiXmlElement element("e");
    int out = 5;
    EXPECT_EQ(utility::QueryIntAttribute(element, "v", out), TIXML_NO_ATTRIBUTE);
}

TEST(XmlAttributes, FiniteDoublesOnly) {
    TiXmlElement element("e");
    // Infinity and NaN answer false and write nothing; the printed element holds only a.
    EXPECT_TRUE(utility::SetFiniteDoubleAttribute(element, "a", 1.5e6));
    EXPECT_FALSE(utility::SetFiniteDoubleAttribute(element, "b", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(utility::SetFiniteDoubleAttribute(element, "c", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Print(element), "<e a=\"1.5e+06\" />\n");
}

// The nesting is measured as the parser will see it: what comments, CDATA,
// declarations and quoted values hide does not count, and nothing the parser
// would descend into is missed.
TEST(XmlNesting, MeasuredAsTheParserReadsIt) {
    // Each depth is exact: the text passes at it and fails one below. Doctypes and processing
    // instructions end at their first '>', and stray end tags do not push the count below zero. A
    // quoted version value in the declaration hides a '>' and a comment start, while a quote after
    // another word does not.
    struct Case {
        const char* name;
        std::string text;
        int depth;  // the deepest level
    };
    const Case cases[] = {
        {"flat", "<a/><b></b>", 1},
        {"three", "<a><b><c/></b><b><c></c></b></a>", 3},
        {"empty tags", "<a><b/><b /><b x=\"/\"/></a>", 2},
        {"comment", "<a><!-- <b><c><d> --></a>", 1},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", 1},
        {"quoted values", "<a x=\"<b><c>\" y='\"<d>'></a>", 1},
        {"quoted greater-than", "<a x=\">\"><b></b></a>", 2},
        {"doctype to its first >", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b></b></a>", 2},
        {"processing instruction to its first >", "<?pi <a><b>?><c/>", 2},
        {"declaration value", "<?xml version=\"><!--\" ?><a><b><c/></b></a>", 3},
        {"declaration other words", "<?xml foo=\"><a><b>", 2},
        {"unclosed", "<a><b><c>", 3},
        {"stray end tags", "</a></b><a><b/></a>", 2},
        {"text with brackets", "<a>1 < 2 > 0<b/></a>", 2},
        {"stops at a zero byte", std::string("<a>\0<b><c>", 9), 1},
        {"non-ASCII element names", "<a><\xC3\xA9><\x7F/></\xC3\xA9></a>", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(utility::XmlNestingWithin(c.text, c.depth));
        EXPECT_FALSE(utility::XmlNestingWithin(c.text, c.depth - 1));
    }
}

TEST(XmlNesting, ParsesOnlyWithinTheLimit) {
    std::string deep;
    // 200000 nested elements, far past the limit of 256, are refused before parsing, and the
    // document is left without children.
    for (int i = 0; i < 200000; ++i) deep += "<g>";
    TiXmlDocument refused;
    EXPECT_FALSE(utility::ParseXmlWithinDepth(deep, 256, refused));
    EXPECT_EQ(refused.FirstChild(), nullptr);

    TiXmlDocument parsed;
    EXPECT_TRUE(utility::ParseXmlWithinDepth("\xEF\xBB\xBF<a><b v=\"\xC3\xA9\" /></a>", 256, parsed));
    ASSERT_NE(parsed.RootElement(), nullptr);
    EXPECT_STREQ(parsed.RootElement()->FirstChildElement("b")->Attribute("v"), "\xC3\xA9");

    // An unterminated comment does not lead the parser past the text.
    TiXmlDocument comment;
    // The parse answers true here, showing that the depth check passed and that parsing ended
    // within the text.
    EXPECT_TRUE(utility::ParseXmlWithinDepth("<a><!--", 256, comment));
}

}  // namespace
