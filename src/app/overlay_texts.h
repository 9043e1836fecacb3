#pragma once
// The texts of the information overlay: the column of information lines
// (teeth, acquisition date and time, library values, exposure and dose) made
// from what the document gives, and the exposure and dose lines, with the
// numbers in the C library's current decimal notation.

#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

namespace orvane {

// What the information lines are made of, as the document answers it.
struct InformationValues {
    std::string kind;  // the library's image-kind code
    std::vector<std::string> teeth;
    std::string toothSurface;
    int radiographToothSystem = 0;  // the numbering of a radiograph's teeth (utility::kToothSystem...)
    wxDateTime acquired;            // invalid: no date line
    bool intraoral = false;         // an intraoral image shows the time after the date
    std::string panoramicNote;      // library value 26, UTF-8
    std::string note;               // library value 32, UTF-8
    double kvp = 0.0;
    double current = 0.0;  // microamperes
    double time = 0.0;     // milliseconds
    double doseAreaProduct = 0.0;
};

// The lines from top to bottom: the teeth of an intraoral radiograph, the date (with the time for an intraoral image),
// library value 26 for a panoramic or cephalometric kind, the exposure, the dose and library value 32; a line whose
// value is missing is left out, and the library values also when they read exactly "(n/a)".
std::vector<wxString> MakeInformationLines(const InformationValues& values);

// "<kVp>KV <current> <time>": the current (held in microamperes) in A, mA or
// µA, the time (held in milliseconds) in ms below a whole second, else in s;
// every number with two decimals.
wxString FormatExposureLine(double kvp, double currentMicroamperes, double timeMilliseconds);

// The dose-area product times 100 with two decimals, then " (mGy.cm2)".
wxString FormatDoseLine(double doseAreaProduct);

}  // namespace orvane
