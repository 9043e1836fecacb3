// The image-information XML that the viewer reads after a load: what the
// decoders learned about the file, as texts, and its writer.
#pragma once

#include <string>
#include <vector>

namespace wessomar::decode {

// A date and/or time split into its parts, each as the file wrote it
// (year "2015", month "03", ...). Empty parts are written as empty texts.
struct DateTimeParts {
    std::string year, month, day, hour, minute, second;
    bool HasDate() const { return !year.empty(); }
    bool HasTime() const { return !hour.empty(); }
};

struct ImageInformationData {
    // patient
    std::string patientFamilyName, patientGivenName, patientId;
    DateTimeParts patientBirthDate;
    // study
    std::string studyUid;
    DateTimeParts studyDateTime;
    std::string physicianFamilyName, physicianGivenName;
    // series
    std::string modality, seriesUid;
    // equipment
    std::string modelName, softwareVersions;
    // instance
    std::string instanceUid, sopClass, transferSyntax, instanceNumber;
    // image
    int columns = 0, rows = 0, bitsStored = 0, bitsAllocated = 0, samplesPerPixel = 0;
    std::string kvp, tubeCurrentMicroAmpere, exposureTimeMs, areaDoseProduct;
    std::string photometric, imageType, comments, anatomicRegion;
    std::vector<std::string> teethUniversal;
    DateTimeParts acquisition;
};

// The XML text: a document element holding "imagefile" > "information" with
// the sections "patient", "study", "series", "equipment" and "instance" (always
// all five; a value the file lacks is left out), in UTF-8 with every text
// escaped.
std::string BuildInformationXml(const ImageInformationData& data);

// Universal tooth name of an FDI (two-digit) tooth name; empty when the name is
// not an FDI tooth.
std::string FdiToUniversal(const std::string& fdi);

// Splits DICOM DA ("YYYYMMDD", also "YYYY.MM.DD"), TM ("HHMMSS.FFFFFF",
// "HH:MM:SS") and DT ("YYYYMMDDHHMMSS.FFFFFF&ZZXX") values into parts. A
// value that does not read leaves the parts empty.
void SplitDicomDate(const std::string& da, DateTimeParts& parts);
void SplitDicomTime(const std::string& tm, DateTimeParts& parts);
void SplitDicomDateTime(const std::string& dt, DateTimeParts& parts);

}  // namespace wessomar::decode
