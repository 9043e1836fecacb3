/*
 * Tests how locale date and time pictures are translated into strftime-style formats, and the
 * formatting built on those formats. The translation and order tests call the functions directly.
 * The rest use WithFakeLocale, whose picture source counts queries and can be made to fail, and
 * which forgets the kept formats around each test. A translated format is kept until reset, so
 * cases that change pictures mid-test go through UsePictures or ResetLocaleFormats.
 * CLibraryFormats instead feeds C library format strings through the strftime-based picture
 * source.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "datetime_fake_locale.h"
#include "utility/datetime.h"

namespace {

struct Translation {
    const char* picture;
    const char* format;
};

TEST(TranslateDateFormat, TranslatesPicturesRunByRun) {
    // Runs translate by letter and length: one or two d give %d, three give %a and four give %A. A
    // lone t gives %p just as tt does. g runs give nothing, which leaves only the blank of "gg
    // yyyy".
    const Translation cases[] = {
        {"dd/MM/yyyy", "%d/%m/%Y"},
        {"M/d/yy", "%m/%d/%y"},
        {"d.M.y", "%d.%m.%y"},
        {"yyyy-MM-dd", "%Y-%m-%d"},
        {"dddd, MMMM d, yyyy", "%A, %B %d, %Y"},
        {"ddd dd MMM", "%a %d %b"},
        {"h:mm:ss tt", "%I:%M:%S %p"},
        {"HH:mm:ss", "%H:%M:%S"},
        {"H:m:s t", "%H:%M:%S %p"},
        {"gg yyyy", " %Y"},
        {"g", ""},
        {"ddMM", "%m"},  // two letters without a separator: the first run is dropped
        {"yyyyMMdd", "%d"},
        {"100% dd", "100%% %d"},  // a percent sign is doubled
        {"dd'x'MM", "%d'x'%m"},   // x is no picture letter; quotes are copied
        {"", ""},
        {"-/ ", "-/ "},
    };
    for (const Translation& c : cases) {
        EXPECT_EQ(utility::TranslateDateFormat(wxString::FromUTF8(c.picture)), wxString::FromUTF8(c.format))
            << "picture \"" << c.picture << "\"";
    }
}

TEST(TranslateDateFormat, NonAsciiTextIsCopiedAndNeverStartsARun) {
    EXPECT_EQ(utility::TranslateDateFormat(wxString::FromUTF8("yyyy年M月d日")), wxString::FromUTF8("%Y年%m月%d日"));
}

TEST(TranslateDateFormat, RunWithoutTranslationRaisesAnAssertionAndWritesNothing) {
    const Translation cases[] = {
        {"yyy/MM", "wrong number of 'y's"},
        {"yyyyy", "wrong number of 'y's"},
        {"ddddd", "too many 'd's"},
        {"MMMMM", "too many 'M's"},
        {"HHH", "wrong number of 'H's"},
        {"hhh", "wrong number of 'h's"},
        {"mmm", "wrong number of 'm's"},
        {"sss", "wrong number of 's's"},
        {"ttt", "too many 't's"},
        {"ggg", "too many 'g's"},
        {"S", "unreachable"},
    };
    for (const Translation& c : cases) {
        wxString out;
        // EXPECT_NONFATAL_FAILURE passes only if the call raises a nonfatal failure whose message
        // contains the given text. The assignment inside still stores what the translation
        // returned.
        EXPECT_NONFATAL_FAILURE(out = utility::TranslateDateFormat(c.picture), c.format);
        // The failing run itself writes nothing. Only "yyy/MM" has text after that run, so its
        // result keeps "/%m".
        const wxString rest = wxString(c.picture) == "yyy/MM" ? "/%m" : "";
        EXPECT_EQ(out, rest) << c.picture;
    }
}

TEST(TranslateDateFormat, AssertionNamesTheDateSourceAndFunction) {
    EXPECT_NONFATAL_FAILURE(utility::TranslateDateFormat("ggg"), "utility::TranslateDateFormat");
    EXPECT_NONFATAL_FAILURE(utility::TranslateDateFormat("ggg"), "count <= 2");
}

TEST(GetDatePictureOrder, KeepsTheFirstOfEachRun) {
    // Letters match in either case and are written in lower case, one per run. Repeats stay ("dMd"
    // gives "dmd"), and time letters add nothing.
    EXPECT_EQ(utility::GetDatePictureOrder("dd/MM/yyyy"), "dmy");
    EXPECT_EQ(utility::GetDatePictureOrder("M/d/yy"), "mdy");
    EXPECT_EQ(utility::GetDatePictureOrder("YYYY-mm-DD"), "ymd");
    EXPECT_EQ(utility::GetDatePictureOrder("dMd"), "dmd");
    EXPECT_EQ(utility::GetDatePictureOrder("HH:ss"), "");
}

using DateFormatting = WithFakeLocale;

TEST_F(DateFormatting, UsesTheUsersShortDatePictureAndFixedTime) {
    const wxDateTime date(5, wxDateTime::Jan, 2018, 7, 8, 9);
    const struct {
        const char* picture;
        const char* text;
    } cases[] = {
        {"dd/MM/yyyy", "05/01/2018"},
        {"M/d/yy", "01/05/18"},
        {"yyyy-MM-dd", "2018-01-05"},
        {"dd.MM.yyyy", "05.01.2018"},
    };
    for (const auto& c : cases) {
        UsePictures(c.picture);
        EXPECT_EQ(utility::FormatDate(date), c.text) << c.picture;
        EXPECT_EQ(utility::FormatTime(date), "07:08:09");
        EXPECT_EQ(utility::FormatDateTime(date), wxString(c.text) + " 07:08:09");
    }
    EXPECT_EQ(utility::FormatIsoDate(date), "2018-01-05");
    // Unlike FormatDate, this ignores the fake picture and writes month/day/two-digit year.
    EXPECT_EQ(utility::FormatDateLocale(date), "01/05/18");  // "%x" under the "C" locale
}

TEST_F(DateFormatting, InvalidDateGivesEmptyTexts) {
    // A default-constructed wxDateTime is invalid, and every formatter returns the empty text for
    // it.
    const wxDateTime invalid;
    EXPECT_EQ(utility::FormatDate(invalid), "");
    EXPECT_EQ(utility::FormatTime(invalid), "");
    EXPECT_EQ(utility::FormatDateTime(invalid), "");
    EXPECT_EQ(utility::FormatIsoDate(invalid), "");
    EXPECT_EQ(utility::FormatDateLocale(invalid), "");
}

TEST_F(DateFormatting, FormatsAreTranslatedOnceAndKept) {
    UsePictures("dd.MM.yyyy", "h:mm tt");
    EXPECT_EQ(utility::GetShortDateFormat(), "%d.%m.%Y");
    EXPECT_EQ(utility::GetTimeFormat(), "%I:%M %p");
    EXPECT_EQ(utility::GetDateTimeFormat(), "%d.%m.%Y %I:%M %p");
    // The query count after the first translations. Changing the picture without a reset must
    // neither show in the result nor cause another query.
    const int asked = locale.queries;
    locale.shortDate = "yyyy-MM-dd";  // not read again once kept
    EXPECT_EQ(utility::GetShortDateFormat(), "%d.%m.%Y");
    EXPECT_EQ(locale.queries, asked);
}

TEST_F(DateFormatting, FailedLocaleQueryAnswersEmptyAndAsksAgain) {
    locale.failing = true;
    // A failed query yields an empty format that is not kept, so the second call asks again, two
    // queries in all. FormatDate with that empty format then writes nothing.
    EXPECT_EQ(utility::GetShortDateFormat(), "");
    EXPECT_EQ(utility::GetShortDateFormat(), "");
    EXPECT_EQ(locale.queries, 2);
    EXPECT_EQ(utility::FormatDate(wxDateTime(5, wxDateTime::Jan, 2018)), "");
    locale.failing = false;
    EXPECT_EQ(utility::GetShortDateFormat(), "%d/%m/%Y");
}

// A locale that speaks the C library's formats, fixed by the test.
class CLibraryFormats : public platform::StrftimeLocalePictureSource {
public:
    // C library format strings returned for the short date and the time. The strftime-based base
    // class passes them on as pictures for the translation.
    const char* dateFormat = "";
    const char* timeFormat = "";

protected:
    bool QueryFormat(platform::LocalePicture kind, wxString& format) override {
        format = wxString::FromUTF8(kind == platform::LocalePicture::ShortDate ? dateFormat : timeFormat);
        return true;
    }
};

// The D_FMT and T_FMT of real locales, through the picture source and the
// translation to the texts the user sees: literal text of the locale must not
// turn into date codes or gain quotes on the way.
TEST_F(DateFormatting, CLibraryFormatsOfRealLocalesKeepTheirLiteralText) {
    const wxDateTime date(5, wxDateTime::Jan, 2018, 14, 7, 9);  // a Friday
    const struct {
        const char* locale;
        const char* dateFormat;
        const char* timeFormat;
        const char* dateText;
        const char* timeText;
    } cases[] = {
        {"en_US", "%m/%d/%Y", "%r", "01/05/2018", "02:07:09 PM"},
        {"de_DE", "%d.%m.%Y", "%T", "05.01.2018", "14:07:09"},
        // "ta" loses its t, a picture letter the translation cannot escape; the zone has no picture
        {"mt_MT", "%A, %d ta %b, %Y", "%H:%M:%S %Z", "Friday, 05 a Jan, 2018", "14:07:09 "},
        {"eu_ES", "%a, %Y.eko %bren %da", "%T", "Fri, 2018.eko Janren 05a", "14:07:09"},
        {"ja_JP", "%Y年%m月%d日", "%H時%M分%S秒", "2018年01月05日", "14時07分09秒"},
        {"fr_CA", "%Y-%m-%d", "%T", "2018-01-05", "14:07:09"},
    };
    CLibraryFormats formats;
    platform::ScopedLocalePictureSource installed(&formats);
    for (const auto& c : cases) {
        formats.dateFormat = c.dateFormat;
        formats.timeFormat = c.timeFormat;
        // Formats are kept once translated, so each case must forget them before its new strings
        // take effect.
        utility::ResetLocaleFormats();
        const wxString dateText = wxString::FromUTF8(c.dateText);
        EXPECT_EQ(utility::FormatDate(date), dateText) << c.locale;
        // The time is checked through the translated time format directly, because FormatDateTime
        // below ends in 14:07:09 for every case, even the %r one.
        EXPECT_EQ(date.Format(utility::GetTimeFormat(), wxDateTime::Local), wxString::FromUTF8(c.timeText)) << c.locale;
        EXPECT_EQ(utility::FormatDateTime(date), dateText + " 14:07:09") << c.locale;
    }
}

// With three parts, month-day-year order gives kMonthFirst, year-month-day gives kYearFirst, and
// any other order gives kDayFirst. A picture that does not split into three parts gives
// kYearFirst.
TEST_F(DateFormatting, DateOrderFollowsTheShortDatePicture) {
    const struct {
        const char* picture;
        int order;
    } cases[] = {
        {"M/d/yyyy", utility::kMonthFirst},   {"MM/dd/yy", utility::kMonthFirst}, {"yy/MM/dd", utility::kYearFirst},
        {"yyyy.MM.dd", utility::kYearFirst},  {"dd.MM.yyyy", utility::kDayFirst}, {"d-M-yy", utility::kDayFirst},
        {"MMMM d yyyy", utility::kYearFirst},  // not three parts
        {"MM/yyyy/dd", utility::kDayFirst},    // any other three parts
    };
    for (const auto& c : cases) {
        UsePictures(c.picture);
        EXPECT_EQ(utility::GetDateOrder(), c.order) << c.picture;
    }
}

TEST(DicomToIsoDateTime, JoinsDateTimeAndLocalOffset) {
    // The date must be exactly eight characters and the time exactly six. Any other length, empty
    // included, gives the empty text. A good pair gains the local UTC offset text.
    EXPECT_EQ(utility::DicomToIsoDateTime("20180105", "070809"), "2018-01-05T07:08:09" + utility::GetUtcOffsetText());
    EXPECT_EQ(utility::DicomToIsoDateTime("2018010", "070809"), "");
    EXPECT_EQ(utility::DicomToIsoDateTime("201801051", "070809"), "");
    EXPECT_EQ(utility::DicomToIsoDateTime("20180105", "0708"), "");
    EXPECT_EQ(utility::DicomToIsoDateTime("", ""), "");
}

}  // namespace
