#pragma once
// Measuring, shortening and breaking texts in a device context's font.
// Widths are pixels of the context's current font.

#include <vector>

#include <wx/dc.h>
#include <wx/string.h>

namespace kelto {

int GetTextWidth(wxDC& dc, const wxString& text);

// A count of leading characters whose width is near the target, found by
// halving the interval of counts: a count is taken once its width lies within
// half the width of the next character of the target. Never negative.
int FindFitIndex(wxDC& dc, const wxString& text, int targetWidth);

// The text cut to what fits in maxWidth less the width of "...", followed by
// "..." (which is appended also when the whole text fits).
wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth);

// Where a line that begins at start ends: a position start + count for a
// count in [low, high) found by halving, whose width lies within one character
// of lineWidth; -1 when the interval is empty.
int FindBreakIndex(wxDC& dc, const wxString& text, int start, int low, int high, int lineWidth);

// The positions at which the text breaks into lines of lineWidth. Every line
// holds at least one character, also where one character is wider than the
// line or the width is 0 or less.
std::vector<int> WrapText(wxDC& dc, const wxString& text, int lineWidth);
// The same, breaking preferably at spaces, with the width of "W" as tolerance.
std::vector<int> WrapTextAtSpaces(wxDC& dc, const wxString& text, int lineWidth);

}  // namespace kelto
