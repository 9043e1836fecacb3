#pragma once
// The presentation state of an image package ("general.xml"): acquisition
// date and time, teeth, classifications, template and generator names, the
// image file name and a calibration. Only read, never written.
//
// The document: a root element of any name holding "presentation_state" with
// "parameter" elements (attributes "key" and "value") and, optionally, a
// "calibration" element. The calibration keys "cx", "cy" and "state" count
// only when the root has a "calibration" element; they are taken from the
// "parameter" elements of "presentation_state" and then of "calibration", so
// a key in "calibration" wins.

#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

namespace orvane {

struct PresentationState {
    wxDateTime acquisitionDateTime;  // invalid unless read
    std::string classification;
    wxString colorClassification;
    std::vector<std::string> teeth;  // Universal names
    std::string toothSurface;
    wxString cephTemplate;
    wxString generatorName;
    double calibrationX = -1.0;  // millimetres per pixel
    double calibrationY = -1.0;
    bool calibrationState = false;
    bool copy = false;
    wxString imageFileName;

    // Sets the calibration state and the copy flag to false.
    void ClearFlags();
};

// Fills the record from the text: false when the text is not XML, is nested
// deeper than any presentation state (measured before parsing) or has no root
// element (the record is then unchanged); true otherwise, also without
// "presentation_state". Keys are compared whole and with case; a key given
// twice is applied twice.
bool ReadPresentationState(const std::string& text, PresentationState& record);
// Whether the text reads into a fresh record.
bool IsValidPresentationState(const std::string& text);

// Cuts the text at every separator character (a blank is always one), drops
// empty pieces and answers the pieces in order (also stored into `list`).
std::vector<std::string>& SplitString(const std::string& text, std::string separators, std::vector<std::string>& list);

// The separators of the "tooth_numbers" list.
inline constexpr const char* kToothListSeparators = ",";

// Reads "YYYY-MM-DDTHH:MM:SS" at the start of the text as local time;
// whatever follows the seconds (a UTC offset) is not read. False, with the
// date unchanged, when the start does not match.
bool ParseAcquisitionDateTime(const std::string& text, wxDateTime& date);

}  // namespace orvane
