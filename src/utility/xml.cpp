#include "utility/xml.h"

#include <locale>
#include <sstream>

#include <boost/lexical_cast.hpp>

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
    try {
        return boost::lexical_cast<double>(GetAttributeText(element, name));
    } catch (const boost::bad_lexical_cast&) {
        return defaultValue;
    }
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
