/*
 * Tests the tooth name tables and the conversions between the Universal system, whose primary
 * teeth are letters, and the two-digit FDI system. kTeeth lists both names of each of the 52 teeth
 * at the same index, and a name converts by finding its index in one table and reading the other
 * table at that index. A name not in a table converts to empty. A system number other than the two
 * known ones has no table, and converting to or from such a system passes the name on unchanged.
 * The label and join helpers convert the given Universal names to the chosen system before
 * formatting them.
 */
#include "utility/teeth.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using utility::kToothSystemFdi;
using utility::kToothSystemNone;
using utility::kToothSystemUniversal;

// The 52 teeth in table order: Universal name, FDI name.
const std::pair<const char*, const char*> kTeeth[52] = {
    {"1", "18"},  {"2", "17"},  {"3", "16"},  {"4", "15"},  {"5", "14"},  {"6", "13"},  {"7", "12"},  {"8", "11"},
    {"9", "21"},  {"10", "22"}, {"11", "23"}, {"12", "24"}, {"13", "25"}, {"14", "26"}, {"15", "27"}, {"16", "28"},
    {"17", "38"}, {"18", "37"}, {"19", "36"}, {"20", "35"}, {"21", "34"}, {"22", "33"}, {"23", "32"}, {"24", "31"},
    {"25", "41"}, {"26", "42"}, {"27", "43"}, {"28", "44"}, {"29", "45"}, {"30", "46"}, {"31", "47"}, {"32", "48"},
    {"A", "55"},  {"B", "54"},  {"C", "53"},  {"D", "52"},  {"E", "51"},  {"F", "61"},  {"G", "62"},  {"H", "63"},
    {"I", "64"},  {"J", "65"},  {"K", "75"},  {"L", "74"},  {"M", "73"},  {"N", "72"},  {"O", "71"},  {"P", "81"},
    {"Q", "82"},  {"R", "83"},  {"S", "84"},  {"T", "85"},
};

TEST(Teeth, AllFiftyTwoNamePairsConvertBothWays) {
    // GetToothNames returns null for a system without a table, so null is ruled out before the
    // tables are indexed.
    const std::vector<std::string>* universal = utility::GetToothNames(kToothSystemUniversal);
    const std::vector<std::string>* fdi = utility::GetToothNames(kToothSystemFdi);
    ASSERT_NE(universal, nullptr);
    ASSERT_NE(fdi, nullptr);
    ASSERT_EQ(universal->size(), 52u);
    ASSERT_EQ(fdi->size(), 52u);
    // Each pair is checked in table order and by every route: the direct converters, the
    // converters that take a system, and validity within its own system.
    for (std::size_t i = 0; i < 52; ++i) {
        const std::string u = kTeeth[i].first;
        const std::string f = kTeeth[i].second;
        SCOPED_TRACE("Universal " + u + ", FDI " + f);
        EXPECT_EQ((*universal)[i], u);
        EXPECT_EQ((*fdi)[i], f);
        EXPECT_EQ(utility::UniversalToFdi(u), f);
        EXPECT_EQ(utility::FdiToUniversal(f), u);
        EXPECT_EQ(utility::ToothNameFromUniversal(u, kToothSystemFdi), f);
        EXPECT_EQ(utility::ToothNameToUniversal(f, kToothSystemFdi), u);
        EXPECT_EQ(utility::ToothNameToFdi(u, kToothSystemUniversal), f);
        EXPECT_EQ(utility::ToothNameFromFdi(f, kToothSystemUniversal), u);
        EXPECT_TRUE(utility::IsValidToothName(u, kToothSystemUniversal));
        EXPECT_TRUE(utility::IsValidToothName(f, kToothSystemFdi));
    }
}

TEST(Teeth, NamesOutsideTheTableConvertToEmpty) {
    // "33" lies past the 32 permanent teeth, and lowercase letters and "U" lie past the letter
    // range. Padded or zero-led texts fail because matching is on the exact text.
    for (const char* name : {"33", "0", "a", "t", "U", "", " 1", "01", "1 "}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        EXPECT_EQ(utility::UniversalToFdi(name), "");
        EXPECT_FALSE(utility::IsValidToothName(name, kToothSystemUniversal));
    }
    // 19, 10, 56 and 86 name no tooth in the FDI table, "1" and "A" are Universal names only, and
    // "118" checks that a prefix does not match.
    for (const char* name : {"19", "10", "56", "86", "1", "A", "", "118"}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        EXPECT_EQ(utility::FdiToUniversal(name), "");
        EXPECT_FALSE(utility::IsValidToothName(name, kToothSystemFdi));
    }
    // Names of one system are not names of the other ("11" is in both).
    EXPECT_FALSE(utility::IsValidToothName("A", kToothSystemFdi));
    EXPECT_FALSE(utility::IsValidToothName("55", kToothSystemUniversal));
    EXPECT_TRUE(utility::IsValidToothName("11", kToothSystemFdi));
    EXPECT_TRUE(utility::IsValidToothName("11", kToothSystemUniversal));
}

TEST(Teeth, SystemsWithoutTableAndPassThrough) {
    // 2 and 59 check that any number other than the two known systems behaves like
    // kToothSystemNone.
    for (int system : {kToothSystemNone, 2, 59}) {
        SCOPED_TRACE(system);
        EXPECT_EQ(utility::GetToothNames(system), nullptr);
        EXPECT_FALSE(utility::IsValidToothName("1", system));
        EXPECT_EQ(utility::ToToothSystem(system), kToothSystemNone);
        // Only the other system converts; every other system passes the name on.
        EXPECT_EQ(utility::ToothNameFromUniversal("3", system), "3");
        EXPECT_EQ(utility::ToothNameToUniversal("16", system), "16");
        EXPECT_EQ(utility::ToothNameToFdi("3", system), "3");
        EXPECT_EQ(utility::ToothNameFromFdi("16", system), "16");
    }
    // 0 maps to FDI and 1 to Universal.
    EXPECT_EQ(utility::ToToothSystem(0), kToothSystemFdi);
    EXPECT_EQ(utility::ToToothSystem(1), kToothSystemUniversal);
    // Converting into the system a name is already in returns it unchanged.
    EXPECT_EQ(utility::ToothNameFromUniversal("3", kToothSystemUniversal), "3");
    EXPECT_EQ(utility::ToothNameToUniversal("16", kToothSystemUniversal), "16");
    EXPECT_EQ(utility::ToothNameToFdi("16", kToothSystemFdi), "16");
    EXPECT_EQ(utility::ToothNameFromFdi("16", kToothSystemFdi), "16");
}

TEST(Teeth, ConvertToothNameTakesTheFirstMatchAndGuardsShortTargets) {
    const std::vector<std::string> source = {"x", "y", "x", "z"};
    const std::vector<std::string> target = {"1", "2", "3"};
    // The name is looked up in the last argument, and the middle argument's entry at that index is
    // returned, so the "x" at index 0 wins over the one at index 2.
    EXPECT_EQ(utility::ConvertToothName("x", target, source), "1");
    EXPECT_EQ(utility::ConvertToothName("y", target, source), "2");
    // "z" is at index 3, past the three target entries, so the result is empty and the target is
    // not read out of range.
    EXPECT_EQ(utility::ConvertToothName("z", target, source), "");  // no name at that index
    EXPECT_EQ(utility::ConvertToothName("w", target, source), "");
}

TEST(Teeth, ToothLabel) {
    struct Case {
        int system;
        std::vector<std::string> teeth;
        std::string comment;
        std::string expected;
    };
    // A label starts with "# ", puts a space between the converted names, and adds " -" and the
    // comment when one is given. An empty list or no system gives an empty label. For example, FDI
    // with "1", "X", "14" gives "18", "", "26", joined as "# 18  26" with two spaces.
    const Case cases[] = {
        {kToothSystemFdi, {"8", "9"}, "", "# 11 21"},
        {kToothSystemFdi, {"8", "9"}, "M", "# 11 21 -M"},
        {kToothSystemUniversal, {"8", "9"}, "", "# 8 9"},
        {kToothSystemUniversal, {"A"}, "distal", "# A -distal"},
        {kToothSystemFdi, {"T"}, "", "# 85"},
        {kToothSystemNone, {"8", "9"}, "M", ""},
        {kToothSystemFdi, {}, "M", ""},
        {kToothSystemUniversal, {}, "", ""},
        {kToothSystemFdi, {"1", "X", "14"}, "", "# 18  26"},  // an unknown name stays empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("expected \"" + c.expected + "\"");
        EXPECT_EQ(utility::MakeToothLabel(c.system, c.teeth, c.comment), c.expected);
    }
}

TEST(Teeth, ConvertAndJoinToothNames) {
    std::vector<std::string> out = {"left", "over", "entries"};
    // Earlier entries of the output are replaced, not appended to: "3", "14", "Q" become "16",
    // "26", "82".
    orvane::ConvertToothNames({"3", "14", "Q"}, out, kToothSystemFdi);
    EXPECT_EQ(out, (std::vector<std::string>{"16", "26", "82"}));
    // An unknown name leaves an empty entry in its place, so positions are kept.
    orvane::ConvertToothNames({"3", "zz"}, out, kToothSystemFdi);
    EXPECT_EQ(out, (std::vector<std::string>{"16", ""}));
    // A Universal target copies the names as they are.
    orvane::ConvertToothNames({"3", "14"}, out, kToothSystemUniversal);
    EXPECT_EQ(out, (std::vector<std::string>{"3", "14"}));
    orvane::ConvertToothNames({}, out, kToothSystemFdi);
    EXPECT_TRUE(out.empty());

    // Names are converted first, then joined with the given separator.
    EXPECT_EQ(orvane::JoinToothNames({"3", "14"}, ", ", kToothSystemFdi), "16, 26");
    EXPECT_EQ(orvane::JoinToothNames({"3", "15"}, ", ", kToothSystemFdi), "16, 27");
    EXPECT_EQ(orvane::JoinToothNames({"3", "14"}, ", ", kToothSystemUniversal), "3, 14");
    EXPECT_EQ(orvane::JoinToothNames({"3", "14"}, ", ", kToothSystemNone), "3, 14");
    EXPECT_EQ(orvane::JoinToothNames({"5"}, ", ", kToothSystemFdi), "14");
    EXPECT_EQ(orvane::JoinToothNames({}, ", ", kToothSystemFdi), "");
    // With an empty separator, "18", "17" and "16" are joined with nothing between them.
    EXPECT_EQ(orvane::JoinToothNames({"1", "2", "3"}, "", kToothSystemFdi), "181716");
}

}  // namespace
