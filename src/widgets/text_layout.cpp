/*
 * Measures text with the DC's GetTextExtent and finds character counts by binary search over
 * prefix widths. FindFitIndex serves EllipsizeText, and FindBreakIndex serves WrapText, where -1
 * means the rest of the text fits. WrapTextAtSpaces scans character by character instead. Break
 * vectors hold the positions where a new line begins, never 0 and never the text length.
 */
#include "widgets/text_layout.h"

#include <cstdlib>

namespace kelto {

namespace {

int WidthOf(wxDC& dc, const wxString& text, int from, int count) {
    return count <= 0 ? 0 : GetTextWidth(dc, text.Mid(from, count));
}

}  // namespace

int GetTextWidth(wxDC& dc, const wxString& text) {
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent(text, &width, &height);
    return width;
}

int FindFitIndex(wxDC& dc, const wxString& text, int targetWidth) {
    int low = 0;
    int high = static_cast<int>(text.length());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int width = WidthOf(dc, text, 0, mid);
        const int next = WidthOf(dc, text, mid, 1);
        // With 10-pixel characters, "abcdef" and target 40, the search tries 3 (off by 10), then
        // 5, then 4 (off by 0, within 5) and answers 4.
        if (std::abs(width - targetWidth) < next / 2) return mid;
        if (width < targetWidth) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth) {
    const wxString dots = "...";
    // With 10-pixel characters and maxWidth 70, "..." takes 30, the target is 40, and four
    // characters plus the dots fit exactly.
    const int count = FindFitIndex(dc, text, maxWidth - GetTextWidth(dc, dots));
    return text.Left(count) + dots;
}

int FindBreakIndex(wxDC& dc, const wxString& text, int start, int low, int high, int lineWidth) {
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int width = WidthOf(dc, text, start, mid);
        if (width == lineWidth) return start + mid;
        const int next = WidthOf(dc, text, start + mid, 1);
        if (width < lineWidth) {
            // Short by less than the next character: the prefix is the line. Long by less than it
            // (below): one character fewer, which can be start - 1 when lineWidth is negative.
            if (lineWidth - width < next) return start + mid;
            low = mid + 1;
        } else {
            if (width - lineWidth < next) return start + mid - 1;
            high = mid;
        }
    }
    // Reached also when the bounds meet without a return, as when the whole remainder fits: three
    // 10-pixel characters at lineWidth 100 stop at count 3.
    return -1;
}

std::vector<int> WrapText(wxDC& dc, const wxString& text, int lineWidth) {
    std::vector<int> breaks;
    const int length = static_cast<int>(text.length());
    int start = 0;
    int position = FindBreakIndex(dc, text, 0, 0, length, lineWidth);
    while (position != -1) {
        // A character wider than the line still takes a line of its own.
        if (position <= start) position = start + 1;
        // No break is kept at the end of the text: ten 10-pixel characters at lineWidth 35 break
        // at 3, 6 and 9.
        if (position >= length) break;
        breaks.push_back(position);
        start = position;
        position = FindBreakIndex(dc, text, start, 0, length - start, lineWidth);
    }
    return breaks;
}

std::vector<int> WrapTextAtSpaces(wxDC& dc, const wxString& text, int lineWidth) {
    std::vector<int> breaks;
    const int length = static_cast<int>(text.length());
    const int tolerance = GetTextWidth(dc, "W");
    int lineStart = 0;
    int lastSpace = 0;
    int i = 0;
    while (i < length) {
        if (text[i] == ' ') lastSpace = i;
        const int width = WidthOf(dc, text, lineStart, i - lineStart);
        // Keeps scanning until the prefix before i is within the width of "W" of lineWidth.
        if (std::abs(width - lineWidth) > tolerance) {
            ++i;
            continue;
        }
        int position;
        int next;
        // lastSpace is never reset, so requiring it past lineStart limits it to the current line.
        // The break lands on the space, so the next line starts with it while scanning resumes
        // after it.
        if (lastSpace > lineStart) {
            position = lastSpace;
            next = lastSpace + 1;
        } else if (width <= lineWidth) {
            position = i;
            next = i + 1;
        } else {
            position = i - 1;
            next = i;
        }
        // Every line keeps at least one character.
        if (position <= lineStart) {
            position = lineStart + 1;
            if (next <= position) next = position;
        }
        if (position >= length) break;
        breaks.push_back(position);
        lineStart = position;
        i = next;
    }
    return breaks;
}

}  // namespace kelto
