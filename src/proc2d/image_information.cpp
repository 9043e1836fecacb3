/*
 * Reads the image information XML into an ImageInformation record and formats two of its fields.
 * ParseImageInformation walks root, imagefile and information, then the patient, study, series,
 * equipment and instance sections in that order. It hands each section to a reader that loops over
 * its child elements and dispatches on the tag and the key attribute. Readers only assign the
 * fields they find, so the record is never cleared: unmatched fields keep what the caller put
 * there, and a later duplicate child overwrites an earlier one. A missing section ends the parse
 * with false after the earlier sections have been written.
 */
#include "proc2d/image_information.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <tinyxml.h>

#include "utility/datetime.h"
#include "utility/xml.h"

namespace proc2d {

// A missing attribute gives the default, and so does text that boost::lexical_cast rejects as a
// whole, such as "1.5" or "12 ".
int GetIntAttribute(const TiXmlElement& element, const std::string& name, int defaultValue) {
    const std::string* text = element.Attribute(name);
    if (text == nullptr) return defaultValue;
    try {
        return boost::lexical_cast<int>(*text);
    } catch (const boost::bad_lexical_cast&) {
        return defaultValue;
    }
}

std::string GetTextAttribute(const TiXmlElement& element, const std::string& name) {
    return utility::GetAttributeText(element, name);
}

std::string ImageInformation::GetAcquisitionDateTime() const {
    // Joined as date, T, time and the offset text, which is taken when this is called and is not
    // read from the file.
    return acquisitionDate + "T" + acquisitionTime + utility::GetUtcOffsetText();
}

// The space goes in only when both parts are present, so a given name alone comes back unchanged.
std::string ImageInformation::GetPatientName() const {
    std::string name = patientGivenName;
    if (!patientGivenName.empty() && !patientFamilyName.empty()) name += " ";
    return name + patientFamilyName;
}

namespace {

std::string Key(const TiXmlElement& element) { return GetTextAttribute(element, "key"); }

// The tag is compared exactly, case included.
bool Is(const TiXmlElement& element, const char* name) { return element.ValueStr() == name; }

// Any child element counts here; only its key attribute decides the field.
void ReadPatient(const TiXmlElement& patient, ImageInformation& record) {
    for (const TiXmlElement* child = patient.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string key = Key(*child);
        if (key == "name") {
            record.patientGivenName = GetTextAttribute(*child, "given");
            record.patientFamilyName = GetTextAttribute(*child, "family");
        } else if (key == "id") {
            record.patientId = GetTextAttribute(*child, "value");
        } else if (key == "birthdate") {
            // The birth date parts are joined with no separators, unlike the dashed study and
            // acquisition dates.
            record.patientBirthDate =
                GetTextAttribute(*child, "year") + GetTextAttribute(*child, "month") + GetTextAttribute(*child, "day");
        }
    }
}

void ReadStudy(const TiXmlElement& study, ImageInformation& record) {
    for (const TiXmlElement* child = study.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string key = Key(*child);
        if (key == "uid") {
            record.studyUid = GetTextAttribute(*child, "value");
        } else if (key == "date") {
            // The study date becomes year-month-day, T, hour:minute:second, then the UTC offset
            // text.
            record.studyDateTime = GetTextAttribute(*child, "year") + "-" + GetTextAttribute(*child, "month") + "-" +
                                   GetTextAttribute(*child, "day") + "T" + GetTextAttribute(*child, "hour") + ":" +
                                   GetTextAttribute(*child, "minute") + ":" + GetTextAttribute(*child, "second") +
                                   utility::GetUtcOffsetText();
        } else if (key == "physician") {
            const std::string given = GetTextAttribute(*child, "given");
            // An empty result leaves any earlier physician in place. A given name is followed by a
            // space even when the family name is empty.
            const std::string name = given + (given.empty() ? "" : " ") + GetTextAttribute(*child, "family");
            if (!name.empty()) record.physician = name;
        }
    }
}

void ReadSeries(const TiXmlElement& series, ImageInformation& record) {
    for (const TiXmlElement* child = series.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Series and equipment entries count only as string elements; other tags are skipped.
        if (!Is(*child, "string")) continue;
        const std::string key = Key(*child);
        if (key == "modality")
            record.modality = GetTextAttribute(*child, "value");
        else if (key == "uid")
            record.seriesUid = GetTextAttribute(*child, "value");
    }
}

void ReadEquipment(const TiXmlElement& equipment, ImageInformation& record) {
    for (const TiXmlElement* child = equipment.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!Is(*child, "string")) continue;
        const std::string key = Key(*child);
        if (key == "modelname")
            record.equipmentModelName = GetTextAttribute(*child, "value");
        else if (key == "softwareversions")
            record.equipmentSoftwareVersions = GetTextAttribute(*child, "value");
    }
}

void ReadTeeth(const TiXmlElement& teeth, ImageInformation& record) {
    std::string text;
    for (const TiXmlElement* tooth = teeth.FirstChildElement(); tooth; tooth = tooth->NextSiblingElement()) {
        // Each tooth's us attribute is appended with a comma between entries, even when the
        // attribute is empty.
        const std::string us = GetTextAttribute(*tooth, "us");
        if (!text.empty()) text += ",";
        text += us;
    }
    record.teethText = text;
    std::vector<std::string> parts;
    // token_compress_on merges runs of commas, and one us value holding commas yields several
    // teeth. The us values "11", "" and "12,13" give text "11,,12,13" and teeth 11, 12 and 13.
    boost::split(parts, text, boost::is_any_of(","), boost::token_compress_on);
    record.teeth.clear();
    // A tooth without a name (an empty part, as a leading or trailing comma
    // leaves) is no tooth.
    for (const std::string& part : parts) {
        if (!part.empty()) record.teeth.push_back(part);
    }
}

void ReadImage(const TiXmlElement& image, ImageInformation& record) {
    for (const TiXmlElement* child = image.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The key is read before the tag test, so the same key under another tag goes to a
        // different field or nowhere.
        const std::string key = Key(*child);
        // Sizes and bit counts are parsed as int, with 0 for missing or unparsable text; the kvp,
        // current, exposure, dose and holder figures stay as text.
        if (Is(*child, "number")) {
            if (key == "columns")
                record.columns = GetIntAttribute(*child, "value", 0);
            else if (key == "rows")
                record.rows = GetIntAttribute(*child, "value", 0);
            else if (key == "bitsstored")
                record.bitsStored = GetIntAttribute(*child, "value", 0);
            else if (key == "bitsallocated")
                record.bitsAllocated = GetIntAttribute(*child, "value", 0);
            else if (key == "samplesperpixel")
                record.samplesPerPixel = GetIntAttribute(*child, "value", 0);
            else if (key == "kvp")
                record.kvp = GetTextAttribute(*child, "value");
            else if (key == "xraytubecurrent")
                record.xrayTubeCurrent = GetTextAttribute(*child, "value");
            else if (key == "exposuretime")
                record.exposureTime = GetTextAttribute(*child, "value");
            else if (key == "areadoseproduct")
                record.areaDoseProduct = GetTextAttribute(*child, "value");
            else if (key == "holderposition")
                record.holderPosition = GetTextAttribute(*child, "value");
        } else if (Is(*child, "string")) {
            // The anatomic region is taken from its meaning attribute; every other string here
            // comes from value.
            if (key == "photometricinterpretation")
                record.photometricInterpretation = GetTextAttribute(*child, "value");
            else if (key == "type")
                record.type = GetTextAttribute(*child, "value");
            else if (key == "dicomtype")
                record.dicomType = GetTextAttribute(*child, "value");
            else if (key == "comments")
                record.comments = GetTextAttribute(*child, "value");
            else if (key == "toothsurface")
                record.toothSurface = GetTextAttribute(*child, "value");
            else if (key == "anatomicregion")
                record.anatomicRegion = GetTextAttribute(*child, "meaning");
        } else if (Is(*child, "boolean")) {
            // Only the exact text yes sets true; any other text sets false.
            if (key == "hasannotations") record.hasAnnotations = GetTextAttribute(*child, "value") == "yes";
        } else if (Is(*child, "teeth")) {
            ReadTeeth(*child, record);
        } else if (Is(*child, "datetime")) {
            // One datetime with key date fills both the dashed date and the colon-separated time
            // that GetAcquisitionDateTime joins.
            if (key == "date") {
                record.acquisitionDate = GetTextAttribute(*child, "year") + "-" + GetTextAttribute(*child, "month") +
                                         "-" + GetTextAttribute(*child, "day");
                record.acquisitionTime = GetTextAttribute(*child, "hour") + ":" + GetTextAttribute(*child, "minute") +
                                         ":" + GetTextAttribute(*child, "second");
            }
        }
    }
}

void ReadInstance(const TiXmlElement& instance, ImageInformation& record) {
    for (const TiXmlElement* child = instance.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string key = Key(*child);
        if (Is(*child, "string")) {
            if (key == "uid")
                record.instanceUid = GetTextAttribute(*child, "value");
            else if (key == "class")
                record.instanceClass = GetTextAttribute(*child, "value");
            else if (key == "transfersyntax")
                record.transferSyntax = GetTextAttribute(*child, "value");
        } else if (Is(*child, "number")) {
            // The instance number is kept as text, not parsed.
            if (key == "number") record.instanceNumber = GetTextAttribute(*child, "value");
        } else if (Is(*child, "image")) {
            ReadImage(*child, record);
        } else if (Is(*child, "customdata")) {
            // Only string children of customdata are searched, and each one keyed
            // equipmentcodename overwrites the previous.
            for (const TiXmlElement* data = child->FirstChildElement("string"); data;
                 data = data->NextSiblingElement("string")) {
                if (Key(*data) == "equipmentcodename") record.equipmentCodeName = GetTextAttribute(*data, "value");
            }
        }
    }
}

}  // namespace

bool ParseImageInformation(const std::string& text, ImageInformation& record) {
    TiXmlDocument document;
    // The encoding is fixed to UTF-8 for this parse.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) return false;
    const TiXmlElement* root = document.RootElement();
    // The root's own name is not checked. At every level only the first element of each wanted
    // name is used.
    if (root == nullptr) return false;
    const TiXmlElement* imageFile = root->FirstChildElement("imagefile");
    if (imageFile == nullptr) return false;
    const TiXmlElement* information = imageFile->FirstChildElement("information");
    if (information == nullptr) return false;

    const TiXmlElement* patient = information->FirstChildElement("patient");
    if (patient == nullptr) return false;
    ReadPatient(*patient, record);
    const TiXmlElement* study = information->FirstChildElement("study");
    if (study == nullptr) return false;
    ReadStudy(*study, record);
    const TiXmlElement* series = information->FirstChildElement("series");
    if (series == nullptr) return false;
    ReadSeries(*series, record);
    const TiXmlElement* equipment = information->FirstChildElement("equipment");
    if (equipment == nullptr) return false;
    ReadEquipment(*equipment, record);
    const TiXmlElement* instance = information->FirstChildElement("instance");
    if (instance == nullptr) return false;
    ReadInstance(*instance, record);
    return true;
}

}  // namespace proc2d
