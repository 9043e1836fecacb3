#pragma once
// One number read from a text that may use either a point or the current
// locale's decimal separator, written back with a fixed number of decimals.

#include <string>

#include <wx/string.h>

namespace utility {

class DoubleValue {
public:
    DoubleValue() = default;
    explicit DoubleValue(double value) : value_(value) {}
    // 0.0, then Parse of the text.
    explicit DoubleValue(const std::string& text);
    explicit DoubleValue(const wxString& text);
    explicit DoubleValue(const char* text);
    DoubleValue(const DoubleValue&) = default;
    DoubleValue& operator=(const DoubleValue&) = default;
    ~DoubleValue() = default;

    double Value() const { return value_; }

    // Reads through the locale conversion when the text holds the locale's
    // decimal separator, through the classic (point-only) reading otherwise.
    void Parse(const std::string& text);
    void Parse(const wxString& text);
    void Parse(const char* text);

    // Reads a leading number with a point as separator; the reading stops at
    // the first character that does not belong to the number. When no number
    // can be read, the value is left unchanged. A wide text is first made
    // narrow with the C library's current conversion.
    void ParseClassic(const std::string& text);
    void ParseClassic(const wxString& text);

    // The toolkit's conversion in the C library's current locale; the value
    // becomes what it reads (0.0 when the text does not begin with a number).
    void ParseLocale(const wxString& text);

    // Printed with the locale's separator; empty when it prints as all zeros.
    wxString ToString(int decimals) const;
    // The same with a point as separator under any locale.
    wxString ToStringDot(int decimals) const;

    DoubleValue Floor() const;

private:
    double value_ = 0.0;
};

}  // namespace utility
