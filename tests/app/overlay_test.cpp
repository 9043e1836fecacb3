// The texts of the information overlay and of the title banner: exposure and
// dose lines, teeth texts and bitewing sets, the patient's name.

#include <gtest/gtest.h>

#include "app/image_panel.h"
#include "app/main_panel.h"
#include "app/overlay_texts.h"
#include "app/tooth_sets.h"
#include "harness/test_support.h"
#include "utility/teeth.h"

namespace {

TEST(OverlayTexts, ExposureAndDoseLinesChooseTheirUnits) {
    struct Case {
        double kvp, current, time;
        const char* expected;  // UTF-8
    };
    const Case cases[] = {
        {70, 7000, 125, "70.00KV 7.00mA 125.00ms"},
        {60, 2000000, 125, "60.00KV 2.00A 125.00ms"},
        {60, 999, 125,
         "60.00KV 999.00\xC2\xB5"
         "A 125.00ms"},
        {60, 1000, 125, "60.00KV 1.00mA 125.00ms"},
        {60, 1000, 999.9, "60.00KV 1.00mA 999.90ms"},
        {60, 1000, 1000, "60.00KV 1.00mA 1.00s"},
        {60, 1000, 2500, "60.00KV 1.00mA 2.50s"},
        // A time from a file beyond the range of any integer.
        {60, 1000, 1e19, "60.00KV 1.00mA 10000000000000000.00s"},
        {60, 1000, -1e19, "60.00KV 1.00mA -10000000000000000.00s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvane::FormatExposureLine(c.kvp, c.current, c.time).utf8_string(), c.expected);
    }
    EXPECT_EQ(orvane::FormatDoseLine(0.05).utf8_string(), "5.00 (mGy.cm2)");
    // Numbers follow the C library's decimal notation.
    testsupport::ScopedLocale comma(testsupport::kCommaLocale);
    ASSERT_TRUE(comma.Ok());
    EXPECT_EQ(orvane::FormatDoseLine(0.05).utf8_string(), "5,00 (mGy.cm2)");
}

TEST(OverlayTexts, TeethTextsNameBitewingsAndNumberings) {
    using Teeth = std::vector<std::string>;
    struct Case {
        int system;
        int type;
        Teeth teeth;
        bool answer;
        const char* expected;
    };
    const Case cases[] = {
        {utility::kToothSystemUniversal, 1, {"2", "3", "4", "29", "30", "31"}, true, "BW # 2,3,4,29,30,31"},
        {utility::kToothSystemUniversal, 1, {"3", "2", "4", "29", "30", "31"}, true, "PA # 3,2,4,29,30,31"},
        {utility::kToothSystemFdi, 1, {"3", "14"}, true, "PA # 16,26"},
        {utility::kToothSystemFdi, 0, {"3", "14"}, true, "# 16 26"},
        {utility::kToothSystemUniversal, 1, {}, false, ""},
    };
    for (const Case& c : cases) {
        wxString out;
        EXPECT_EQ(orvane::ImagePanel::MakeTeethText(c.system, c.type, c.teeth, "", out), c.answer);
        if (c.answer) {
            EXPECT_EQ(out.utf8_string(), c.expected);
        }
    }
}

TEST(OverlayTexts, BitewingSetsAreExactInCountAndOrder) {
    using Teeth = std::vector<std::string>;
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"16", "15", "14", "17", "18", "19"}));
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"13", "14", "15", "18", "19", "20"}));
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"4", "5", "28", "29"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{"4", "5", "28", "29", "30"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{"13", "12", "20"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{}));
    const int numbers[] = {1, 2};
    EXPECT_TRUE(orvane::MatchesToothNumbers(Teeth{"1", "2", "9"}, numbers, 2));
    EXPECT_FALSE(orvane::MatchesToothNumbers(Teeth{"1"}, numbers, 2));
}

TEST(OverlayTexts, PatientTitleCapitalisesOnlyAnAsciiFirstLetter) {
    struct Case {
        const char* family;
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"doe", "jane", "Doe Jane"},
        {"Doe", "", "Doe "},
        {"", "", " "},
        {"m\xC3\xBCller", "\xC3\xB6la", "M\xC3\xBCller \xC3\xB6la"},  // UTF-8 kept whole
        {"o'neil", "1st", "O'neil 1st"},
    };
    for (const Case& c : cases) EXPECT_EQ(orvane::MakePatientTitle(c.family, c.given), c.expected);
}

}  // namespace
