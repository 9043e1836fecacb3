#include "utility/xml.h"

#include <locale>
#include <sstream>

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
