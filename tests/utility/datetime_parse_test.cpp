/*
 * Tests how date and time texts are read: splitting them into parts, normalising them to ISO order
 * by the short date picture, building and rearranging dates, and parse functions that try the
 * picture first and a free parse second. Locale-dependent tests use WithFakeLocale and switch
 * pictures with UsePictures, which also forgets kept formats. Results are compared through Iso, so
 * a date shows readably or as "invalid".
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datetime_fake_locale.h"
#include "utility/datetime.h"

namespace {

std::string Iso(const wxDateTime& date) {
    return date.IsValid() ? date.Format("%Y-%m-%d %H:%M:%S").ToStdString() : "invalid";
}

// Each separator is tried alone, and the parts of the last try are kept. "2018/01-05" ends with
// the dash split, {"2018/01", "05"}, which has two parts and so gives false.
TEST(SplitDateParts, TriesSlashThenPointThenDashAndKeepsOnlyTheLastCut) {
    const struct {
        const char* text;
        bool three;
        std::vector<std::string> parts;
    } cases[] = {
        {"5/1/18", true, {"5", "1", "18"}},
        {"5.1.18", true, {"5", "1", "18"}},
        {"2018-01-05", true, {"2018", "01", "05"}},
        {"1.2/3", false, {"1.2/3"}},  // each cut alone, not accumulated
        {"2018/01-05", false, {"2018/01", "05"}},
        {"5//18", true, {"5", "", "18"}},  // an empty part still counts
        {"", false, {}},
    };
    for (const auto& c : cases) {
        // Prefilled so the test shows the parts are replaced rather than appended to, and emptied
        // for an empty text.
        std::vector<wxString> parts{"left over"};
        EXPECT_EQ(utility::SplitDateParts(c.text, parts), c.three) << c.text;
        std::vector<std::string> got;
        for (const wxString& p : parts) got.push_back(p.ToStdString());
        EXPECT_EQ(got, c.parts) << c.text;
    }
}

using DateParsing = WithFakeLocale;

// The picture decides which part is day, month and year, while any of the three separators is
// accepted. Years shorter than four characters gain 2000: "8" becomes 2008 and "218" becomes 2218.
// Day and month allow at most two digits, and the result must be a real calendar date.
TEST_F(DateParsing, NormaliseDateReadsTheLocaleOrderAndChecksTheCalendar) {
    const struct {
        const char* picture;
        const char* text;
        const char* iso;  // null: false
    } cases[] = {
        {"dd.MM.yyyy", "5.1.18", "2018-01-05"},
        {"dd.MM.yyyy", "05/01/2018", "2018-01-05"},
        {"dd.MM.yyyy", "5.1.8", "2008-01-05"},
        {"dd.MM.yyyy", "5.1.218", "2218-01-05"},
        {"M/d/yyyy", "1/5/18", "2018-01-05"},
        {"yyyy-MM-dd", "2018-1-5", "2018-01-05"},
        {"dd.MM.yyyy", "29.2.2016", "2016-02-29"},
        {"dd.MM.yyyy", "29.2.2018", nullptr},
        {"dd.MM.yyyy", "31.2.2018", nullptr},
        {"dd.MM.yyyy", "5.13.2018", nullptr},
        {"dd.MM.yyyy", "5.0.2018", nullptr},
        {"dd.MM.yyyy", "0.1.2018", nullptr},
        {"dd.MM.yyyy", "5.1.20180", nullptr},  // year of five characters
        {"dd.MM.yyyy", "005.1.2018", nullptr},
        {"dd.MM.yyyy", "5.a.2018", nullptr},
        {"dd.MM.yyyy", "5.1", nullptr},
        {"dd.MM.yyyy", "5..2018", nullptr},
    };
    for (const auto& c : cases) {
        UsePictures(c.picture);
        // Out is compared only on success; its content after a failure is not checked.
        wxString out = "untouched";
        const bool ok = utility::NormaliseDate(c.text, out);
        EXPECT_EQ(ok, c.iso != nullptr) << c.picture << " " << c.text;
        if (c.iso) {
            EXPECT_EQ(out, c.iso) << c.text;
        }
    }
}

TEST(MakeDate, OnlyRealDates) {
    // Month and day are checked against the calendar, so 30 February or a day of -5 give an
    // invalid date.
    EXPECT_EQ(Iso(utility::MakeDate(2018, 1, 5)), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::MakeDate(2016, 2, 29)), "2016-02-29 00:00:00");
    EXPECT_FALSE(utility::MakeDate(2018, 13, 1).IsValid());
    EXPECT_FALSE(utility::MakeDate(2018, 2, 30).IsValid());
    EXPECT_FALSE(utility::MakeDate(2018, 0, 1).IsValid());
    EXPECT_FALSE(utility::MakeDate(2018, 1, -5).IsValid());
}

TEST(RearrangeDate, EightCharactersInEachOrder) {
    // The eight characters are read by position for the given order. Seven characters, or an order
    // none of the three constants name, give the empty text.
    EXPECT_EQ(utility::RearrangeDate("20180105", utility::kYearFirst), "2018-01-05");
    EXPECT_EQ(utility::RearrangeDate("01052018", utility::kMonthFirst), "2018-01-05");
    EXPECT_EQ(utility::RearrangeDate("05012018", utility::kDayFirst), "2018-01-05");
    EXPECT_EQ(utility::RearrangeDate("2018015", utility::kYearFirst), "");
    EXPECT_EQ(utility::RearrangeDate("20180105", 3), "");
}

TEST_F(DateParsing, ShortDateParsesWithThePictureThenFreely) {
    // The free parse reads the ISO text that the picture cannot. The text converters answer a
    // failure with a single blank, not an empty text.
    UsePictures("dd.MM.yyyy");
    EXPECT_EQ(Iso(utility::ParseShortDate("05.01.2018")), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::ParseShortDateUtf8("05.01.2018")), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::ParseShortDateText("05.01.2018")), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::ParseShortDate("2018-01-05")), "2018-01-05 00:00:00");  // the free parse
    EXPECT_FALSE(utility::ParseShortDate("no date").IsValid());
    EXPECT_EQ(utility::ToShortDateText("2018-01-05"), "05.01.2018");
    EXPECT_EQ(utility::ToShortDateText("nothing"), " ");
    EXPECT_EQ(utility::ToIsoDate("2018-01-05"), "2018-01-05");
    EXPECT_EQ(utility::ToIsoDate("nothing"), " ");
    // With # as separator, only the picture parse can read this text.
    UsePictures("dd#MM#yyyy");  // a text only the picture reads
    EXPECT_EQ(utility::ToIsoDate("05#01#2018"), "2018-01-05");
    EXPECT_EQ(Iso(utility::ParseShortDate("05#01#2018")), "2018-01-05 00:00:00");
}

TEST_F(DateParsing, TimeAndDateTimeParses) {
    UsePictures("dd.MM.yyyy", "HH:mm:ss");
    const wxDateTime time = utility::ParseTimeText("07:08:09");
    ASSERT_TRUE(time.IsValid());
    EXPECT_EQ(time.Format("%H:%M:%S"), "07:08:09");
    EXPECT_EQ(utility::ParseTimeUtf8("19:08").Format("%H:%M"), "19:08");  // the toolkit's time parse
    EXPECT_FALSE(utility::ParseTimeText("later").IsValid());

    EXPECT_EQ(Iso(utility::ParseDateTimeText("05.01.2018 07:08:09")), "2018-01-05 07:08:09");
    EXPECT_EQ(Iso(utility::ParseDateTimeUtf8("05.01.2018 07:08:09")), "2018-01-05 07:08:09");
    EXPECT_FALSE(utility::ParseDateTimeText("neither").IsValid());
}

TEST(IsoDateTime, ShortTextIsADateLongerOneADateAndTime) {
    wxDateTime date;
    // The result comes back through the out parameter. Garbage of date-time length leaves it
    // invalid.
    utility::ParseIsoDateTime("2018-01-05", date);
    EXPECT_EQ(Iso(date), "2018-01-05 00:00:00");
    utility::ParseIsoDateTimeUtf8("2018-01-05 07:08:09", date);
    EXPECT_EQ(Iso(date), "2018-01-05 07:08:09");
    utility::ParseIsoDateTime("garbage text of some length", date);
    EXPECT_FALSE(date.IsValid());
}

TEST(ParseCompactDate, JoinsSeparatedPartsOrReadsTheTextAsItIs) {
    // Parts separated by '/' or '.' are joined into the eight-character form. "2018+01" has no
    // such separator and is read as it stands, which fails.
    EXPECT_EQ(Iso(utility::ParseCompactDate("20180105")), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::ParseCompactDate("2018/01/05")), "2018-01-05 00:00:00");
    EXPECT_EQ(Iso(utility::ParseCompactDate("2018.01.05")), "2018-01-05 00:00:00");
    EXPECT_FALSE(utility::ParseCompactDate("2018+01").IsValid());
}

TEST(ReformatDate, ParsesWithTheFormatAndWritesTheLocaleDate) {
    // The text is parsed with the given format and written as month/day/two-digit year; an
    // unparsable text gives the empty text.
    EXPECT_EQ(utility::ReformatDate("2018/01/05", "%Y/%m/%d"), "01/05/18");
    EXPECT_EQ(utility::ReformatDate("x", "%Y/%m/%d"), "");
}

TEST(ParseIsoDateTimeWithOffset, BadTextsAreInvalid) {
    // A valid text needs a date, a T, a time and a signed offset with hours and minutes. Any
    // missing or malformed piece leaves the result invalid.
    const char* bad[] = {
        "2018-01-05T07:08:09",        // the last '-' of the date is taken as the sign
        "2018-01-05 07:08:09+01:00",  // no T
        "2018-01-05T07:08:09+",       // no hours
        "2018-01-05T07:08:09+xx:00", "2018-01-05T07:08:09+999:00", "", "+",
    };
    for (const char* text : bad) EXPECT_FALSE(utility::ParseIsoDateTimeWithOffset(text).IsValid()) << text;
}

}  // namespace
