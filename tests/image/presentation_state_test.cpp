// Reading the presentation state of a package.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/presentation_state.h"
#include "utility/teeth.h"

namespace {

using orvane::PresentationState;
using orvane::ReadPresentationState;

// Document puts the given parameter elements inside a presentation_state element under root, and
// puts the optional calibration text after it as a sibling, so a test can place keys inside the
// state or beside it.
std::string Document(const std::string& parameters, const std::string& calibration = "") {
    return "<?xml version=\"1.0\"?><root><presentation_state>" + parameters + "</presentation_state>" + calibration +
           "</root>";
}

// Parameter builds one self-closing parameter element; the key and value are pasted in unescaped,
// so a value must not contain a quote or '<'.
std::string Parameter(const std::string& key, const std::string& value) {
    return "<parameter key=\"" + key + "\" value=\"" + value + "\"/>";
}

TEST(PresentationState, ToothListsSplitAtCommasAndBlanks) {
    // The four spellings are a comma with blanks, an empty piece between two commas, runs of
    // blanks, and a leading and trailing comma; each must give the same three teeth, and the "old"
    // entry set beforehand must be gone, so the list is replaced rather than extended.
    for (const char* list : {"3, 14, 15", "3,,14,15", "3 14  15", ",3,14,15,"}) {
        SCOPED_TRACE(list);
        PresentationState record;
        record.teeth = {"old"};
        ASSERT_TRUE(ReadPresentationState(Document(Parameter("tooth_numbers", list)), record));
        EXPECT_EQ(record.teeth, (std::vector<std::string>{"3", "14", "15"}));
    }
}

// The split of any text: every separator and a blank cut it, empty pieces
// go, and the list is replaced; with a limit the same pieces, or none.
TEST(PresentationState, SplitStringCutsAtEverySeparatorAndABlank) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> pieces;
    };
    // "  " cut at "," gives nothing because blanks cut even when they are not in the separator
    // set; an empty separator set still cuts at blanks, so "one" stays one piece and "" gives
    // none.
    const Case cases[] = {
        {"3, 14,15", ",", {"3", "14", "15"}},
        {"a;b c;;d", ";", {"a", "b", "c", "d"}},
        {"a-b+c", "-+", {"a", "b", "c"}},
        {"  ", ",", {}},
        {"", "", {}},
        {"one", "", {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> list = {"old"};
        // SplitString hands back the very list it was given, which is checked by address.
        EXPECT_EQ(&orvane::SplitString(c.text, c.separators, list), &list);
        EXPECT_EQ(list, c.pieces);
        std::vector<std::string> limited = {"old"};
        // A limit equal to the number of pieces is enough, and gives exactly the pieces of the
        // unlimited split; where there are no pieces, the limit is 0.
        ASSERT_TRUE(orvane::SplitStringAtMost(c.text, c.separators, c.pieces.size(), limited));
        EXPECT_EQ(limited, c.pieces);
        // A limit one below the piece count must fail and leave the list as the successful call
        // filled it. The case with no pieces is skipped because size() - 1 would wrap around to
        // the largest size_t.
        if (!c.pieces.empty()) {
            EXPECT_FALSE(orvane::SplitStringAtMost(c.text, c.separators, c.pieces.size() - 1, limited));
            EXPECT_EQ(limited, c.pieces) << "unchanged";
        }
    }
}

// A list longer than the tooth tables describes no mouth: it is refused
// while it is cut, however long the text, and the teeth read before stay.
TEST(PresentationState, ToothListsLongerThanAnyMouthAreRefused) {
    // The longest list that is accepted equals the size of the universal tooth-name table, so the
    // cases below follow that table.
    ASSERT_EQ(orvane::kMaxToothListLength, utility::GetToothNames(utility::kToothSystemUniversal)->size());
    // list(n) gives n numbers that cycle from 1 to 32, such as "1,2,...,32,1,...", with no leading
    // comma, so an accepted list always begins with tooth "1".
    const auto list = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i % 32 + 1);
        return text;
    };
    struct Case {
        std::string value;
        std::size_t teeth;  // 0: refused
    };
    const Case cases[] = {
        {list(orvane::kMaxToothListLength), orvane::kMaxToothListLength},
        {list(orvane::kMaxToothListLength + 1), 0},
        {list(orvane::kMaxToothListLength) + ", , ,", orvane::kMaxToothListLength},  // empty pieces do not count
        {list(300000), 0},                                                           // about a megabyte of "1,2,3,..."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.size());
        PresentationState record;
        // Each document gives tooth_numbers twice, first "3, 14" and then the case's value. A
        // refused second list shows up as the first list still being in the record, and the read
        // as a whole still succeeds.
        ASSERT_TRUE(ReadPresentationState(
            Document(Parameter("tooth_numbers", "3, 14") + Parameter("tooth_numbers", c.value)), record));
        if (c.teeth == 0) {
            EXPECT_EQ(record.teeth, (std::vector<std::string>{"3", "14"}));
        } else {
            ASSERT_EQ(record.teeth.size(), c.teeth);
            EXPECT_EQ(record.teeth.front(), "1");
        }
    }
}

TEST(PresentationState, FieldsOfTheState) {
    PresentationState record;
    // tooth_surface appears twice, and "Copy" differs from "copy" only in case, so these keys are
    // compared case-sensitively and "TRUE" counts as true.
    ASSERT_TRUE(ReadPresentationState(
        Document(Parameter("acquisition_date_time", "2021-03-04T05:06:07+01:00") + Parameter("tooth_surface", "M") +
                 Parameter("classification", "Intraoral") +
                 Parameter("ceph_template",
                           "Gr\xC3\xBC"
                           "n") +
                 Parameter("generator_name", "G") + Parameter("image_file_name", "a.dcm") + Parameter("copy", "TRUE") +
                 Parameter("Copy", "false") + Parameter("tooth_surface", "D")),
        record));
    ASSERT_TRUE(record.acquisitionDateTime.IsValid());
    // The +01:00 offset is not applied: the time reads back with the same clock digits as were
    // written.
    EXPECT_EQ(record.acquisitionDateTime.Format("%Y-%m-%d %H:%M:%S"), "2021-03-04 05:06:07");
    EXPECT_EQ(record.toothSurface, "D");  // given twice: the last one
    EXPECT_EQ(record.classification, "Intraoral");
    EXPECT_EQ(record.cephTemplate, wxString::FromUTF8("Gr\xC3\xBC"
                                                      "n"));
    EXPECT_EQ(record.generatorName, "G");
    EXPECT_EQ(record.imageFileName, "a.dcm");
    EXPECT_TRUE(record.copy);  // "Copy" is another key
    // No calibration element: no calibration.
    EXPECT_EQ(record.calibrationX, -1.0);
    EXPECT_EQ(record.calibrationY, -1.0);
    EXPECT_FALSE(record.calibrationState);
}

TEST(PresentationState, Calibration) {
    struct Case {
        const char* what;
        std::string text;
        double cx;
        double cy;
        bool state;
    };
    // In the third case the element's cx of 0.25 replaces the state's 0.5, while cy and state,
    // which the element does not give, stay unset. In the last case a bad cx stays -1.0 while cy
    // still reads, and "yes" is not taken as true, unlike "1" and "TRUE".
    const Case cases[] = {
        {"keys in the calibration element",
         Document("", "<calibration>" + Parameter("cx", "0.1") + Parameter("cy", "0.2") + Parameter("state", "1") +
                          "</calibration>"),
         0.1, 0.2, true},
        {"keys in the state, marked by a calibration element",
         Document(Parameter("cx", "0.1") + Parameter("cy", "0.2") + Parameter("state", "TRUE"), "<calibration/>"), 0.1,
         0.2, true},
        {"the calibration element wins",
         Document(Parameter("cx", "0.5"), "<calibration>" + Parameter("cx", "0.25") + "</calibration>"), 0.25, -1.0,
         false},
        {"keys without a calibration element do not count", Document(Parameter("cx", "0.1") + Parameter("state", "1")),
         -1.0, -1.0, false},
        {"not a number",
         Document("", "<calibration>" + Parameter("cx", "abc") + Parameter("cy", "0.3") + Parameter("state", "yes") +
                          "</calibration>"),
         -1.0, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresentationState record;
        ASSERT_TRUE(ReadPresentationState(c.text, record));
        // EXPECT_DOUBLE_EQ allows the parsed 0.1 to be off by a few units in the last place.
        EXPECT_DOUBLE_EQ(record.calibrationX, c.cx);
        EXPECT_DOUBLE_EQ(record.calibrationY, c.cy);
        EXPECT_EQ(record.calibrationState, c.state);
    }
}

TEST(PresentationState, TextsThatDoNotRead) {
    // The text is 200000 unclosed <a> elements, which must be refused as a whole and not read
    // element by element.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    // Deep nesting behind forms the parser ends earlier than they look: a
    // processing instruction ends at its first '>', and a UTF-8 lead byte must
    // not make a value swallow its closing quote.
    const std::string hidden[] = {"<?x " + deep + "?>",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root v=\"\xF0\" w=\">" + deep};
    // The texts are an empty one, broken markup, a declaration with no root, plain deep nesting
    // and the two hidden forms. Every one must read as false and leave the teeth that were set
    // before.
    for (const std::string& text : {std::string(), std::string("not xml <"), std::string("<?xml version=\"1.0\"?>"),
                                    deep, hidden[0], hidden[1]}) {
        PresentationState record;
        record.teeth = {"1"};
        EXPECT_FALSE(ReadPresentationState(text, record)) << text.substr(0, 20);
        EXPECT_EQ(record.teeth, std::vector<std::string>{"1"});
    }
    // The validity check alone refuses a lone '<' as well.
    EXPECT_FALSE(orvane::IsValidPresentationState("<"));

    // A root without a state reads, and leaves the record as it was.
    PresentationState record;
    record.toothSurface = "kept";
    // A well-formed document without a presentation_state still reads as true. A fresh record's
    // acquisitionDateTime stays invalid because no date was given.
    EXPECT_TRUE(ReadPresentationState("<root><other/></root>", record));
    EXPECT_EQ(record.toothSurface, "kept");
    EXPECT_FALSE(record.acquisitionDateTime.IsValid());
}

// The toolkit's combined parse takes fields without their leading zeros, and
// nothing after the seconds is read (not even bytes that are no UTF-8).
TEST(PresentationState, AcquisitionTextsAsTheToolkitParsesThem) {
    struct Case {
        std::string text;
        const char* date;
    };
    // Every case reads only up to the seconds. Single-digit fields, an offset, a fraction with Z,
    // bytes that are not UTF-8, and 100000 trailing zeros all give the same formatted time.
    const Case cases[] = {
        {"2015-3-7T14:05:09", "2015-03-07 14:05:09"},
        {"2015-03-7T4:5:9", "2015-03-07 04:05:09"},
        {"2015-3-7T14:05:09+01:00", "2015-03-07 14:05:09"},
        {"2021-03-04T05:06:07", "2021-03-04 05:06:07"},
        {"2021-03-04T05:06:07.250Z", "2021-03-04 05:06:07"},
        {"2021-03-04T05:06:07 \xFF\xFE not UTF-8", "2021-03-04 05:06:07"},
        {"2021-03-04T05:06:07" + std::string(100000, '0'), "2021-03-04 05:06:07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        wxDateTime date;
        ASSERT_TRUE(orvane::ParseAcquisitionDateTime(c.text, date));
        EXPECT_EQ(date.Format("%Y-%m-%d %H:%M:%S"), c.date);
    }
    // The same through the presentation state.
    PresentationState record;
    // The reader takes a date without leading zeros the same way and stores it padded.
    ASSERT_TRUE(ReadPresentationState(Document(Parameter("acquisition_date_time", "2015-3-7T14:05:09")), record));
    ASSERT_TRUE(record.acquisitionDateTime.IsValid());
    EXPECT_EQ(record.acquisitionDateTime.Format("%Y-%m-%d %H:%M:%S"), "2015-03-07 14:05:09");
}

TEST(PresentationState, AcquisitionTextsThatDoNotMatchLeaveTheDate) {
    // The texts that must fail are a date alone, day-first order, month 13, an empty text, a blank
    // instead of T, missing seconds, a leading blank, February 30 and hour 24.
    for (const char* text :
         {"2021-03-04", "04.03.2021 05:06:07", "2021-13-04T05:06:07", "", "2015-3-7 14:05:09", "2015-03-07T14:05",
          " 2015-03-07T14:05:09", "2015-02-30T10:00:00", "2015-03-07T24:00:00"}) {
        // The date starts at 1 January 2000 so the test can see that a failed parse writes nothing
        // into it.
        wxDateTime date(1, wxDateTime::Jan, 2000);
        EXPECT_FALSE(orvane::ParseAcquisitionDateTime(text, date)) << text;
        EXPECT_EQ(date, wxDateTime(1, wxDateTime::Jan, 2000));
    }
}

}  // namespace
