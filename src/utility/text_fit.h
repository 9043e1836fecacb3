#pragma once
// Shortening texts with three dots, fitting them into a pixel width, and a
// few small text tests.

#include <functional>
#include <vector>

#include <wx/string.h>

class wxDC;

namespace utility {

// Where EllipsizeText and FitTextToWidth cut; any value other than the first
// two cuts at the end.
inline constexpr int kEllipsizeStart = 0;
inline constexpr int kEllipsizeMiddle = 1;
inline constexpr int kEllipsizeEnd = 2;

// The text unchanged when it has at most maxLength characters; otherwise a
// text of exactly maxLength characters in which "..." stands for the cut part
// (empty when maxLength is below 3).
wxString EllipsizeText(const wxString& text, int maxLength, int mode);

// The longest shortening of the text (by EllipsizeText) whose uncut candidate
// measures strictly less than the width in the context's current font; the
// text itself when it fits, empty when not even one character fits.
wxString FitTextToWidth(const wxString& text, int width, wxDC& dc, int mode);

// The same with the measuring given as a function (the width of a text).
wxString FitTextToWidth(const wxString& text, int width, const std::function<int(const wxString&)>& measure, int mode);

// Appends the tokens of the text, cut at any of the delimiter characters, to
// the list (which is not cleared). Two delimiters in a row make an empty token,
// delimiters at the end make none; when every delimiter is white space no empty
// tokens arise at all. Empty tokens are appended only when keepEmpty is true.
void SplitText(const wxString& text, const wxString& delimiters, std::vector<wxString>& tokens, bool keepEmpty);

// True when every character is an ASCII digit 0 to 9 (also for the empty text).
bool IsAllDigits(const wxString& text);

// True when the text begins with the piece written twice in a row (with case).
bool StartsWithDoubled(const wxString& text, const wxString& piece);

}  // namespace utility
