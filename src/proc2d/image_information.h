#pragma once
// The processing library's description of a loaded image, read once from its
// image-information XML.

#include <string>
#include <vector>

class TiXmlElement;

namespace proc2d {

struct ImageInformation {
    std::string patientId;
    std::string patientGivenName;
    std::string patientFamilyName;
    std::string patientBirthDate;
    std::string studyUid;
    std::string studyDateTime;
    std::string physician;
    std::string modality;
    std::string seriesUid;
    std::string equipmentModelName;
    std::string equipmentSoftwareVersions;
    std::string instanceUid;
    std::string instanceClass;
    std::string instanceNumber;
    std::string transferSyntax;

    int columns = 0;
    int rows = 0;
    int bitsStored = 0;
    int bitsAllocated = 0;
    int samplesPerPixel = 0;

    // Numbers stay texts here; readers convert them.
    std::string kvp;
    std::string xrayTubeCurrent;
    std::string exposureTime;
    std::string areaDoseProduct;
    std::string holderPosition;
    std::string photometricInterpretation;
    std::string type;
    std::string dicomType;

    bool hasAnnotations = false;

    std::vector<std::string> teeth;

    std::string teethText;
    std::string acquisitionDate;
    std::string acquisitionTime;
    std::string comments;
    std::string toothSurface;
    std::string anatomicRegion;
    std::string equipmentCodeName;

    // Date "T" time and the local UTC offset, each part as the XML gave it.
    std::string GetAcquisitionDateTime() const;
    // Given name, a blank when both are present, family name.
    std::string GetPatientName() const;
};

// Fills the record from the XML text, leaving fields whose element is absent
// unchanged. False when the text is not well-formed XML or a section
// ("imagefile", "information", "patient", "study", "series", "equipment",
// "instance") is missing; what was read before stays.
[[nodiscard]] bool ParseImageInformation(const std::string& text, ImageInformation& record);

// The attribute as an int; the default when it is missing or not an integer.
int GetIntAttribute(const TiXmlElement& element, const std::string& name, int defaultValue);
// The attribute's text; empty when missing.
std::string GetTextAttribute(const TiXmlElement& element, const std::string& name);

}  // namespace proc2d
