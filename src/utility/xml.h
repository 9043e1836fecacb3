#pragma once
// Attribute access on TinyXML elements with the system's text rules: a missing
// attribute reads as "", booleans are read tolerantly, doubles are read with a
// comma or a point and written with a point.

#include <string>

#include <tinyxml.h>

namespace utility {

// The attribute's value, or "" when it is missing.
std::string GetAttributeText(const TiXmlElement& element, const std::string& name);

// ToBool of the attribute's text; the default when missing or not a boolean.
bool GetAttributeBool(const TiXmlElement& element, const std::string& name, bool defaultValue);

// The attribute's text as a double (boost::lexical_cast); the default when it
// is missing or not wholly a number.
double GetAttributeNumber(const TiXmlElement& element, const std::string& name, double defaultValue);

// TIXML_NO_ATTRIBUTE (out unchanged) when the attribute is missing, otherwise
// TIXML_SUCCESS. The last comma counts as the decimal point; the leading
// number is read, and out keeps its value when there is none.
int QueryDoubleAttribute(const TiXmlElement& element, const std::string& name, double& out);

// The value in the stream's default form: six significant digits, fixed or
// scientific, whichever is shorter, with a point.
void SetDoubleAttribute(TiXmlElement& element, const std::string& name, double value);

// The value with a fixed number of decimals and a point; no attribute is
// written when the value prints as zero.
void SetFixedDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals);

// As SetFixedDoubleAttribute, with the C locale's decimal separator.
void SetLocaleDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals);

}  // namespace utility
