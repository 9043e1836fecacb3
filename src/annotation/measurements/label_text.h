#pragma once
// The texts of measurement values and the size of value labels.
//
// Values are written with one decimal and a point, whatever the process's
// locale: "5.0", "90.0 °" (a UTF-8 degree sign), "12.3 mm".
//
// Label sizes are measured as labels are drawn: under the graphics context's
// own matrix, without the drawing's zoom and turn, so a label has the same
// size at every zoom. They are measured once per kind of graphics context,
// scale and turn of its own matrix, font and text, and then remembered, so
// that repainting a canvas full of measurements does not measure every label
// again (some 5 microseconds a label on Cairo, about as long as drawing it).
// The store is shared by all threads (under a lock) and bounded: it starts
// afresh when it grows past kMaxRemembered.

#include <cstddef>
#include <string>
#include <string_view>

#include <wx/font.h>
#include <wx/string.h>

namespace annotation {

class DrawingContext;

// " mm" and " °" (UTF-8).
inline constexpr std::string_view kMillimetreSuffix = " mm";
inline constexpr std::string_view kDegreeSuffix = " \xC2\xB0";

// The value with one decimal ("%.1f" in the "C" locale), then the suffix.
std::string FormatOneDecimal(double value, std::string_view suffix = {});
// The same as toolkit text.
wxString FormatOneDecimalText(double value, std::string_view suffix = {});

// The description of a measured node: its label, " = " and the value with
// the suffix; empty when the label is empty.
wxString DescribeValue(const wxString& label, double value, std::string_view suffix);

struct LabelExtent {
    double width = 0.0;
    double height = 0.0;
};

// The size of the text in the context's current font (the font of its
// style), as a direct text of the context is drawn. Zeros when the context
// cannot measure.
LabelExtent MeasureLabel(DrawingContext& context, const wxString& text);
// The size of the text in the font, measured in the shared measuring context
// as a direct text is drawn there (the label rectangles of measurements).
LabelExtent MeasureLabel(const wxFont& font, const wxString& text);

// How many sizes are remembered before the store starts afresh.
constexpr std::size_t kMaxRemembered = 4096;
// Forgets every remembered size (tests; a changed screen font).
void ForgetLabelExtents();
// How many sizes have been measured (not found remembered) so far.
std::size_t CountLabelMeasurements();

}  // namespace annotation
