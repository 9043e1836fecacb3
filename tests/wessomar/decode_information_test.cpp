// The image information XML and the values the decoders answer, read back
// the way the viewer reads them (TinyXML; elements found by their "key").

#include <clocale>
#include <cmath>
#include <string>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <tinyxml.h>

#include "decode/decode_values.h"
#include "dispatch/decode_file.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"

namespace {

using testsupport::DicomFixture;
using wessomar::DecodedImage;
namespace ids = wessomar::decode;

// Writes the fixture as explicit little-endian DICOM into a fresh temporary directory and decodes
// every frame (frame -1). The name parameter matters because its extension reaches the decoder, as
// in the "x.Ceph" and "x.iofp" cases below.
std::unique_ptr<DecodedImage> DecodeDicom(const DicomFixture& layout, const std::string& name = "image.dcm") {
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/" + name;
    // A failed write returns null without a failure of its own; every caller's ASSERT_TRUE(image)
    // then stops the test.
    if (!testsupport::WriteDicom(layout, EXS_LittleEndianExplicit, path)) {
        return nullptr;
    }
    std::string why;
    auto image = wessomar::DecodeFile(path, -1, &why);
    // Records a failure with the decoder's reason but still returns, so the caller's ASSERT
    // decides whether to go on.
    EXPECT_TRUE(image) << why;
    return image;
}

// The parsed information with the reader's lookups.
class Information {
public:
    // Walks root > imagefile > information one step at a time, each step guarded against null, so
    // a missing level leaves information_ null and Ok() false rather than crashing later lookups.
    explicit Information(const std::string& xml) {
        document_.Parse(xml.c_str());
        ok_ = !document_.Error();
        const TiXmlElement* root = document_.RootElement();
        const TiXmlElement* file = root != nullptr ? root->FirstChildElement("imagefile") : nullptr;
        information_ = file != nullptr ? file->FirstChildElement("information") : nullptr;
    }
    // Needs both a clean parse and the information element; a well-formed document without that
    // element is still not Ok.
    bool Ok() const { return ok_ && information_ != nullptr; }
    // Returns the first child of that name only; with repeated sections, later ones are never
    // seen.
    const TiXmlElement* Section(const char* name) const {
        return information_ != nullptr ? information_->FirstChildElement(name) : nullptr;
    }
    // A child of a section (or of instance > image) by key; with an element
    // name, only children of that name count.
    const TiXmlElement* Keyed(const TiXmlElement* parent, const char* key, const char* element = nullptr) const {
        // Scans direct children only, not descendants, and returns the first match. A null parent
        // yields null, so chained lookups on a missing section stay null.
        for (const TiXmlElement* e = parent != nullptr ? parent->FirstChildElement() : nullptr; e != nullptr;
             e = e->NextSiblingElement()) {
            const char* k = e->Attribute("key");
            // The element filter compares the element's name (ValueStr), letting e.g. key "uid" of
            // kind "string" be told apart from another element with the same key.
            if (k != nullptr && std::string(k) == key && (element == nullptr || e->ValueStr() == element)) {
                return e;
            }
        }
        return nullptr;
    }
    // Image elements sit under the instance section; only the first image is looked at.
    const TiXmlElement* Image() const {
        const TiXmlElement* instance = Section("instance");
        return instance != nullptr ? instance->FirstChildElement("image") : nullptr;
    }
    // A missing element and a missing attribute both give "", so an absent value cannot be told
    // from an empty one here. Tests that need absence check the element pointer instead.
    std::string Attribute(const TiXmlElement* e, const char* name) const {
        const char* value = e != nullptr ? e->Attribute(name) : nullptr;
        return value != nullptr ? value : "";
    }
    // Any missing link in section > keyed child > "value" attribute gives "".
    std::string Value(const char* section, const char* key, const char* element = nullptr) const {
        return Attribute(Keyed(Section(section), key, element), "value");
    }
    std::string ImageValue(const char* key, const char* element) const {
        return Attribute(Keyed(Image(), key, element), "value");
    }

private:
    TiXmlDocument document_;
    const TiXmlElement* information_ = nullptr;
    bool ok_ = false;
};

// A dataset that fills every section, with values chosen to exercise conversions: Latin-1 names
// under ISO_IR 100, a trailing space, fractional seconds, a time without seconds, XML special
// characters, quotes, backslash multi-values, and units that get rescaled.
DicomFixture FullyDescribed() {
    DicomFixture layout;
    layout.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
        // These Latin-1 bytes must come back as UTF-8 in the family and given name attributes.
        ds.putAndInsertString(DCM_PatientName, "M\xFCller^J\xFCrgen^Karl^Dr.");  // Latin-1
        ds.putAndInsertString(DCM_PatientID, "P-17 ");
        ds.putAndInsertString(DCM_PatientBirthDate, "19700307");
        ds.putAndInsertString(DCM_StudyInstanceUID, "1.2.3.4");
        ds.putAndInsertString(DCM_StudyDate, "20150307");
        // The ".123" fraction must be dropped: the expected study second is "09".
        ds.putAndInsertString(DCM_StudyTime, "140509.123");
        ds.putAndInsertString(DCM_ReferringPhysicianName, "Who^Doctor");
        ds.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4.5");
        // The angle brackets and ampersand must survive XML escaping and TinyXML's unescaping
        // unchanged.
        ds.putAndInsertString(DCM_ManufacturerModelName, "Sensor <A&B>");
        ds.putAndInsertString(DCM_SoftwareVersions, "1.0\\2.5");
        ds.putAndInsertString(DCM_InstanceNumber, "3");
        ds.putAndInsertString(DCM_KVP, "70.0");
        ds.putAndInsertString(DCM_XRayTubeCurrent, "7");
        ds.putAndInsertString(DCM_ExposureTimeInuS, "500");
        ds.putAndInsertString(DCM_ImageAndFluoroscopyAreaDoseProduct, "0.0125");
        ds.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY");
        ds.putAndInsertString(DCM_ImageComments, "upper \"left\"");
        ds.putAndInsertString(DCM_AcquisitionDate, "20150308");
        // Four digits give hour and minute only; the expected acquisition second is "00".
        ds.putAndInsertString(DCM_AcquisitionTime, "0930");
        DcmItem* region = nullptr;
        // Without a position argument this fetches or creates the first item of the sequence.
        ds.findOrCreateSequenceItem(DCM_AnatomicRegionSequence, region);
        region->putAndInsertString(DCM_CodeValue, "T-11170");
        region->putAndInsertString(DCM_CodeMeaning, "Maxilla");
        // Pairs of code value and code meaning. The second pair carries a code that is not an FDI
        // number, so it can only be matched by its meaning; "99" is no tooth and must be dropped;
        // "85" has an empty meaning.
        const char* teeth[][2] = {{"11", "Tooth 11"}, {"T-54210", "Tooth 21"}, {"99", "not a tooth"}, {"85", ""}};
        for (const auto& tooth : teeth) {
            DcmItem* item = nullptr;
            // Position -2 appends a new item on each pass, giving one sequence item per tooth in
            // table order.
            ds.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2);
            item->putAndInsertString(DCM_CodeValue, tooth[0]);
            item->putAndInsertString(DCM_CodeMeaning, tooth[1]);
        }
    };
    return layout;
}

TEST(DecodeInformation, DicomAttributesReadBackThroughTheViewersLookups) {
    // Under a comma locale the numbers must still use points.
    testsupport::ScopedLocale comma(testsupport::kCommaLocale);
    ASSERT_TRUE(comma.Ok());
    auto image = DecodeDicom(FullyDescribed());
    ASSERT_TRUE(image);
    Information info(image->informationXml);
    ASSERT_TRUE(info.Ok()) << image->informationXml;
    // Each section must exist in the XML, whether or not it has children.
    for (const char* section : {"patient", "study", "series", "equipment", "instance"}) {
        EXPECT_NE(nullptr, info.Section(section)) << section;
    }
    const TiXmlElement* name = info.Keyed(info.Section("patient"), "name");
    // Only the family and given components of the caret-separated name are checked; the middle
    // name and prefix go unchecked.
    EXPECT_EQ("M\xC3\xBCller", info.Attribute(name, "family"));
    EXPECT_EQ("J\xC3\xBCrgen", info.Attribute(name, "given"));
    // The trailing space of "P-17 " must be trimmed.
    EXPECT_EQ("P-17", info.Value("patient", "id"));
    const TiXmlElement* birth = info.Keyed(info.Section("patient"), "birthdate");
    // The birth date is split into year, month and day attributes; joining them must rebuild the
    // DICOM date.
    EXPECT_EQ("19700307",
              info.Attribute(birth, "year") + info.Attribute(birth, "month") + info.Attribute(birth, "day"));

    EXPECT_EQ("1.2.3.4", info.Value("study", "uid"));
    const TiXmlElement* date = info.Keyed(info.Section("study"), "date");
    // Study date and time are merged into one element with separate fields, fraction dropped.
    EXPECT_EQ("2015-03-07T14:05:09", info.Attribute(date, "year") + "-" + info.Attribute(date, "month") + "-" +
                                         info.Attribute(date, "day") + "T" + info.Attribute(date, "hour") + ":" +
                                         info.Attribute(date, "minute") + ":" + info.Attribute(date, "second"));
    const TiXmlElement* physician = info.Keyed(info.Section("study"), "physician");
    // "Who^Doctor" splits at the caret: family first, given second.
    EXPECT_EQ("Doctor", info.Attribute(physician, "given"));
    EXPECT_EQ("Who", info.Attribute(physician, "family"));

    // Modality, instance UID, SOP class and the image dimensions are not set by FullyDescribed, so
    // these checks depend on what the fixture itself writes.
    EXPECT_EQ("IO", info.Value("series", "modality", "string"));
    EXPECT_EQ("1.2.3.4.5", info.Value("series", "uid", "string"));
    EXPECT_EQ("Sensor <A&B>", info.Value("equipment", "modelname", "string"));
    EXPECT_EQ("1.0\\2.5", info.Value("equipment", "softwareversions", "string"));
    EXPECT_EQ("1.2.826.0.1.3680043.2.1143.99.1", info.Value("instance", "uid", "string"));
    EXPECT_EQ(UID_DigitalIntraOralXRayImageStorageForPresentation, info.Value("instance", "class", "string"));
    // Must match the syntax DecodeDicom wrote the file in.
    EXPECT_EQ(UID_LittleEndianExplicitTransferSyntax, info.Value("instance", "transfersyntax", "string"));
    EXPECT_EQ("3", info.Value("instance", "number", "number"));

    EXPECT_EQ("16", info.ImageValue("columns", "number"));
    EXPECT_EQ("12", info.ImageValue("rows", "number"));
    EXPECT_EQ("12", info.ImageValue("bitsstored", "number"));
    EXPECT_EQ("16", info.ImageValue("bitsallocated", "number"));
    EXPECT_EQ("1", info.ImageValue("samplesperpixel", "number"));
    // "70.0" comes back as "70", with no trailing fraction.
    EXPECT_EQ("70", info.ImageValue("kvp", "number"));
    // Worked numbers: 7 mA becomes 7 * 1000 = 7000 uA, and 500 us becomes 500 / 1000 = 0.5 ms.
    EXPECT_EQ("7000", info.ImageValue("xraytubecurrent", "number"));  // mA as uA
    EXPECT_EQ("0.5", info.ImageValue("exposuretime", "number"));      // us as ms
    EXPECT_EQ("0.0125", info.ImageValue("areadoseproduct", "number"));
    EXPECT_EQ("MONOCHROME2", info.ImageValue("photometricinterpretation", "string"));
    EXPECT_EQ("ORIGINAL\\PRIMARY", info.ImageValue("type", "string"));
    EXPECT_EQ("upper \"left\"", info.ImageValue("comments", "string"));
    // The region's code meaning is carried in a "meaning" attribute rather than in "value".
    EXPECT_EQ("Maxilla", info.Attribute(info.Keyed(info.Image(), "anatomicregion", "string"), "meaning"));

    // FDI 11 and 21 (by code and by meaning) and 85 as Universal names; the
    // code that is no tooth is left out.
    const TiXmlElement* teeth = info.Image() != nullptr ? info.Image()->FirstChildElement("teeth") : nullptr;
    ASSERT_NE(nullptr, teeth);
    std::string us;
    for (const TiXmlElement* t = teeth->FirstChildElement(); t != nullptr; t = t->NextSiblingElement()) {
        us += info.Attribute(t, "us") + ",";
    }
    // Order follows the sequence: FDI 11 gives 8, the tooth matched by meaning gives 9, 85 gives
    // T, and "99" leaves no element.
    EXPECT_EQ("8,9,T,", us);

    // Only the element named "datetime" counts, since other children may share the "date" key.
    const TiXmlElement* acquired = info.Keyed(info.Image(), "date", "datetime");
    EXPECT_EQ("2015-03-08 09:30:00", info.Attribute(acquired, "year") + "-" + info.Attribute(acquired, "month") + "-" +
                                         info.Attribute(acquired, "day") + " " + info.Attribute(acquired, "hour") +
                                         ":" + info.Attribute(acquired, "minute") + ":" +
                                         info.Attribute(acquired, "second"));
}

// Checks which attributes supply the acquisition date-time, and in what order, when several are
// present.
TEST(DecodeInformation, AcquisitionDateTimeFallsBackInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<DcmTagKey, const char*>> attributes;
        const char* expected;  // year-month-day hour:minute:second, empty for no element
    };
    // AcquisitionDateTime wins over a conflicting AcquisitionDate and loses its fraction and UTC
    // offset; a content date beats the study date; the study date alone gets midnight and may use
    // the dotted form; no date at all gives no element.
    const Case cases[] = {
        {"date-time first",
         {{DCM_AcquisitionDateTime, "20200102030405.5+0100"}, {DCM_AcquisitionDate, "19990101"}},
         "2020-01-02 03:04:05"},
        {"acquisition date and time",
         {{DCM_AcquisitionDate, "20200102"}, {DCM_AcquisitionTime, "0304"}},
         "2020-01-02 03:04:00"},
        {"content date and time",
         {{DCM_ContentDate, "20200103"}, {DCM_ContentTime, "235959"}, {DCM_StudyDate, "19990101"}},
         "2020-01-03 23:59:59"},
        {"study date alone", {{DCM_StudyDate, "2020.01.04"}}, "2020-01-04 00:00:00"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        DicomFixture layout;
        // Capturing c by reference is enough because extra runs inside DecodeDicom, within this
        // loop iteration.
        layout.extra = [&c](DcmDataset& ds) {
            for (const auto& [tag, value] : c.attributes) {
                ds.putAndInsertString(tag, value);
            }
        };
        auto image = DecodeDicom(layout);
        ASSERT_TRUE(image) << c.name;
        Information info(image->informationXml);
        ASSERT_TRUE(info.Ok()) << c.name;
        const TiXmlElement* acquired = info.Keyed(info.Image(), "date", "datetime");
        // An absent element becomes "", which the "nothing" case expects.
        const std::string text =
            acquired == nullptr ? ""
                                : info.Attribute(acquired, "year") + "-" + info.Attribute(acquired, "month") + "-" +
                                      info.Attribute(acquired, "day") + " " + info.Attribute(acquired, "hour") + ":" +
                                      info.Attribute(acquired, "minute") + ":" + info.Attribute(acquired, "second");
        EXPECT_EQ(c.expected, text) << c.name;
    }
}

// Plain image files carry no DICOM attributes, so the four header sections must exist with no
// children, while the image numbers come from the pixels.
TEST(DecodeInformation, ImageFilesHaveEmptySectionsAndTheirImageNumbers) {
    testsupport::TempDir dir;
    struct Case {
        const char* file;
        cv::Mat picture;
        const char* photometric;
        const char* bits;
        const char* samples;
    };
    // cv::Mat takes rows then columns: 6 rows and 9 columns, hence columns "9" and rows "6".
    // 16-bit grey maps to MONOCHROME2 with 16 bits and one sample; 8-bit three-channel maps to RGB
    // with 8 bits and three samples.
    const Case cases[] = {
        {"grey.png", cv::Mat(6, 9, CV_16UC1, cv::Scalar(1000)), "MONOCHROME2", "16", "1"},
        {"colour.png", cv::Mat(6, 9, CV_8UC3, cv::Scalar(1, 2, 3)), "RGB", "8", "3"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Str() + "/" + c.file;
        // The ".png" extension selects OpenCV's PNG writer.
        ASSERT_TRUE(cv::imwrite(path, c.picture));
        std::string why;
        auto image = wessomar::DecodeFile(path, -1, &why);
        ASSERT_TRUE(image) << why;
        Information info(image->informationXml);
        ASSERT_TRUE(info.Ok()) << c.file;
        for (const char* section : {"patient", "study", "series", "equipment"}) {
            ASSERT_NE(nullptr, info.Section(section)) << section;
            // A null first child means the section is empty.
            EXPECT_EQ(nullptr, info.Section(section)->FirstChildElement()) << c.file << " " << section;
        }
        EXPECT_EQ("9", info.ImageValue("columns", "number")) << c.file;
        EXPECT_EQ("6", info.ImageValue("rows", "number")) << c.file;
        EXPECT_EQ(c.bits, info.ImageValue("bitsstored", "number")) << c.file;
        EXPECT_EQ(c.bits, info.ImageValue("bitsallocated", "number")) << c.file;
        EXPECT_EQ(c.samples, info.ImageValue("samplesperpixel", "number")) << c.file;
        EXPECT_EQ(c.photometric, info.ImageValue("photometricinterpretation", "string")) << c.file;
    }
}

// ---------------------------------------------------------------------------
// Values.

TEST(DecodeValues, PixelSpacingAlongXAndY) {
    // Spacing along X is the column spacing and along Y the row spacing.
    struct Case {
        const char* name;
        std::vector<std::pair<DcmTagKey, const char*>> attributes;
        bool answered;
        float x, y;
    };
    // PixelSpacing holds row then column spacing, so "0.2\0.1" gives x 0.1 and y 0.2.
    // ImagerPixelSpacing is divided by a nonzero magnification: 0.4 / 2 = 0.2 for x and 0.3 / 2 =
    // 0.15 for y. A zero in either PixelSpacing value drops that attribute, and the imager spacing
    // takes over if present.
    const Case cases[] = {
        {"pixel spacing is row then column spacing", {{DCM_PixelSpacing, "0.2\\0.1"}}, true, 0.1f, 0.2f},
        {"pixel spacing wins",
         {{DCM_PixelSpacing, "0.2\\0.1"}, {DCM_ImagerPixelSpacing, "0.5\\0.5"}},
         true,
         0.1f,
         0.2f},
        {"imager spacing over magnification",
         {{DCM_ImagerPixelSpacing, "0.3\\0.4"}, {DCM_EstimatedRadiographicMagnificationFactor, "2"}},
         true,
         0.2f,
         0.15f},
        {"imager spacing without magnification", {{DCM_ImagerPixelSpacing, "0.3\\0.4"}}, true, 0.4f, 0.3f},
        {"magnification of zero is not applied",
         {{DCM_ImagerPixelSpacing, "0.3\\0.4"}, {DCM_EstimatedRadiographicMagnificationFactor, "0"}},
         true,
         0.4f,
         0.3f},
        {"a zero spacing is not answered", {{DCM_PixelSpacing, "0\\0.1"}}, false, 0, 0},
        {"a zero pixel spacing gives way to the imager spacing",
         {{DCM_PixelSpacing, "0\\0"}, {DCM_ImagerPixelSpacing, "0.3\\0.4"}},
         true,
         0.4f,
         0.3f},
        {"one value is not answered", {{DCM_PixelSpacing, "0.1"}}, false, 0, 0},
        {"none", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        DicomFixture layout;
        layout.extra = [&c](DcmDataset& ds) {
            for (const auto& [tag, value] : c.attributes) {
                ds.putAndInsertString(tag, value);
            }
        };
        auto image = DecodeDicom(layout);
        ASSERT_TRUE(image) << c.name;
        // X and Y must be answered together; presence is checked with count rather than at, which
        // would throw.
        EXPECT_EQ(c.answered, image->floats.count(ids::kFloatSpacingX) == 1) << c.name;
        EXPECT_EQ(c.answered, image->floats.count(ids::kFloatSpacingY) == 1) << c.name;
        if (c.answered) {
            // EXPECT_FLOAT_EQ allows four ULPs, enough for the division by the magnification.
            EXPECT_FLOAT_EQ(c.x, image->floats.at(ids::kFloatSpacingX)) << c.name;
            EXPECT_FLOAT_EQ(c.y, image->floats.at(ids::kFloatSpacingY)) << c.name;
        }
    }
}

// Covers where the orientation string comes from (image laterality, then laterality, then patient
// orientation), the image type string, and the kind code taken from SOP class, modality or file
// extension.
TEST(DecodeValues, OrientationTypeAndKind) {
    struct Case {
        const char* name;
        const char* file;
        const char* sopClass;
        const char* modality;
        std::vector<std::pair<DcmTagKey, const char*>> attributes;
        const char* orientation;  // string 1, null when not answered
        const char* type;         // string 30
        const char* kind;         // string 31
    };
    // The "R " laterality must be trimmed; the mixed-case ".Ceph" extension must give "CEPH" and
    // ".iofp" must give "IO". INTRAORAL and PANORAMIC types come only from the intraoral class and
    // PX modality cases.
    const Case cases[] = {
        {"intraoral class",
         "a.dcm",
         UID_DigitalIntraOralXRayImageStorageForPresentation,
         "",
         {},
         nullptr,
         "INTRAORAL",
         "IO"},
        {"panoramic",
         "a.dcm",
         UID_DigitalXRayImageStorageForPresentation,
         "PX",
         {{DCM_ImageLaterality, "R "}},
         "R",
         "PANORAMIC",
         "PANO"},
        {"laterality then orientation",
         "a.dcm",
         UID_DigitalXRayImageStorageForPresentation,
         "DX",
         {{DCM_Laterality, "L"}, {DCM_PatientOrientation, "A\\F"}},
         "L",
         nullptr,
         "DX"},
        {"patient orientation",
         "a.dcm",
         UID_DigitalXRayImageStorageForPresentation,
         "DX",
         {{DCM_PatientOrientation, "A\\F"}},
         "A\\F",
         nullptr,
         "DX"},
        {"extension names the kind",
         "x.Ceph",
         UID_DigitalXRayImageStorageForPresentation,
         "DX",
         {},
         nullptr,
         nullptr,
         "CEPH"},
        {"processing extension",
         "x.iofp",
         UID_DigitalXRayImageStorageForPresentation,
         "DX",
         {},
         nullptr,
         nullptr,
         "IO"},
        {"secondary capture", "a.dcm", UID_SecondaryCaptureImageStorage, "OT", {}, nullptr, nullptr, "SC"},
        {"photograph", "a.dcm", UID_VLPhotographicImageStorage, "", {}, nullptr, nullptr, "VL"},
    };
    for (const auto& c : cases) {
        DicomFixture layout;
        layout.extra = [&c](DcmDataset& ds) {
            // Each case overrides the fixture's class and modality; an empty modality leaves the
            // kind to the class.
            ds.putAndInsertString(DCM_SOPClassUID, c.sopClass);
            ds.putAndInsertString(DCM_Modality, c.modality);
            for (const auto& [tag, value] : c.attributes) {
                ds.putAndInsertString(tag, value);
            }
        };
        // Passes the case's file name so that the extension cases reach the decoder.
        auto image = DecodeDicom(layout, c.file);
        ASSERT_TRUE(image) << c.name;
        // Null means the id is absent from the map; the pointer stays valid as long as image
        // lives.
        auto text = [&](int id) -> const char* {
            const auto found = image->strings.find(id);
            return found == image->strings.end() ? nullptr : found->second.c_str();
        };
        // Two nulls count as equal, so "not answered" can be expected explicitly.
        auto same = [](const char* a, const char* b) {
            return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::string(a) == b);
        };
        EXPECT_TRUE(same(c.orientation, text(ids::kStringOrientation))) << c.name;
        // The has-orientation integer must mirror whether an orientation string was answered.
        EXPECT_EQ(c.orientation != nullptr ? 1 : 0, image->integers.at(ids::kIntegerHasOrientation)) << c.name;
        EXPECT_TRUE(same(c.type, text(ids::kStringImageType))) << c.name;
        EXPECT_TRUE(same(c.kind, text(ids::kStringKindCode))) << c.name << " " << text(ids::kStringKindCode);
        // Every case is a single-frame file with default window 0; at() fails loudly if either
        // integer is missing.
        EXPECT_EQ(1, image->integers.at(ids::kIntegerFrameCount)) << c.name;
        EXPECT_EQ(0, image->integers.at(ids::kIntegerDefaultWindow)) << c.name;
    }
}

}  // namespace
