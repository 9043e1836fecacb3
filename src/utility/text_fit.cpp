/*
 * Shortens texts to a character count with "..." and fits them into a pixel width by trying ever
 * shorter uncut candidates against a measuring function; the device-context overload only supplies
 * that function. The width search hands the winning length to EllipsizeText, so both cut in the
 * same way.
 */
#include "utility/text_fit.h"

#include <wx/dc.h>
#include <wx/tokenzr.h>

namespace utility {

wxString EllipsizeText(const wxString& text, int maxLength, int mode) {
    const size_t length = text.length();
    // A negative maxLength never keeps the text and falls through to the empty answer.
    if (maxLength >= 0 && length <= static_cast<size_t>(maxLength)) return text;
    if (maxLength < 3) return wxString();
    const size_t keep = static_cast<size_t>(maxLength) - 3;
    if (mode == kEllipsizeStart) return "..." + text.Right(keep);
    if (mode == kEllipsizeMiddle) {
        // For an odd count the left part holds the extra character.
        const size_t right = static_cast<size_t>(0.5 * static_cast<double>(keep));
        // With keep 7 the right part is 3 and the left int(3.5 + 0.6) = 4; with keep 6 both are 3.
        const size_t left = static_cast<size_t>(0.5 * static_cast<double>(keep) + 0.6);
        return text.Left(left) + "..." + text.Right(right);
    }
    return text.Left(keep) + "...";
}

wxString FitTextToWidth(const wxString& text, int width, const std::function<int(const wxString&)>& measure, int mode) {
    const size_t length = text.length();
    // The first candidate is the whole text, and EllipsizeText at the text's own length returns it
    // unchanged.
    for (size_t removed = 0; removed < length; ++removed) {
        wxString candidate;
        if (mode == kEllipsizeStart) {
            candidate = text.Right(length - removed);
        } else if (mode == kEllipsizeMiddle) {
            const size_t middle = length / 2;
            const size_t half = removed / 2;
            // For length 10 and removed 3: middle 5, half 1, left 4 and right 10 - 5 - 3 + 1 = 3,
            // seven characters in all.
            candidate = text.Left(middle - half) + text.Right(length - middle - removed + half);
        } else {
            candidate = text.Left(length - removed);
        }
        // The answer is not measured again: the dots replace three more characters.
        if (measure(candidate) < width) return EllipsizeText(text, static_cast<int>(length - removed), mode);
    }
    // Reached when not even one character measures under the width, and for an empty text.
    return wxString();
}

wxString FitTextToWidth(const wxString& text, int width, wxDC& dc, int mode) {
    return FitTextToWidth(
        text, width,
        [&dc](const wxString& candidate) {
            wxCoord w = 0;
            dc.GetTextExtent(candidate, &w, nullptr);
            return static_cast<int>(w);
        },
        mode);
}

void SplitText(const wxString& text, const wxString& delimiters, std::vector<wxString>& tokens, bool keepEmpty) {
    wxStringTokenizer tokenizer(text, delimiters, wxTOKEN_DEFAULT);
    while (tokenizer.HasMoreTokens()) {
        const wxString token = tokenizer.GetNextToken();
        if (!token.empty() || keepEmpty) tokens.push_back(token);
    }
}

bool IsAllDigits(const wxString& text) {
    for (wxUniChar c : text) {
        // Code points are compared, so digits outside ASCII answer false.
        if (c.GetValue() < '0' || c.GetValue() > '9') return false;
    }
    return true;
}

bool StartsWithDoubled(const wxString& text, const wxString& piece) { return text.StartsWith(piece + piece); }

}  // namespace utility
