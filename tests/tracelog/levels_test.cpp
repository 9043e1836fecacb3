// The level and id vocabulary and the text forms trace lines are built from.

#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "tracelog/TraceLogLevels.h"

namespace {

using namespace TraceLog;

// Named levels are 0, the single bits 1 to 16 and -1; any other value, a bit combination such as 3
// included, gets an "unknown tracelog level" name and a text holding only the number.
TEST(TraceLogLevels, NamesAndTextsOfEveryLevel) {
    struct Case {
        int level;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {0, "None", "Level(0,None)"},
        {1, "User", "Level(1,User)"},
        {2, "Warning", "Level(2,Warning)"},
        {4, "Error", "Level(4,Error)"},
        {8, "Information", "Level(8,Information)"},
        {16, "Debug", "Level(16,Debug)"},
        {-1, "All", "Level(-1,All)"},
        {3, "unknown tracelog level 3", "Level(3)"},
        {32, "unknown tracelog level 32", "Level(32)"},
        {-2, "unknown tracelog level -2", "Level(-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(LevelName(c.level), c.name);
        EXPECT_EQ(LevelText(c.level), c.text);
        // Validity is checked against the name column: a level is valid exactly when its name does
        // not begin with "unknown", so 3 gives "unknown tracelog level 3" and false.
        EXPECT_EQ(IsValidLevel(c.level), std::string(c.name).rfind("unknown", 0) != 0);
    }
}

TEST(TraceLogLevels, NamesAndTextsOfIds) {
    // One name per id from 0 to 14, indexed by id; the loop reads kIdCount of them, so the array
    // and kIdCount must agree in size.
    const char* names[] = {"None", "Trace",   "Gantelor", "Tribbol",  "Pelsimar", "Solvenk",  "Dicom",   "Farnok",
                           "Pano", "Holvera", "Duskett",  "Wintrave", "Brellant", "Quistane", "Olmbreck"};
    for (int id = 0; id < kIdCount; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IdName(id), names[id]);
        EXPECT_EQ(IdText(id), "Id(" + std::to_string(id) + "," + names[id] + ")");
    }
    EXPECT_EQ(IdName(Id::PANO), "Pano");
    EXPECT_EQ(IdText(0), "Id(0,None)");
    // Only ids of 15 and more lose the name part; negative ones keep it.
    EXPECT_EQ(IdName(15), "unknown tracelog id 15");
    EXPECT_EQ(IdText(15), "Id(15)");
    EXPECT_EQ(IdText(-1), "Id(-1,unknown tracelog id -1)");
}

TEST(TraceLogLevels, IndexCountAndParsing) {
    // LevelFromIndex maps a dense index to the level's bit value; indexes past 5 and negative ones
    // answer -1, the same value as All, and the count of seven includes All.
    const int byIndex[] = {0, 1, 2, 4, 8, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LevelFromIndex(i), byIndex[i]) << i;
    EXPECT_EQ(LevelFromIndex(6), -1);
    EXPECT_EQ(LevelFromIndex(-1), -1);
    EXPECT_EQ(GetLevelCount(), 7);

    struct Case {
        const char* text;
        int level;
    };
    const Case cases[] = {
        {"warning", 2}, {"WARNING", 2}, {"wArNiNg", 2}, {"None", 0}, {"user", 1},      {"Error", 4}, {"information", 8},
        {"DEBUG", 16},  {"ALL", -1},    {"all", -1},    {"", -1},    {"Warning ", -1}, {"Err", -1},
    };
    // Matching ignores case but takes the whole text: a trailing space or a prefix such as "Err"
    // fails and answers -1, the same value "all" parses to.
    for (const Case& c : cases) EXPECT_EQ(ParseLevel(c.text), c.level) << '"' << c.text << '"';
}

// Capitalise raises the first byte and lowers the rest, so a leading digit stays and "1abc" is
// unchanged.
TEST(TraceLogLevels, CaseChangesFollowCRulesInAnyLocale) {
    testsupport::ScopedLocale locale(testsupport::kCommaLocale);
    ASSERT_TRUE(locale.Ok());
    EXPECT_EQ(Capitalise("gANTELOR"), "Gantelor");
    EXPECT_EQ(Capitalise(""), "");
    EXPECT_EQ(Capitalise("1abc"), "1abc");
    EXPECT_EQ(ToLower("MiXeD 42"), "mixed 42");
    EXPECT_EQ(ToUpper("MiXeD 42"), "MIXED 42");
    // Bytes outside ASCII (here UTF-8 of "Ä") pass unchanged.
    EXPECT_EQ(ToLower("\xC3\x84X"), "\xC3\x84x");
}

// Width pads on the left with the fill byte, a space by default, and a number longer than the
// width is never cut.
TEST(TraceLogLevels, IntToTextIgnoresLocaleGroupingAndAppliesWidth) {
    testsupport::ScopedLocale locale(testsupport::kCommaLocale);
    ASSERT_TRUE(locale.Ok());
    EXPECT_EQ(IntToText(4096), "4096");
    EXPECT_EQ(IntToText(-1234567), "-1234567");
    EXPECT_EQ(IntToText(7, 3, '0'), "007");
    EXPECT_EQ(IntToText(42, 5), "   42");
    EXPECT_EQ(IntToText(12345, 2, '0'), "12345");
}

}  // namespace
