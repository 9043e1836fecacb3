#include "image/presentation_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <boost/tokenizer.hpp>
#include <tinyxml.h>
#include <wx/strconv.h>

#include "utility/conversion.h"
#include "utility/xml.h"

namespace orvane {

namespace {

// The separator between the date and the time of "acquisition_date_time".
constexpr char kDateTimeSeparator = 'T';
// The parse reads no further than the seconds, which end well within this
// many characters; what follows them is not looked at.
constexpr std::size_t kMaxDateTimeText = 64;

// Deeper than any presentation state; a text that nests deeper comes from a
// damaged or hostile package and is refused before the parser, which descends
// once per level, could exhaust the loader thread's stack.
constexpr int kMaxStateNesting = 256;

void ApplyStateKey(const std::string& key, const TiXmlElement& parameter, PresentationState& record) {
    const std::string value = utility::GetAttributeText(parameter, "value");
    // A value that does not read (a date that is none, a tooth list longer
    // than any real one) leaves the record's value as it was.
    if (key == "acquisition_date_time") {
        static_cast<void>(ParseAcquisitionDateTime(value, record.acquisitionDateTime));
    } else if (key == "tooth_numbers") {
        static_cast<void>(SplitStringAtMost(value, kToothListSeparators, kMaxToothListLength, record.teeth));
    } else if (key == "tooth_surface") {
        record.toothSurface = value;
    } else if (key == "classification") {
        record.classification = value;
    } else if (key == "xo_color_classification") {
        record.colorClassification = wxString(value.c_str(), wxConvLibc);
    } else if (key == "ceph_template") {
        record.cephTemplate = wxString::FromUTF8(value);
    } else if (key == "copy") {
        record.copy = utility::GetAttributeBool(parameter, "value", false);
    } else if (key == "generator_name") {
        record.generatorName = wxString::FromUTF8(value);
    } else if (key == "image_file_name") {
        record.imageFileName = wxString::FromUTF8(value);
    }
}

void ApplyCalibrationKey(const std::string& key, const TiXmlElement& parameter, double& cx, double& cy,
                         PresentationState& record) {
    if (key == "cx") {
        cx = utility::GetAttributeNumber(parameter, "value", -1.0);
    } else if (key == "cy") {
        cy = utility::GetAttributeNumber(parameter, "value", -1.0);
    } else if (key == "state") {
        record.calibrationState = utility::ToBool(utility::GetAttributeText(parameter, "value"), false);
    }
}

template <class Apply>
void ForEachParameter(const TiXmlElement* parent, Apply apply) {
    if (parent == nullptr) return;
    for (const TiXmlElement* p = parent->FirstChildElement("parameter"); p != nullptr;
         p = p->NextSiblingElement("parameter")) {
        apply(utility::GetAttributeText(*p, "key"), *p);
    }
}

}  // namespace

void PresentationState::ClearFlags() {
    calibrationState = false;
    copy = false;
}

bool ReadPresentationState(const std::string& text, PresentationState& record) {
    if (text.empty()) return false;
    TiXmlDocument document;
    if (!utility::ParseXmlWithinDepth(text, kMaxStateNesting, document) || document.Error()) return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) return false;

    const TiXmlElement* state = root->FirstChildElement("presentation_state");
    ForEachParameter(state, [&](const std::string& key, const TiXmlElement& p) { ApplyStateKey(key, p, record); });

    if (const TiXmlElement* calibration = root->FirstChildElement("calibration")) {
        double cx = -1.0;
        double cy = -1.0;
        const auto apply = [&](const std::string& key, const TiXmlElement& p) {
            ApplyCalibrationKey(key, p, cx, cy, record);
        };
        ForEachParameter(state, apply);
        ForEachParameter(calibration, apply);
        record.calibrationX = cx;
        record.calibrationY = cy;
    }
    return true;
}

bool IsValidPresentationState(const std::string& text) {
    PresentationState record;
    return ReadPresentationState(text, record);
}

std::vector<std::string>& SplitString(const std::string& text, std::string separators, std::vector<std::string>& list) {
    // Without a bound on the pieces the split is never refused.
    static_cast<void>(SplitStringAtMost(text, std::move(separators), std::numeric_limits<std::size_t>::max(), list));
    return list;
}

bool SplitStringAtMost(const std::string& text, std::string separators, std::size_t maxPieces,
                       std::vector<std::string>& list) {
    if (separators.find(' ') == std::string::npos) separators += ' ';
    std::vector<std::string> pieces;
    const boost::char_separator<char> separator(separators.c_str());
    const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
    for (const std::string& piece : tokens) {
        if (piece.empty()) continue;
        if (pieces.size() == maxPieces) return false;
        pieces.push_back(piece);
    }
    list.swap(pieces);
    return true;
}

bool ParseAcquisitionDateTime(const std::string& text, wxDateTime& date) {
    // The parse answers false when anything follows the seconds, yet it has
    // taken the date and time by then: its answer is not what counts, the
    // validity of what it took is.
    // Only the ASCII start can hold the date and time; bytes after it (which
    // need not be UTF-8) are not read.
    std::size_t length = std::min(text.size(), kMaxDateTimeText);
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) length = i;
    }
    wxDateTime parsed;
    parsed.ParseISOCombined(wxString::FromAscii(text.data(), length), kDateTimeSeparator);
    if (!parsed.IsValid()) return false;
    date = parsed;
    return true;
}

}  // namespace orvane
