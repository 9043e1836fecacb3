/*
 * Builds the information XML of a decoded file. A Writer accumulates indented text: elements
 * opened and closed in nested order, and one-line leaves whose attribute values pass through
 * SanitiseUtf8 and escaping, with empty values left out. The Split functions fill DateTimeParts
 * from DICOM date, time and date-time texts, and leave them untouched when the text has the wrong
 * shape. BuildInformationXml fixes the element order patient, study, series, equipment, instance.
 * FdiToUniversal maps a tooth's FDI number to its universal name through two index-aligned tables.
 */
#include "decode/information_xml.h"

#include <array>
#include <string_view>

#include "decode/decode_common.h"

namespace wessomar::decode {

namespace {

// Index-aligned tooth names: the same index names the same tooth.
constexpr std::array<std::string_view, 52> kUniversal = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16", "17", "18",
    "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "A",  "B",  "C",  "D",
    "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",  "P",  "Q",  "R",  "S",  "T"};
// The FDI names in the same order as kUniversal: 32 permanent teeth, then 20 primary ones (index 7
// is "11" here and "8" there; index 32 is "55" and "A").
constexpr std::array<std::string_view, 52> kFdi = {
    "18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28", "38", "37",
    "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47", "48", "55", "54", "53", "52",
    "51", "61", "62", "63", "64", "65", "75", "74", "73", "72", "71", "81", "82", "83", "84", "85"};

// Sanitises first, so every byte escaped is valid UTF-8. Tab, newline and carriage return become
// character references, because an XML parser would otherwise turn them into spaces in attribute
// values. The reserve is only a lower bound.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : SanitiseUtf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Keeps the digits alone, so separators such as '-', ':' or '.' do not matter to the length checks
// that follow.
std::string Digits(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out.push_back(c);
        }
    }
    return out;
}

// depth_ counts the open elements and sets the indent. Every Open needs a Close with the same
// name, in reverse order, because Close only lowers the depth and writes the name it is given.
class Writer {
public:
    void Open(const char* name) {
        Indent();
        out_ += '<';
        out_ += name;
        out_ += ">\n";
        ++depth_;
    }
    void Close(const char* name) {
        --depth_;
        Indent();
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    // <element key="key" a1="v1" .../>
    void Leaf(const char* element, const char* key,
              std::initializer_list<std::pair<const char*, std::string>> attributes) {
        // The element, key and attribute names are written as given; only the attribute values are
        // escaped.
        Indent();
        out_ += '<';
        out_ += element;
        if (key != nullptr) {
            out_ += " key=\"";
            out_ += key;
            out_ += '"';
        }
        for (const auto& [name, value] : attributes) {
            out_ += ' ';
            out_ += name;
            out_ += "=\"";
            out_ += Escape(value);
            out_ += '"';
        }
        out_ += "/>\n";
    }
    void Value(const char* element, const char* key, const std::string& value) {
        // Empty values write nothing, so fields the file lacks produce no element.
        if (!value.empty()) {
            Leaf(element, key, {{"value", value}});
        }
    }
    void Date(const char* element, const char* key, const DateTimeParts& parts, bool withTime) {
        if (!parts.HasDate()) {
            return;
        }
        // With withTime, a missing time is written as 00:00:00 rather than being left out.
        if (!withTime) {
            Leaf(element, key, {{"year", parts.year}, {"month", parts.month}, {"day", parts.day}});
            return;
        }
        const bool time = parts.HasTime();
        Leaf(element, key,
             {{"year", parts.year},
              {"month", parts.month},
              {"day", parts.day},
              {"hour", time ? parts.hour : "00"},
              {"minute", time ? parts.minute : "00"},
              {"second", time ? parts.second : "00"}});
    }
    const std::string& Text() const { return out_; }

private:
    // Two spaces per open element.
    void Indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }
    // Starts with the XML declaration, so Text() before any Open answers only that line.
    std::string out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    int depth_ = 0;
};

}  // namespace

// A linear search of 52 entries; an unknown FDI number gives an empty string.
std::string FdiToUniversal(const std::string& fdi) {
    for (std::size_t i = 0; i < kFdi.size(); ++i) {
        if (kFdi[i] == fdi) {
            return std::string(kUniversal[i]);
        }
    }
    return {};
}

void SplitDicomDate(const std::string& da, DateTimeParts& parts) {
    const std::string digits = Digits(da);
    // Exactly 8 digits are needed, read as YYYYMMDD; with any other count, `parts` is left
    // unchanged.
    if (digits.size() != 8) {
        return;
    }
    parts.year = digits.substr(0, 4);
    parts.month = digits.substr(4, 2);
    parts.day = digits.substr(6, 2);
}

void SplitDicomTime(const std::string& tm, DateTimeParts& parts) {
    std::string text = Trim(tm);
    const auto dot = text.find_first_of(".,");
    // Drops the fraction of a second, whether written with '.' or ','.
    if (dot != std::string::npos) {
        text.erase(dot);
    }
    const std::string digits = Digits(text);
    // Accepts hh, hhmm or hhmmss, padding the missing parts with "00": "1430" gives 14, 30, 00.
    // Any other count leaves `parts` unchanged.
    if (digits.size() != 2 && digits.size() != 4 && digits.size() != 6) {
        return;
    }
    parts.hour = digits.substr(0, 2);
    parts.minute = digits.size() >= 4 ? digits.substr(2, 2) : "00";
    parts.second = digits.size() >= 6 ? digits.substr(4, 2) : "00";
}

void SplitDicomDateTime(const std::string& dt, DateTimeParts& parts) {
    std::string text = Trim(dt);
    // Cuts at a fraction or a UTC offset sign: YYYYMMDDhhmmss.ffffff+hhmm keeps 14 digits. The
    // date comes from the first 8 digits, and the time from the rest when it has 2, 4 or 6 digits.
    const auto cut = text.find_first_of(".+-");
    if (cut != std::string::npos) {
        text.erase(cut);
    }
    if (text.size() < 8 || Digits(text) != text) {
        return;
    }
    SplitDicomDate(text.substr(0, 8), parts);
    if (text.size() > 8) {
        SplitDicomTime(text.substr(8), parts);
    }
}

std::string BuildInformationXml(const ImageInformationData& d) {
    Writer w;
    w.Open("wessomar");
    w.Open("imagefile");
    w.Open("information");

    w.Open("patient");
    // The name appears when either part is given; the other part is then written as an empty
    // attribute.
    if (!d.patientFamilyName.empty() || !d.patientGivenName.empty()) {
        w.Leaf("person", "name", {{"family", d.patientFamilyName}, {"given", d.patientGivenName}});
    }
    w.Value("string", "id", d.patientId);
    w.Date("date", "birthdate", d.patientBirthDate, false);
    w.Close("patient");

    w.Open("study");
    w.Value("string", "uid", d.studyUid);
    w.Date("datetime", "date", d.studyDateTime, true);
    if (!d.physicianFamilyName.empty() || !d.physicianGivenName.empty()) {
        w.Leaf("person", "physician", {{"given", d.physicianGivenName}, {"family", d.physicianFamilyName}});
    }
    w.Close("study");

    w.Open("series");
    w.Value("string", "modality", d.modality);
    w.Value("string", "uid", d.seriesUid);
    w.Close("series");

    w.Open("equipment");
    w.Value("string", "modelname", d.modelName);
    w.Value("string", "softwareversions", d.softwareVersions);
    w.Close("equipment");

    w.Open("instance");
    w.Value("string", "uid", d.instanceUid);
    w.Value("string", "class", d.sopClass);
    w.Value("string", "transfersyntax", d.transferSyntax);
    w.Value("number", "number", d.instanceNumber);
    w.Open("image");
    // The image sizes are always written, even as 0, unlike the text values around them.
    w.Leaf("number", "columns", {{"value", std::to_string(d.columns)}});
    w.Leaf("number", "rows", {{"value", std::to_string(d.rows)}});
    w.Leaf("number", "bitsstored", {{"value", std::to_string(d.bitsStored)}});
    w.Leaf("number", "bitsallocated", {{"value", std::to_string(d.bitsAllocated)}});
    w.Leaf("number", "samplesperpixel", {{"value", std::to_string(d.samplesPerPixel)}});
    w.Value("number", "kvp", d.kvp);
    w.Value("number", "xraytubecurrent", d.tubeCurrentMicroAmpere);
    w.Value("number", "exposuretime", d.exposureTimeMs);
    w.Value("number", "areadoseproduct", d.areaDoseProduct);
    w.Value("string", "photometricinterpretation", d.photometric);
    w.Value("string", "type", d.imageType);
    w.Value("string", "comments", d.comments);
    if (!d.anatomicRegion.empty()) {
        w.Leaf("string", "anatomicregion", {{"meaning", d.anatomicRegion}});
    }
    if (!d.teethUniversal.empty()) {
        w.Open("teeth");
        for (const auto& tooth : d.teethUniversal) {
            w.Leaf("tooth", nullptr, {{"us", tooth}});
        }
        w.Close("teeth");
    }
    w.Date("datetime", "date", d.acquisition, true);
    w.Close("image");
    w.Close("instance");

    w.Close("information");
    w.Close("imagefile");
    // Closing in reverse order of opening brings the depth back to 0.
    w.Close("wessomar");
    return w.Text();
}

}  // namespace wessomar::decode
