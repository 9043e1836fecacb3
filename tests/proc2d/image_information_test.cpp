// Reading the processing library's image-information XML.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "proc2d/image_information.h"
#include "utility/datetime.h"

namespace {

using proc2d::ImageInformation;
using proc2d::ParseImageInformation;

// Sections in the order the library writes them; any may be left out.
std::string Document(const std::string& patient, const std::string& study, const std::string& series,
                     const std::string& equipment, const std::string& instance, bool withEquipment = true) {
    // Wraps the sections in root, imagefile and information. Passing withEquipment false drops the
    // equipment section entirely, while an empty argument keeps its section present but empty.
    std::string xml = "<?xml version=\"1.0\"?><root><imagefile><information>";
    xml += "<patient>" + patient + "</patient>";
    xml += "<study>" + study + "</study>";
    xml += "<series>" + series + "</series>";
    if (withEquipment) xml += "<equipment>" + equipment + "</equipment>";
    xml += "<instance>" + instance + "</instance>";
    xml += "</information></imagefile></root>";
    return xml;
}

// Patient entries are read by their key attribute whatever the element is called (item, anything),
// as are the study's s elements. The birth date joins year, month and day as 18151210.
const char* kPatient =
    "<item key=\"name\" given=\"Ada\" family=\"Lovelace\"/>"
    "<item key=\"id\" value=\"P-17\"/>"
    "<anything key=\"birthdate\" year=\"1815\" month=\"12\" day=\"10\"/>";
const char* kStudy =
    "<s key=\"uid\" value=\"1.2.3\"/>"
    "<s key=\"date\" year=\"2015\" month=\"3\" day=\"7\" hour=\"14\" minute=\"05\" second=\"09\"/>"
    "<s key=\"physician\" given=\"Jon\" family=\"Doe\"/>";
const char* kSeries = "<string key=\"modality\" value=\"IO\"/><string key=\"uid\" value=\"1.2.4\"/>";
const char* kEquipment =
    "<string key=\"modelname\" value=\"Sensor X\"/><string key=\"softwareversions\" value=\"4.2\"/>";
// The image block holds integer fields (columns, rows, bits, samples) that are read as numbers,
// while kvp, tube current, exposure, dose and holder position are kept as text.
const char* kInstance =
    "<string key=\"uid\" value=\"1.2.5\"/>"
    "<string key=\"class\" value=\"1.2.840.10008.5.1.4.1.1.1.3\"/>"
    "<string key=\"transfersyntax\" value=\"1.2.840.10008.1.2.1\"/>"
    "<number key=\"number\" value=\"12\"/>"
    "<image>"
    "<number key=\"columns\" value=\"640\"/><number key=\"rows\" value=\"480\"/>"
    "<number key=\"bitsstored\" value=\"12\"/><number key=\"bitsallocated\" value=\"16\"/>"
    "<number key=\"samplesperpixel\" value=\"1\"/>"
    "<number key=\"kvp\" value=\"60.5\"/><number key=\"xraytubecurrent\" value=\"7000\"/>"
    "<number key=\"exposuretime\" value=\"120\"/><number key=\"areadoseproduct\" value=\"0.25\"/>"
    "<number key=\"holderposition\" value=\"3\"/>"
    "<string key=\"photometricinterpretation\" value=\"MONOCHROME2\"/>"
    "<string key=\"type\" value=\"ORIGINAL\"/><string key=\"dicomtype\" value=\"DX\"/>"
    "<string key=\"comments\" value=\"none\"/><string key=\"toothsurface\" value=\"M\"/>"
    "<string key=\"anatomicregion\" value=\"T-11\" meaning=\"Jaw region\"/>"
    "<boolean key=\"hasannotations\" value=\"yes\"/>"
    "<teeth><tooth us=\"3\"/><tooth us=\"14\"/></teeth>"
    "<datetime key=\"date\" year=\"2015\" month=\"3\" day=\"7\" hour=\"14\" minute=\"05\" second=\"09\"/>"
    "</image>"
    "<customdata><string key=\"equipmentcodename\" value=\"KX\"/></customdata>";

TEST(ImageInformation, FullSampleFillsEveryField) {
    ImageInformation info;
    ASSERT_TRUE(ParseImageInformation(Document(kPatient, kStudy, kSeries, kEquipment, kInstance), info));
    // The expected texts end with the local offset from GetUtcOffsetText, so the test passes in
    // any zone.
    const std::string offset = utility::GetUtcOffsetText();
    EXPECT_EQ(info.patientGivenName, "Ada");
    EXPECT_EQ(info.patientFamilyName, "Lovelace");
    EXPECT_EQ(info.patientId, "P-17");
    EXPECT_EQ(info.patientBirthDate, "18151210");
    EXPECT_EQ(info.studyUid, "1.2.3");
    // Date and time parts are joined as given: month 3 and day 7 stay single digits, while minute
    // 05 keeps its zero.
    EXPECT_EQ(info.studyDateTime, "2015-3-7T14:05:09" + offset);
    // The physician's given and family names are joined with one space.
    EXPECT_EQ(info.physician, "Jon Doe");
    EXPECT_EQ(info.modality, "IO");
    EXPECT_EQ(info.seriesUid, "1.2.4");
    EXPECT_EQ(info.equipmentModelName, "Sensor X");
    EXPECT_EQ(info.equipmentSoftwareVersions, "4.2");
    EXPECT_EQ(info.instanceUid, "1.2.5");
    EXPECT_EQ(info.instanceClass, "1.2.840.10008.5.1.4.1.1.1.3");
    EXPECT_EQ(info.transferSyntax, "1.2.840.10008.1.2.1");
    EXPECT_EQ(info.instanceNumber, "12");
    EXPECT_EQ(info.columns, 640);
    EXPECT_EQ(info.rows, 480);
    EXPECT_EQ(info.bitsStored, 12);
    EXPECT_EQ(info.bitsAllocated, 16);
    EXPECT_EQ(info.samplesPerPixel, 1);
    EXPECT_EQ(info.kvp, "60.5");
    EXPECT_EQ(info.xrayTubeCurrent, "7000");
    EXPECT_EQ(info.exposureTime, "120");
    EXPECT_EQ(info.areaDoseProduct, "0.25");
    EXPECT_EQ(info.holderPosition, "3");
    EXPECT_EQ(info.photometricInterpretation, "MONOCHROME2");
    EXPECT_EQ(info.type, "ORIGINAL");
    EXPECT_EQ(info.dicomType, "DX");
    EXPECT_EQ(info.comments, "none");
    EXPECT_EQ(info.toothSurface, "M");
    // The region takes its meaning attribute, not its value.
    EXPECT_EQ(info.anatomicRegion, "Jaw region");
    EXPECT_TRUE(info.hasAnnotations);
    // Tooth numbers are joined with commas in teethText and kept one by one in teeth.
    EXPECT_EQ(info.teethText, "3,14");
    EXPECT_EQ(info.teeth, (std::vector<std::string>{"3", "14"}));
    // The image date-time is split into a date and a time. GetAcquisitionDateTime joins them again
    // with T and the offset.
    EXPECT_EQ(info.acquisitionDate, "2015-3-7");
    EXPECT_EQ(info.acquisitionTime, "14:05:09");
    EXPECT_EQ(info.GetAcquisitionDateTime(), "2015-3-7T14:05:09" + offset);
    EXPECT_EQ(info.equipmentCodeName, "KX");
    EXPECT_EQ(info.GetPatientName(), "Ada Lovelace");
}

TEST(ImageInformation, TextThatIsNotXmlChangesNothing) {
    // Empty text, plain text, an unclosed document and mismatched tags all fail to parse. The
    // preset modality and the zero image size show the target is left untouched.
    for (const char* text : {"", "not xml at all", "<root><imagefile>", "<a></b>"}) {
        ImageInformation info;
        info.modality = "kept";
        EXPECT_FALSE(ParseImageInformation(text, info)) << text;
        EXPECT_EQ(info.modality, "kept");
        EXPECT_EQ(info.columns, 0);
        EXPECT_EQ(info.rows, 0);
    }
}

TEST(ImageInformation, MissingSectionStopsAfterWhatWasRead) {
    ImageInformation info;
    // With equipment missing the parse fails, yet the patient, study and series read before it
    // stay filled in.
    EXPECT_FALSE(ParseImageInformation(Document(kPatient, kStudy, kSeries, kEquipment, kInstance, false), info));
    EXPECT_EQ(info.patientFamilyName, "Lovelace");
    EXPECT_EQ(info.studyUid, "1.2.3");
    EXPECT_EQ(info.modality, "IO");
    EXPECT_EQ(info.equipmentModelName, "");
    EXPECT_EQ(info.columns, 0);  // the instance comes after the missing section

    // Without "imagefile" or "information" nothing is read.
    ImageInformation none;
    // Each document lacks imagefile or information, so parsing fails before reaching any section.
    EXPECT_FALSE(ParseImageInformation("<root><information><patient/></information></root>", none));
    EXPECT_FALSE(ParseImageInformation("<root><imagefile/></root>", none));
}

TEST(ImageInformation, AbsentElementsLeaveFieldsUnchanged) {
    ImageInformation info;
    info.patientId = "earlier";
    info.physician = "earlier";
    info.teeth = {"5"};
    // A physician without names is not set; no "id" and no "teeth" element.
    ASSERT_TRUE(ParseImageInformation(
        Document("<p key=\"name\" family=\"Curie\"/>", "<s key=\"physician\"/>", "", "", ""), info));
    EXPECT_EQ(info.patientGivenName, "");
    EXPECT_EQ(info.patientFamilyName, "Curie");
    // With no given name, the full name is the family name alone, without a leading space.
    EXPECT_EQ(info.GetPatientName(), "Curie");
    EXPECT_EQ(info.patientId, "earlier");
    EXPECT_EQ(info.physician, "earlier");
    EXPECT_EQ(info.teeth, (std::vector<std::string>{"5"}));
}

TEST(ImageInformation, ValuesReadByTheirOwnRules) {
    ImageInformation info;
    // Numbers that are not integers read 0; only "yes" is true; the element
    // name decides where a key counts.
    ASSERT_TRUE(ParseImageInformation(
        Document("", "", "<number key=\"modality\" value=\"IO\"/>", "",
                 "<image><number key=\"columns\" value=\"abc\"/><number key=\"rows\" value=\"12px\"/>"
                 "<boolean key=\"hasannotations\" value=\"Yes\"/>"
                 "<string key=\"columns\" value=\"99\"/></image>"),
        info));
    // Both abc and 12px read as 0. The string element keyed columns with value 99 is ignored, so
    // it does not overwrite this.
    EXPECT_EQ(info.columns, 0);
    EXPECT_EQ(info.rows, 0);
    EXPECT_FALSE(info.hasAnnotations);
    // The series modality sits in a number element, so it is ignored and the field stays empty.
    EXPECT_EQ(info.modality, "");
}

TEST(ImageInformation, TeethTextKeepsEmptiesAndTheListDropsThem) {
    struct Case {
        const char* teeth;
        const char* text;
        std::vector<std::string> list;
    };
    // Worked cases: 18, empty, 17 gives the text 18,,17 but the list 18, 17. A leading empty entry
    // adds nothing, so empty, 8 gives 8. A tooth without us adds a trailing comma. One us of 1,2
    // splits into two list entries. No teeth give empty text and an empty list.
    const Case cases[] = {
        {"<t us=\"18\"/><t us=\"\"/><t us=\"17\"/>", "18,,17", {"18", "17"}},
        {"<t us=\"\"/><t us=\"8\"/>", "8", {"8"}},
        {"<t us=\"8\"/><t/>", "8,", {"8"}},
        {"<t us=\"1,2\"/>", "1,2", {"1", "2"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        ImageInformation info;
        ASSERT_TRUE(ParseImageInformation(
            Document("", "", "", "", std::string("<image><teeth>") + c.teeth + "</teeth></image>"), info));
        EXPECT_EQ(info.teethText, c.text) << c.teeth;
        EXPECT_EQ(info.teeth, c.list) << c.teeth;
    }
}

TEST(ImageInformation, AcquisitionTextWithoutDateStillHasTheOffset) {
    ImageInformation info;
    // A fresh info has an empty date and time, so the text is just T followed by the offset.
    EXPECT_EQ(info.GetAcquisitionDateTime(), "T" + utility::GetUtcOffsetText());
}

// Runs as a ctest entry of its own under TZ=CET-1 (the toolkit keeps the
// first zone it sees): the acquisition text with its offset, digits as given.
TEST(ImageInformationUnderZone, AcquisitionDateTimeAtOneHourEast) {
    const char* zone = std::getenv("TZ");
    // Skipped unless TZ is exactly CET-1, where the offset text is +01:00.
    if (zone == nullptr || std::string(zone) != "CET-1") GTEST_SKIP() << "runs as the TZ=CET-1 variant of this binary";
    ImageInformation info;
    ASSERT_TRUE(ParseImageInformation(Document(kPatient, kStudy, kSeries, kEquipment, kInstance), info));
    // This is the same sample as the full test, with the offset now fixed so it can be written
    // out.
    EXPECT_EQ(info.GetAcquisitionDateTime(), "2015-3-7T14:05:09+01:00");
    EXPECT_EQ(info.studyDateTime, "2015-3-7T14:05:09+01:00");
}

TEST(ImageInformation, AttributeConversions) {
    // GetIntAttribute accepts whole integers, signs included, and returns the given default for
    // trailing junk or a missing attribute. GetTextAttribute returns an empty string for a missing
    // one.
    TiXmlElement element("e");
    element.SetAttribute("n", "42");
    element.SetAttribute("neg", "-7");
    element.SetAttribute("bad", "4x");
    EXPECT_EQ(proc2d::GetIntAttribute(element, "n", 5), 42);
    EXPECT_EQ(proc2d::GetIntAttribute(element, "neg", 5), -7);
    EXPECT_EQ(proc2d::GetIntAttribute(element, "bad", 5), 5);
    EXPECT_EQ(proc2d::GetIntAttribute(element, "missing", 5), 5);
    EXPECT_EQ(proc2d::GetTextAttribute(element, "n"), "42");
    EXPECT_EQ(proc2d::GetTextAttribute(element, "missing"), "");
}

}  // namespace
