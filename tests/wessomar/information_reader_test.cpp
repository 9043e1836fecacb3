// The image information the library hands out, read by the viewer's own
// reader: every field the library fills must land in the viewer's record.

#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "proc2d/image_information.h"
#include "wessomar/wessomar.h"

namespace {

// Loads the file through the entry points and parses what they answer.
bool ReadInformation(const std::string& path, proc2d::ImageInformation& record) {
    // Failures inside this helper use EXPECT rather than ASSERT, because gtest's fatal assertions
    // only work in functions returning void; the caller asserts on the returned flag instead.
    const int handle = ImageProcessor2DCreate();
    EXPECT_NE(0, handle);
    EXPECT_NE(0, ImageProcessor2DLoadImage(handle, path.c_str())) << path;
    const char* xml = ImageProcessor2DGetImageInformation(handle);
    EXPECT_NE(nullptr, xml);
    // The answer is parsed while the handle still exists. Destroy is reached on every path, so a
    // missing or unparsable answer still releases the handle.
    const bool parsed = xml != nullptr && proc2d::ParseImageInformation(xml, record);
    ImageProcessor2DDestroy(handle);
    return parsed;
}

// True when text begins with prefix; a text shorter than the prefix compares unequal and gives
// false.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(InformationReader, DicomFieldsReachTheViewersRecord) {
    // Runs under a comma-decimal locale, so the numeric strings below, such as 70.5 and 0.0125,
    // show whether they keep their point on the way through the library.
    testsupport::ScopedLocale comma(testsupport::kCommaLocale);
    ASSERT_TRUE(comma.Ok());
    testsupport::DicomFixture layout;
    layout.extra = [](DcmDataset& ds) {
        // The character set tag marks the patient name bytes as Latin-1. The record is expected to
        // carry them re-encoded as UTF-8 and split at the caret into family and given name.
        ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
        ds.putAndInsertString(DCM_PatientName, "M\xFCller^J\xFCrgen");  // Latin-1
        // The trailing space is DICOM padding, and the record expects it trimmed.
        ds.putAndInsertString(DCM_PatientID, "P-17 ");
        ds.putAndInsertString(DCM_PatientBirthDate, "19700307");
        ds.putAndInsertString(DCM_StudyInstanceUID, "1.2.3.4");
        ds.putAndInsertString(DCM_StudyDate, "20150307");
        ds.putAndInsertString(DCM_StudyTime, "140509");
        ds.putAndInsertString(DCM_ReferringPhysicianName, "Who^Doctor");
        ds.putAndInsertString(DCM_Modality, "IO");
        ds.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4.5");
        // Angle brackets and the ampersand must survive the library's XML answer and come back
        // unescaped.
        ds.putAndInsertString(DCM_ManufacturerModelName, "Sensor <A&B>");
        // The backslash separates DICOM values, and both values are expected back joined by the
        // same backslash.
        ds.putAndInsertString(DCM_SoftwareVersions, "1.0\\2.5");
        ds.putAndInsertString(DCM_InstanceNumber, "3");
        ds.putAndInsertString(DCM_KVP, "70.5");
        ds.putAndInsertString(DCM_XRayTubeCurrentInuA, "6500");
        ds.putAndInsertString(DCM_ExposureTime, "120");
        ds.putAndInsertString(DCM_ImageAndFluoroscopyAreaDoseProduct, "0.0125");
        ds.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY");
        ds.putAndInsertString(DCM_ImageComments, "upper left");
        ds.putAndInsertString(DCM_AcquisitionDateTime, "20150308093015");
        DcmItem* region = nullptr;
        ds.findOrCreateSequenceItem(DCM_AnatomicRegionSequence, region);
        region->putAndInsertString(DCM_CodeMeaning, "Maxilla");
        // Each pass appends a new item, because item number -2 makes DCMTK create one at the end;
        // the three codes become three sequence items.
        for (const char* fdi : {"11", "21", "85"}) {
            DcmItem* item = nullptr;
            ds.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2);
            item->putAndInsertString(DCM_CodeValue, fdi);
        }
    };
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/described.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_LittleEndianExplicit, path));

    proc2d::ImageInformation info;
    ASSERT_TRUE(ReadInformation(path, info)) << "all five sections are present";
    EXPECT_EQ("M\xC3\xBCller", info.patientFamilyName);
    EXPECT_EQ("J\xC3\xBCrgen", info.patientGivenName);
    EXPECT_EQ("P-17", info.patientId);
    EXPECT_EQ("19700307", info.patientBirthDate);
    EXPECT_EQ("1.2.3.4", info.studyUid);
    // The date and time tags combine into one ISO-style stamp. Only the prefix is checked, so
    // whatever follows the seconds is left open.
    EXPECT_TRUE(StartsWith(info.studyDateTime, "2015-03-07T14:05:09")) << info.studyDateTime;
    // The caret-separated family^given name is expected back reordered as the given name, then the
    // family name.
    EXPECT_EQ("Doctor Who", info.physician);
    EXPECT_EQ("IO", info.modality);
    EXPECT_EQ("1.2.3.4.5", info.seriesUid);
    EXPECT_EQ("Sensor <A&B>", info.equipmentModelName);
    EXPECT_EQ("1.0\\2.5", info.equipmentSoftwareVersions);
    // Instance class, transfer syntax, size and bit depths come from the fixture and the explicit
    // little-endian write, not from the extra tags.
    EXPECT_EQ(UID_DigitalIntraOralXRayImageStorageForPresentation, info.instanceClass);
    EXPECT_EQ(UID_LittleEndianExplicitTransferSyntax, info.transferSyntax);
    EXPECT_EQ("3", info.instanceNumber);
    EXPECT_EQ(layout.columns, info.columns);
    EXPECT_EQ(layout.rows, info.rows);
    EXPECT_EQ(12, info.bitsStored);
    EXPECT_EQ(16, info.bitsAllocated);
    EXPECT_EQ(1, info.samplesPerPixel);
    EXPECT_EQ("70.5", info.kvp);
    EXPECT_EQ("6500", info.xrayTubeCurrent);
    EXPECT_EQ("120", info.exposureTime);
    EXPECT_EQ("0.0125", info.areaDoseProduct);
    EXPECT_EQ("MONOCHROME2", info.photometricInterpretation);
    EXPECT_EQ("ORIGINAL\\PRIMARY", info.type);
    EXPECT_EQ("upper left", info.comments);
    EXPECT_EQ("Maxilla", info.anatomicRegion);
    // The three codes written above are expected in another tooth numbering, with 11 as 8, 21 as 9
    // and 85 as T. They are also expected joined by commas.
    EXPECT_EQ((std::vector<std::string>{"8", "9", "T"}), info.teeth);
    EXPECT_EQ("8,9,T", info.teethText);
    EXPECT_EQ("2015-03-08", info.acquisitionDate);
    EXPECT_EQ("09:30:15", info.acquisitionTime);
    EXPECT_TRUE(StartsWith(info.GetAcquisitionDateTime(), "2015-03-08T09:30:15"));
}

TEST(InformationReader, ImageFilesGiveEmptySectionsAndTheirSize) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int type;
        const char* photometric;
        int samples;
    };
    // A PNG 7 columns wide and 5 rows high, once grey and once with three channels, must yield its
    // size and colour model while every DICOM-only field stays empty.
    for (const Case& c : {Case{"grey.png", CV_8UC1, "MONOCHROME2", 1}, Case{"colour.png", CV_8UC3, "RGB", 3}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Str() + "/" + c.name;
        // cv::Mat takes rows first, so this picture is 7 wide and 5 high.
        ASSERT_TRUE(cv::imwrite(path, cv::Mat(5, 7, c.type, cv::Scalar::all(90))));
        proc2d::ImageInformation info;
        ASSERT_TRUE(ReadInformation(path, info));
        EXPECT_EQ(7, info.columns);
        EXPECT_EQ(5, info.rows);
        EXPECT_EQ(c.samples, info.samplesPerPixel);
        EXPECT_EQ(c.photometric, info.photometricInterpretation);
        EXPECT_EQ("", info.patientFamilyName);
        EXPECT_EQ("", info.studyUid);
        EXPECT_EQ("", info.modality);
        EXPECT_EQ("", info.equipmentModelName);
        EXPECT_TRUE(info.teeth.empty());
    }
}

}  // namespace
