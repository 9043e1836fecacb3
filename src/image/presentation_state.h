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
[[nodiscard]] bool ReadPresentationState(const std::string& text, PresentationState& record);
// Whether the text reads into a fresh record.
bool IsValidPresentationState(const std::string& text);

// Cuts the text at every separator character (a blank is always one), drops
// empty pieces and answers the pieces in order (also stored into `list`).
std::vector<std::string>& SplitString(const std::string& text, std::string separators, std::vector<std::string>& list);

// SplitString for at most maxPieces pieces: false, with the list unchanged,
// when the text holds more (counted while cutting, so a long text costs no
// more than maxPieces pieces).
[[nodiscard]] bool SplitStringAtMost(const std::string& text, std::string separators, std::size_t maxPieces,
                                     std::vector<std::string>& list);

// The separators of the "tooth_numbers" list.
inline constexpr const char* kToothListSeparators = ",";
// The longest tooth list taken: the tooth tables name 52 teeth (32 permanent
// and 20 primary), so a longer list describes no mouth and is refused (the
// teeth read so far stay).
inline constexpr std::size_t kMaxToothListLength = 52;

// Reads year-month-day "T" hours:minutes:seconds at the start of the text as
// local time, by the toolkit's combined ISO parse: the fields may go without
// their leading zeros ("2015-3-7T4:05:09"), and whatever follows the seconds
// (a UTC offset, fractions) is not read. False, with the date unchanged, when
// the start does not match or names no valid date and time.
[[nodiscard]] bool ParseAcquisitionDateTime(const std::string& text, wxDateTime& date);

}  // namespace orvane
