#pragma once
// The exposure and dose lines of the information overlay, with the numbers in
// the C library's current decimal notation.

#include <wx/string.h>

namespace orvane {

// "<kVp>KV <current> <time>": the current (held in microamperes) in A, mA or
// µA, the time (held in milliseconds) in ms below a whole second, else in s;
// every number with two decimals.
wxString FormatExposureLine(double kvp, double currentMicroamperes, double timeMilliseconds);

// The dose-area product times 100 with two decimals, then " (mGy.cm2)".
wxString FormatDoseLine(double doseAreaProduct);

}  // namespace orvane
