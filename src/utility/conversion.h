#pragma once
// Booleans and numbers to narrow texts and back, with the rules the XML
// documents and the information overlays rely on: booleans are read
// tolerantly, doubles are printed with a fixed number of decimals in the C
// run-time's current locale (or always with a point).

#include <string>

namespace utility {

// The nine characters that Windows does not allow in file names. Kept for
// callers that build names for other machines; nothing reads it today.
inline constexpr const wchar_t kInvalidFileNameCharacters[] = L"\\/:*?<>|\"";

// True when the text is a boolean: "true" in any case or "1" (out = true),
// "false" in any case or "0" (out = false). Otherwise false and out is left
// as it was. No blanks are trimmed.
[[nodiscard]] bool ParseBool(const std::string& text, bool& out);

// ParseBool, with the default as the answer when the text is not a boolean.
bool ToBool(const std::string& text, bool defaultValue);

// "true" or "false".
std::string BoolToString(bool value);

// The decimal separator of the C run-time's current locale ('.' or ',').
char GetDecimalSeparator();

// True when every character is '0' or the decimal separator (so "" too).
bool IsZeroText(const std::string& text);

// The value printed with a fixed number of decimals (0 for a negative count)
// in the current C locale; empty when emptyForZero is set and the text is all
// zeros. A negative value that rounds to zero keeps its minus sign.
std::string DoubleToString(double value, int decimals, bool emptyForZero);

// DoubleToString, with a point as the decimal separator under any locale.
std::string DoubleToStringDot(double value, int decimals, bool emptyForZero);

// Syntax check of an e-mail address (local part, '@', a domain with at least
// one dot; quoted local parts allowed). Not a deliverability check.
bool IsValidEmailAddress(const std::string& address);

}  // namespace utility
