// The values and the image information of a DICOM file.
#include <cctype>
#include <algorithm>
#include <cmath>
#include <optional>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "decode/decode_common.h"
#include "decode/decode_values.h"
#include "dicom/dicom_attributes.h"
#include "dicom/dicom_information.h"
#include "decode/information_xml.h"

namespace wessomar::decode {

namespace {

// Every value of a multi-valued attribute, joined with backslashes.
std::string AllValues(DcmItem& item, const DcmTagKey& tag) {
    OFString value;
    if (item.findAndGetOFStringArray(tag, value).bad()) {
        return {};
    }
    return Trim(std::string(value.c_str(), value.length()));
}

// A number as a classic-locale text; empty when absent.
std::string NumberText(DcmItem& item, const DcmTagKey& tag, double factor = 1.0) {
    const auto value = AttributeNumber(item, tag);
    return value ? FormatNumber(*value * factor) : std::string();
}

// Family and given name of a person name: the first non-empty component group
// (alphabetic, then ideographic, then phonetic), components split at '^'.
void SplitPersonName(const std::string& name, std::string& family, std::string& given) {
    std::string group;
    std::size_t begin = 0;
    while (begin <= name.size()) {
        const std::size_t end = std::min(name.find('=', begin), name.size());
        group = name.substr(begin, end - begin);
        if (!Trim(group).empty()) {
            break;
        }
        group.clear();
        begin = end + 1;
    }
    const std::size_t caret = group.find('^');
    family = Trim(group.substr(0, caret));
    given.clear();
    if (caret != std::string::npos) {
        const std::size_t next = group.find('^', caret + 1);
        given = Trim(group.substr(caret + 1, next == std::string::npos ? std::string::npos : next - caret - 1));
    }
}

bool IsIntraoralClass(const std::string& sopClass) {
    return sopClass == UID_DigitalIntraOralXRayImageStorageForPresentation ||
           sopClass == UID_DigitalIntraOralXRayImageStorageForProcessing;
}

std::string KindFromDicom(const std::string& modality, const std::string& sopClass, bool monochrome) {
    if (modality == "PX") {
        return "PANO";
    }
    if (modality == "IO" || modality == "DX" || modality == "CR") {
        return modality;
    }
    if (modality == "XC" || modality == "ES" || modality == "OP" || modality == "GM" || modality == "SM") {
        return "VL";
    }
    if (modality == "OT" || modality == "SC") {
        return "SC";
    }
    if (IsIntraoralClass(sopClass)) {
        return "IO";
    }
    if (sopClass == UID_DigitalXRayImageStorageForPresentation ||
        sopClass == UID_DigitalXRayImageStorageForProcessing ||
        sopClass == UID_DigitalMammographyXRayImageStorageForPresentation ||
        sopClass == UID_DigitalMammographyXRayImageStorageForProcessing) {
        return "DX";
    }
    if (sopClass == UID_ComputedRadiographyImageStorage) {
        return "CR";
    }
    const std::string vlPrefix = "1.2.840.10008.5.1.4.1.1.77.1";
    if (sopClass.compare(0, vlPrefix.size(), vlPrefix) == 0) {
        return "VL";
    }
    const std::string scPrefix = "1.2.840.10008.5.1.4.1.1.7";
    if (sopClass.compare(0, scPrefix.size(), scPrefix) == 0 &&
        (sopClass.size() == scPrefix.size() || sopClass[scPrefix.size()] == '.')) {
        return "SC";
    }
    return monochrome ? "SC" : "VL";
}

// FDI tooth names of the primary anatomic structures, as Universal names.
std::vector<std::string> Teeth(DcmDataset& ds) {
    std::vector<std::string> teeth;
    for (long i = 0;; ++i) {
        DcmItem* item = nullptr;
        if (ds.findAndGetSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, i).bad() || item == nullptr) {
            break;
        }
        std::string tooth = FdiToUniversal(AttributeText(*item, DCM_CodeValue));
        if (tooth.empty()) {
            // A meaning such as "Tooth 11": its last word.
            const std::string meaning = AttributeText(*item, DCM_CodeMeaning);
            const std::size_t space = meaning.find_last_of(' ');
            tooth = FdiToUniversal(space == std::string::npos ? meaning : meaning.substr(space + 1));
        }
        if (!tooth.empty()) {
            teeth.push_back(tooth);
        }
    }
    return teeth;
}

DateTimeParts DateAndTime(DcmDataset& ds, const DcmTagKey& date, const DcmTagKey& time) {
    DateTimeParts parts;
    SplitDicomDate(AttributeText(ds, date), parts);
    if (parts.HasDate()) {
        SplitDicomTime(AttributeText(ds, time), parts);
    }
    return parts;
}

// The orientation value: the image laterality, else the laterality, else the
// patient orientation.
void SetOrientation(DcmDataset& ds, DecodedImage& image) {
    std::string orientation = AttributeText(ds, DCM_ImageLaterality);
    if (orientation.empty()) {
        orientation = AttributeText(ds, DCM_Laterality);
    }
    if (orientation.empty()) {
        orientation = AllValues(ds, DCM_PatientOrientation);
    }
    orientation = SanitiseUtf8(orientation);
    image.integers[kIntegerHasOrientation] = orientation.empty() ? 0 : 1;
    if (!orientation.empty()) {
        image.strings[kStringOrientation] = orientation;
    }
}

// The image type and kind values: the kind is the extension's when it has
// one, else the modality's or SOP class's.
void SetImageKind(const std::string& modality, const std::string& sopClass, const std::string& kindCode,
                  DecodedImage& image) {
    if (modality == "IO" || IsIntraoralClass(sopClass)) {
        image.strings[kStringImageType] = "INTRAORAL";
    } else if (modality == "PX") {
        image.strings[kStringImageType] = "PANORAMIC";
    }
    image.strings[kStringKindCode] = !kindCode.empty() ? kindCode : KindFromDicom(modality, sopClass, image.monochrome);
}

// Pixel spacing: (0028,0030) holds row spacing (y) then column spacing (x).
// A pixel spacing of zeros (a placeholder some writers leave) says nothing,
// so the imager spacing (over the magnification) is looked at then too.
void SetSpacing(DcmDataset& ds, DecodedImage& image) {
    auto positive = [](const std::optional<double>& v) {
        return v && *v > 0.0 && std::isfinite(*v);
    };
    auto spacing = AttributeNumber(ds, DCM_PixelSpacing, 0);
    auto spacingX = AttributeNumber(ds, DCM_PixelSpacing, 1);
    if (!positive(spacing) || !positive(spacingX)) {
        spacing = AttributeNumber(ds, DCM_ImagerPixelSpacing, 0);
        spacingX = AttributeNumber(ds, DCM_ImagerPixelSpacing, 1);
        const auto magnification = AttributeNumber(ds, DCM_EstimatedRadiographicMagnificationFactor);
        if (spacing && spacingX && magnification && *magnification > 0.0) {
            *spacing /= *magnification;
            *spacingX /= *magnification;
        }
    }
    if (positive(spacing) && positive(spacingX)) {
        image.floats[kFloatSpacingX] = static_cast<float>(*spacingX);
        image.floats[kFloatSpacingY] = static_cast<float>(*spacing);
    }
}

void ReadPatientAndStudy(DcmDataset& ds, ImageInformationData& info) {
    SplitPersonName(AttributeText(ds, DCM_PatientName), info.patientFamilyName, info.patientGivenName);
    info.patientId = AttributeText(ds, DCM_PatientID);
    SplitDicomDate(AttributeText(ds, DCM_PatientBirthDate), info.patientBirthDate);
    info.studyUid = AttributeText(ds, DCM_StudyInstanceUID);
    info.studyDateTime = DateAndTime(ds, DCM_StudyDate, DCM_StudyTime);
    SplitPersonName(AttributeText(ds, DCM_ReferringPhysicianName), info.physicianFamilyName, info.physicianGivenName);
}

void ReadSeriesAndInstance(DcmDataset& ds, const PixelDescription& pixels, ImageInformationData& info) {
    info.seriesUid = AttributeText(ds, DCM_SeriesInstanceUID);
    info.modelName = AttributeText(ds, DCM_ManufacturerModelName);
    info.softwareVersions = AllValues(ds, DCM_SoftwareVersions);
    info.instanceUid = AttributeText(ds, DCM_SOPInstanceUID);
    info.transferSyntax = pixels.transferSyntax;
    info.instanceNumber = AttributeText(ds, DCM_InstanceNumber);
    info.columns = pixels.columns;
    info.rows = pixels.rows;
    info.bitsStored = pixels.bitsStored;
    info.bitsAllocated = pixels.bitsAllocated;
    info.samplesPerPixel = pixels.samplesPerPixel;
}

// The exposure: tube voltage, tube current in microampere (from whichever
// unit the file uses), exposure time in milliseconds and area dose product.
void ReadExposure(DcmDataset& ds, ImageInformationData& info) {
    info.kvp = NumberText(ds, DCM_KVP);
    info.tubeCurrentMicroAmpere = NumberText(ds, DCM_XRayTubeCurrentInuA);
    if (info.tubeCurrentMicroAmpere.empty()) {
        info.tubeCurrentMicroAmpere = NumberText(ds, DCM_XRayTubeCurrent, 1000.0);
    }
    if (info.tubeCurrentMicroAmpere.empty()) {
        info.tubeCurrentMicroAmpere = NumberText(ds, DCM_XRayTubeCurrentInmA, 1000.0);
    }
    info.exposureTimeMs = NumberText(ds, DCM_ExposureTime);
    if (info.exposureTimeMs.empty()) {
        info.exposureTimeMs = NumberText(ds, DCM_ExposureTimeInms);
    }
    if (info.exposureTimeMs.empty()) {
        info.exposureTimeMs = NumberText(ds, DCM_ExposureTimeInuS, 0.001);
    }
    info.areaDoseProduct = NumberText(ds, DCM_ImageAndFluoroscopyAreaDoseProduct);
}

// What the image shows: its type, comments, anatomic region and teeth.
void ReadImageContent(DcmDataset& ds, ImageInformationData& info) {
    info.imageType = AllValues(ds, DCM_ImageType);
    info.comments = AttributeText(ds, DCM_ImageComments);
    DcmItem* region = nullptr;
    if (ds.findAndGetSequenceItem(DCM_AnatomicRegionSequence, region, 0).good() && region != nullptr) {
        info.anatomicRegion = AttributeText(*region, DCM_CodeMeaning);
    }
    info.teethUniversal = Teeth(ds);
}

// When the image was taken: the acquisition date and time, else the content
// date and time, else the study's.
DateTimeParts AcquisitionOf(DcmDataset& ds, const DateTimeParts& study) {
    DateTimeParts acquisition;
    SplitDicomDateTime(AttributeText(ds, DCM_AcquisitionDateTime), acquisition);
    if (!acquisition.HasDate()) {
        acquisition = DateAndTime(ds, DCM_AcquisitionDate, DCM_AcquisitionTime);
    }
    if (!acquisition.HasDate()) {
        acquisition = DateAndTime(ds, DCM_ContentDate, DCM_ContentTime);
    }
    if (!acquisition.HasDate()) {
        acquisition = study;
    }
    return acquisition;
}

ImageInformationData InformationOf(DcmDataset& ds, const PixelDescription& pixels, const std::string& modality,
                                   const std::string& sopClass) {
    ImageInformationData info;
    ReadPatientAndStudy(ds, info);
    info.modality = modality;
    info.sopClass = sopClass;
    ReadSeriesAndInstance(ds, pixels, info);
    ReadExposure(ds, info);
    info.photometric = pixels.photometric;
    ReadImageContent(ds, info);
    info.acquisition = AcquisitionOf(ds, info.studyDateTime);
    return info;
}

}  // namespace

void DescribeDicom(DcmDataset& ds, const PixelDescription& pixels, const std::string& kindCode, DecodedImage& image) {
    // Texts in the file's character set become UTF-8 where the toolkit can
    // convert them; anything left is made valid UTF-8 when written out.
    (void)ds.convertToUTF8();
    const std::string modality = ToUpperAscii(AttributeText(ds, DCM_Modality));
    const std::string sopClass = AttributeText(ds, DCM_SOPClassUID);
    image.integers[kIntegerFrameCount] = image.frameCount;
    image.integers[kIntegerDefaultWindow] = 0;
    SetOrientation(ds, image);
    SetImageKind(modality, sopClass, kindCode, image);
    SetSpacing(ds, image);
    image.informationXml = BuildInformationXml(InformationOf(ds, pixels, modality, sopClass));
}

}  // namespace wessomar::decode
