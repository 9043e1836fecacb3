/*
 * Reads a number from narrow, wide or C text and keeps it in value_, choosing per text between a
 * point-only stream reading and the toolkit's locale conversion; the choice rests only on whether
 * the locale's decimal separator occurs anywhere in the text. The printing methods pass value_ to
 * the conversion helpers and widen their answers.
 */
#include "utility/double_value.h"

#include <cmath>
#include <locale>
#include <sstream>

#include <wx/strconv.h>

#include "utility/conversion.h"

namespace utility {

DoubleValue::DoubleValue(const std::string& text) { Parse(text); }

DoubleValue::DoubleValue(const wxString& text) { Parse(text); }

DoubleValue::DoubleValue(const char* text) { Parse(text); }

void DoubleValue::Parse(const std::string& text) {
    // Under a comma-separator locale, "3,5" holds the comma and goes to the locale conversion,
    // while "3.5" holds none and is read by the point-only path as 3.5.
    if (text.find(GetDecimalSeparator()) == std::string::npos) {
        ParseClassic(text);
    } else {
        ParseLocale(wxString(text.c_str(), wxConvLibc));
    }
}

void DoubleValue::Parse(const wxString& text) {
    if (text.Find(wxUniChar(GetDecimalSeparator())) == wxNOT_FOUND) {
        ParseClassic(text);
    } else {
        ParseLocale(text);
    }
}

// A null pointer is read as empty text, which yields no number and leaves the value as it was.
void DoubleValue::Parse(const char* text) { Parse(std::string(text ? text : "")); }

void DoubleValue::ParseClassic(const std::string& text) {
    std::istringstream stream(text);
    // A fresh stream takes the global C++ locale; only the classic one reads a point.
    stream.imbue(std::locale::classic());
    double read = 0.0;
    // A failed read leaves value_ at its earlier value, which is 0.0 straight after construction.
    if (stream >> read) value_ = read;
}

void DoubleValue::ParseClassic(const wxString& text) {
    const wxCharBuffer narrow = text.mb_str(wxConvLibc);
    // A text the C library's conversion cannot narrow gives no data; it is read as empty.
    ParseClassic(std::string(narrow.data() ? narrow.data() : ""));
}

void DoubleValue::ParseLocale(const wxString& text) {
    double read = 0.0;
    text.ToDouble(&read);  // a partly read text still gives its leading number
    value_ = read;
}

wxString DoubleValue::ToString(int decimals) const {
    return wxString(DoubleToString(value_, decimals, true).c_str(), wxConvLibc);
}

wxString DoubleValue::ToStringDot(int decimals) const {
    return wxString(DoubleToStringDot(value_, decimals, true).c_str(), wxConvLibc);
}

// std::floor rounds toward minus infinity, so -2.5 gives -3.0.
DoubleValue DoubleValue::Floor() const { return DoubleValue(std::floor(value_)); }

}  // namespace utility
