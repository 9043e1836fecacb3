#include "utility/xml.h"

#include "xmldepth/xml_depth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

#include "utility/conversion.h"

namespace utility {

std::string GetAttributeText(const TiXmlElement& element, const std::string& name) {
    const std::string* value = element.Attribute(name);
    return value ? *value : std::string();
}

bool GetAttributeBool(const TiXmlElement& element, const std::string& name, bool defaultValue) {
    return ToBool(GetAttributeText(element, name), defaultValue);
}

double GetAttributeNumber(const TiXmlElement& element, const std::string& name, double defaultValue) {
    // The whole text must be a number, as boost::lexical_cast wants it, but
    // read in the classic locale: lexical_cast follows the global C++ locale,
    // and the documents always write a point.
    std::istringstream stream(GetAttributeText(element, name));
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> std::noskipws >> value;
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof()) return defaultValue;
    return value;
}

int QueryDoubleAttribute(const TiXmlElement& element, const std::string& name, double& out) {
    const std::string* value = element.Attribute(name);
    if (!value) return TIXML_NO_ATTRIBUTE;

    std::string text = *value;
    const std::size_t comma = text.rfind(',');
    if (comma != std::string::npos) text[comma] = '.';

    std::istringstream stream(text);
    // A fresh stream takes the global C++ locale; the documents always use a point.
    stream.imbue(std::locale::classic());
    double read = 0.0;
    if (stream >> read) out = read;
    return TIXML_SUCCESS;
}

void SetDoubleAttribute(TiXmlElement& element, const std::string& name, double value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    element.SetAttribute(name, stream.str());
}

void SetFixedDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals) {
    const std::string text = DoubleToStringDot(value, decimals, true);
    if (!text.empty()) element.SetAttribute(name, text);
}

void SetLocaleDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals) {
    const std::string text = DoubleToString(value, decimals, true);
    if (!text.empty()) element.SetAttribute(name, text);
}

}  // namespace utility

// ---- untrusted documents ---------------------------------------------------

namespace utility {

namespace {

bool WithinBound(double value, double bound) { return std::isfinite(value) && std::fabs(value) <= bound; }

}  // namespace

int QueryBoundedDoubleAttribute(const TiXmlElement& element, const std::string& name, double& out, double bound) {
    const std::string* value = element.Attribute(name);
    if (value == nullptr) return TIXML_NO_ATTRIBUTE;
    std::string text = *value;
    const std::size_t comma = text.rfind(',');
    if (comma != std::string::npos) text[comma] = '.';

    // The leading number, as QueryDoubleAttribute's stream reads it, but told
    // apart: no number at all, a number, or one that is out of range or not
    // finite ("1e999", "inf", "nan"), which the stream would mistake for none.
    const char* p = text.c_str();
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' && p[1] != '-') ++p;
    const char* end = text.c_str() + text.size();
    double read = 0.0;
    const auto [stop, error] = std::from_chars(p, end, read);
    if (error == std::errc::invalid_argument) return TIXML_SUCCESS;  // no number: out keeps its value
    if (error != std::errc() || !WithinBound(read, bound)) return TIXML_NO_ATTRIBUTE;
    out = read;
    return TIXML_SUCCESS;
}

bool ParseBoundedNumber(const std::string& text, double bound, double& out) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> std::noskipws >> value;
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof()) return false;
    if (!WithinBound(value, bound)) return false;
    out = value;
    return true;
}

double GetBoundedAttributeNumber(const TiXmlElement& element, const std::string& name, double defaultValue,
                                 double bound) {
    double value = defaultValue;
    return ParseBoundedNumber(GetAttributeText(element, name), bound, value) ? value : defaultValue;
}

int QueryIntAttribute(const TiXmlElement& element, const std::string& name, int& out) {
    const std::string* text = element.Attribute(name);
    if (text == nullptr) return TIXML_NO_ATTRIBUTE;
    const char* p = text->c_str();
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' && p[1] != '-') ++p;  // from_chars takes a minus only
    int value = 0;
    const char* end = p + std::strlen(p);
    const auto [stop, error] = std::from_chars(p, end, value);
    if (error != std::errc() || stop == p) return TIXML_WRONG_TYPE;
    out = value;
    return TIXML_SUCCESS;
}

bool SetFiniteDoubleAttribute(TiXmlElement& element, const std::string& name, double value) {
    if (!std::isfinite(value)) return false;
    SetDoubleAttribute(element, name, value);
    return true;
}

bool SetBoundedDoubleAttribute(TiXmlElement& element, const std::string& name, double value, double bound) {
    if (!std::isfinite(value)) return false;
    // A bound of six significant digits or fewer prints as itself, and no
    // number within it prints as one beyond it.
    SetDoubleAttribute(element, name, std::clamp(value, -bound, bound));
    return true;
}

bool XmlNestingWithin(const std::string& text, int limit) { return xmldepth::XmlNestingWithin(text, limit); }

bool ParseXmlWithinDepth(const std::string& text, int limit, TiXmlDocument& document) {
    return xmldepth::ParseXmlWithinDepth(text, limit, document);
}

}  // namespace utility
