// The texts of the information overlay and of the title banner: exposure and
// dose lines, teeth texts and bitewing sets, the patient's name, which
// information lines an image gets and where they are drawn.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "app/image_panel.h"
#include "app/main_panel.h"
#include "app/overlay_texts.h"
#include "app/tooth_sets.h"
#include "harness/test_support.h"
#include "utility/datetime.h"
#include "utility/teeth.h"

namespace {

// The cases show the unit steps for each value: current 7000 prints as 7.00mA and 2000000 as
// 2.00A, so each step divides by 1000, and 999 stays in the smallest unit. Time 999.9 stays in ms,
// while 1000 becomes 1.00s and 2500 becomes 2.50s. Times of ±1e19 come out divided by 1000 in
// full, so the time is never narrowed to an integer.
TEST(OverlayTexts, ExposureAndDoseLinesChooseTheirUnits) {
    struct Case {
        double kvp, current, time;
        // Compared byte for byte with utf8_string(), so escaped characters here must be complete
        // UTF-8 sequences.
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
    // A dose of 0.05 prints as 5.00, so these cases show the dose scaled by 100 and given two
    // decimals.
    EXPECT_EQ(orvane::FormatDoseLine(0.05).utf8_string(), "5.00 (mGy.cm2)");
    // Numbers follow the C library's decimal notation.
    testsupport::ScopedLocale comma(testsupport::kCommaLocale);
    // ASSERT ends the test if the comma locale cannot be set, so a missing locale is not reported
    // as a wrong separator.
    ASSERT_TRUE(comma.Ok());
    EXPECT_EQ(orvane::FormatDoseLine(0.05).utf8_string(), "5,00 (mGy.cm2)");
}

// Swapping the first two teeth of a bitewing set turns "BW" into "PA". FDI numbering converts
// universal 3 and 14 to 16 and 26. Type 0 joins the teeth with spaces and adds no prefix. With no
// teeth the call returns false.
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
        // The output text is checked only when the call reports success, because the test sets no
        // rule for its content on failure.
        if (c.answer) {
            EXPECT_EQ(out.utf8_string(), c.expected);
        }
    }
}

// A set of four or six teeth matches, but the same four plus a fifth does not, and neither do
// three teeth or an empty list.
TEST(OverlayTexts, BitewingSetsAreExactInCountAndOrder) {
    using Teeth = std::vector<std::string>;
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"16", "15", "14", "17", "18", "19"}));
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"13", "14", "15", "18", "19", "20"}));
    EXPECT_TRUE(orvane::IsBitewingSet(Teeth{"4", "5", "28", "29"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{"4", "5", "28", "29", "30"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{"13", "12", "20"}));
    EXPECT_FALSE(orvane::IsBitewingSet(Teeth{}));
    // Two numbers to match: a longer list of teeth still matches, while a list shorter than the
    // count does not.
    const int numbers[] = {1, 2};
    EXPECT_TRUE(orvane::MatchesToothNumbers(Teeth{"1", "2", "9"}, numbers, 2));
    EXPECT_FALSE(orvane::MatchesToothNumbers(Teeth{"1"}, numbers, 2));
}

// Family and given name are joined by one space, which is kept even when both are empty. Each
// part's first ASCII letter is raised and the rest is left as written, so "o'neil" becomes
// "O'neil". A multi-byte first letter and a leading digit are left unchanged.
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

// Which information lines a document's values give, and in which order: the
// date (with the time for an intraoral image only), library value 26 for
// panoramic and cephalometric kinds only, library values 26 and 32 unless
// exactly "(n/a)".
TEST(OverlayTexts, InformationLinesListWhatTheImageHasInTheirOrder) {
    const wxDateTime acquired(4, wxDateTime::Mar, 2021, 5, 6, 7);
    // The expected date text comes from utility::FormatDate, not from a fixed string, so the test
    // does not depend on how dates are formatted. at(0) throws if no line was made, and gtest
    // reports the throw as a failure.
    const std::string date = orvane::MakeInformationLines([&] {
                                 orvane::InformationValues v;
                                 v.acquired = acquired;
                                 return v;
                             }())
                                 .at(0)
                                 .utf8_string();
    ASSERT_EQ(date, utility::FormatDate(acquired).utf8_string());
    const std::string dateAndTime = date + " " + utility::FormatTime(acquired).utf8_string();
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(orvane::InformationValues&)> set;
        Lines expected;
    };
    // Each case starts from values holding only the valid acquisition date (see the loop) and
    // changes just what its lambda sets.
    const Case cases[] = {
        {"a date without the time", [](auto&) {}, {date}},
        {"an intraoral image adds the time", [](auto& v) { v.intraoral = true; }, {dateAndTime}},
        {"no date without a valid one", [](auto& v) { v.acquired = wxDateTime(); }, {}},
        {"value 26 of a panoramic image",
         [](auto& v) {
             v.kind = "PANO";
             v.panoramicNote = "pano note";
         },
         {date, "pano note"}},
        {"value 26 of a cephalometric image",
         [](auto& v) {
             v.kind = "CEPH";
             v.panoramicNote = "ceph note";
         },
         {date, "ceph note"}},
        {"no value 26 for CRPANO",
         [](auto& v) {
             // CRPANO contains PANO yet gets no line, so the kind is not matched by containment.
             v.kind = "CRPANO";
             v.panoramicNote = "pano note";
         },
         {date}},
        {"no value 26 for an intraoral kind",
         [](auto& v) {
             v.kind = "IO";
             v.panoramicNote = "pano note";
         },
         {date}},
        {"value 26 reading (n/a)",
         [](auto& v) {
             v.kind = "PANO";
             v.panoramicNote = "(n/a)";
         },
         {date}},
        {"value 32 for any kind", [](auto& v) { v.note = "a note"; }, {date, "a note"}},
        {"value 32 reading (n/a)", [](auto& v) { v.note = "(n/a)"; }, {date}},
        {"value 32 with a trailing blank", [](auto& v) { v.note = "(n/a) "; }, {date, "(n/a) "}},
        {"values read as UTF-8", [](auto& v) { v.note = "\xC3\x9C"; }, {date, "\xC3\x9C"}},
        {"every line of a panoramic image in order",
         [](auto& v) {
             // For a panoramic image the order is date, value 26, exposure, dose, value 32.
             v.kind = "PANO";
             v.panoramicNote = "pano note";
             v.note = "a note";
             v.kvp = 70;
             v.current = 7000;
             v.time = 125;
             v.doseAreaProduct = 0.05;
         },
         {date, "pano note", "70.00KV 7.00mA 125.00ms", "5.00 (mGy.cm2)", "a note"}},
        {"every line of an intraoral radiograph in order",
         [](auto& v) {
             // For an intraoral kind the teeth line comes before the date and time, and value 26
             // is left out. Teeth 3 and 14 are no bitewing set, so the line reads PA.
             v.kind = "IO";
             v.intraoral = true;
             v.teeth = {"3", "14"};
             v.radiographToothSystem = utility::kToothSystemFdi;
             v.panoramicNote = "pano note";
             v.note = "a note";
             v.kvp = 70;
             v.current = 7000;
             v.time = 125;
             v.doseAreaProduct = 0.05;
         },
         {"PA # 16,26", dateAndTime, "70.00KV 7.00mA 125.00ms", "5.00 (mGy.cm2)", "a note"}},
        {"no exposure line without all three values",
         [](auto& v) {
             // Voltage and current without a time give no exposure line.
             v.kvp = 70;
             v.current = 7000;
         },
         {date}},
    };
    for (const Case& c : cases) {
        orvane::InformationValues values;
        values.acquired = acquired;
        c.set(values);
        Lines lines;
        // Lines are converted to UTF-8 so the expected literals compare as bytes.
        for (const wxString& line : orvane::MakeInformationLines(values)) lines.push_back(line.utf8_string());
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

// The information lines are drawn red at the top right of the image
// rectangle: right-aligned 4 pixels inside its right edge, the first line's
// top 3 pixels below its top, each further line right below the one before.
TEST(OverlayTexts, InformationLinesAreDrawnRightAlignedAtTheTopRight) {
    // The view is a child of the frame, so destroying the frame also destroys the view.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "overlay");
    auto* view = new orvane::ImagePanel(frame, wxID_ANY);
    // The lines are set directly, so this test checks only the drawing, not how the lines are
    // chosen.
    view->informationLines = {"short", "a much longer line", "mid line"};
    const wxRect r(30, 20, 420, 200);
    wxBitmap bitmap(500, 260, 24);
    std::vector<wxSize> extents;
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        view->DrawInformationLines(dc, r);
        // The extents are measured with a 9 point regular font. The test relies on this matching
        // the font DrawInformationLines uses.
        dc.SetFont(view->MakeFont(9, false));
        for (const wxString& line : view->informationLines) extents.push_back(dc.GetTextExtent(line));
    }
    // The conversion happens after the DC's scope ends, so the bitmap is no longer selected into
    // the DC.
    const wxImage image = bitmap.ConvertToImage();
    frame->Destroy();
    // Loose colour thresholds also accept antialiased edge pixels of red text.
    auto red = [&](int x, int y) {
        return image.GetRed(x, y) > 90 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
    };
    // The first band starts at 20 + 3 = 23.
    int top = r.y + 3;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        // The ink of the line lies in its own band, right-aligned.
        int left = image.GetWidth();
        int right = -1;
        int inkTop = image.GetHeight();
        // Only this line's band, one text height tall, is scanned, so ink from neighbouring lines
        // is not counted.
        for (int y = top; y < top + extents[i].y; ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                if (!red(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                inkTop = std::min(inkTop, y);
            }
        }
        // Stops if the band has no red at all, since the bounds below would mean nothing.
        ASSERT_GE(right, 0);
        // With the rectangle here, textRight is 30 + 420 - 4 = 446. The rightmost ink must fall in
        // 443..445, which allows for glyph side bearings.
        const int textRight = r.x + r.width - 4;  // one past the text's box
        EXPECT_LE(right, textRight - 1);
        EXPECT_GE(right, textRight - 3);
        // The leftmost ink may start up to 3 pixels inside the measured text box.
        EXPECT_GE(left, textRight - extents[i].x);
        EXPECT_LE(left, textRight - extents[i].x + 3);
        EXPECT_GE(inkTop, top);
        // The next band starts directly below this one, so lines are stacked with no gap beyond
        // the text height.
        top += extents[i].y;
    }
    // Nothing red outside the lines' bands or beyond the rectangle.
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (red(x, y)) {
                ASSERT_TRUE(y >= r.y + 3 && y < top && x < r.x + r.width) << x << ", " << y;
            }
        }
    }
}

}  // namespace
