#include "utility/conversion.h"

#include <cstdio>
#include <cstring>
#include <locale>
#include <vector>

namespace utility {

namespace {

bool EqualsIgnoringCase(const std::string& text, const char* word) {
    const std::size_t length = std::strlen(word);
    if (text.size() != length) return false;
    const std::locale locale;  // the program's global locale
    for (std::size_t i = 0; i < length; ++i) {
        if (std::toupper(text[i], locale) != std::toupper(word[i], locale)) return false;
    }
    return true;
}

// Characters that may not stand unquoted in an address.
constexpr const char kAddressSpecials[] = "()<>@,;:\\\"[]";

bool IsSpecial(char c) { return c != '\0' && std::strchr(kAddressSpecials, c) != nullptr; }

// Control characters, blanks, DEL and everything outside 7-bit ASCII.
bool IsForbiddenInAddress(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' || u >= 127;
}

}  // namespace

bool ParseBool(const std::string& text, bool& out) {
    if (text == "1" || EqualsIgnoringCase(text, "true")) {
        out = true;
        return true;
    }
    if (text == "0" || EqualsIgnoringCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

bool ToBool(const std::string& text, bool defaultValue) {
    bool value = false;
    return ParseBool(text, value) ? value : defaultValue;
}

std::string BoolToString(bool value) { return value ? "true" : "false"; }

char GetDecimalSeparator() {
    char text[4] = {};
    std::snprintf(text, sizeof text, "%.1f", 0.1);
    return text[1];
}

bool IsZeroText(const std::string& text) {
    const char separator = GetDecimalSeparator();
    for (char c : text) {
        if (c != '0' && c != separator) return false;
    }
    return true;
}

std::string DoubleToString(double value, int decimals, bool emptyForZero) {
    char format[16] = {};
    std::snprintf(format, sizeof format, "%%.%df", decimals < 0 ? 0 : decimals);

    // The buffer is sized from the printed length, so no value is cut short.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), format, value);
    std::string text(buffer.data(), static_cast<std::size_t>(length));

    if (emptyForZero && IsZeroText(text)) return std::string();
    return text;
}

std::string DoubleToStringDot(double value, int decimals, bool emptyForZero) {
    std::string text = DoubleToString(value, decimals, emptyForZero);
    if (!text.empty() && decimals > 0 && text.size() > static_cast<std::size_t>(decimals)) {
        // The separator stands before the decimals; texts without one
        // ("inf", "nan") are left alone.
        const std::size_t position = text.size() - static_cast<std::size_t>(decimals) - 1;
        if (text[position] == GetDecimalSeparator()) text[position] = '.';
    }
    return text;
}

bool IsValidEmailAddress(const std::string& address) {
    if (address.empty()) return false;
    const std::size_t size = address.size();

    // Local part: up to the first '@' outside a quoted string.
    std::size_t i = 0;
    bool foundAt = false;
    for (; i < size; ++i) {
        const char c = address[i];
        if (c == '"' && (i == 0 || address[i - 1] == '.' || address[i - 1] == '"')) {
            // A quoted string: anything printable up to the closing quote; a
            // backslash takes the next character with it.
            bool closed = false;
            while (++i < size) {
                char q = address[i];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    if (++i >= size) return false;
                    q = address[i];
                    if (q == ' ') continue;
                }
                if (IsForbiddenInAddress(q)) return false;
            }
            if (!closed) return false;
            ++i;  // past the closing quote
            if (i < size && address[i] == '@') {
                foundAt = true;
                break;
            }
            if (i >= size || address[i] != '.') return false;
            continue;  // the '.' is taken; the local part goes on
        }
        if (c == '@') {
            foundAt = true;
            break;
        }
        if (IsForbiddenInAddress(c) || IsSpecial(c)) return false;
    }
    if (!foundAt) return false;
    if (i == 0 || address[i - 1] == '.') return false;

    // Domain part: labels joined by single dots, at least one dot.
    const std::size_t domain = i + 1;
    if (domain >= size) return false;
    int dots = 0;
    for (std::size_t j = domain; j < size; ++j) {
        const char c = address[j];
        if (c == '.') {
            if (j == domain || address[j - 1] == '.') return false;
            ++dots;
        }
        if (IsForbiddenInAddress(c) || IsSpecial(c)) return false;
    }
    return dots >= 1;
}

}  // namespace utility
