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
[[nodiscard]] int QueryDoubleAttribute(const TiXmlElement& element, const std::string& name, double& out);

// The value in the stream's default form: six significant digits, fixed or
// scientific, whichever is shorter, with a point.
void SetDoubleAttribute(TiXmlElement& element, const std::string& name, double value);

// The value with a fixed number of decimals and a point; no attribute is
// written when the value prints as zero.
void SetFixedDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals);

// As SetFixedDoubleAttribute, with the C locale's decimal separator.
void SetLocaleDoubleAttribute(TiXmlElement& element, const std::string& name, double value, int decimals);

// ---- untrusted documents ---------------------------------------------------
// Documents from packages are hostile until read. Their numbers are only taken
// when they are finite and no larger in magnitude than a bound the caller
// gives; their nesting is measured before the parser (which descends once per
// level) ever sees them.

// QueryDoubleAttribute with the bound: TIXML_NO_ATTRIBUTE (out unchanged)
// when the attribute is missing or its leading number is out of range, not
// finite ("inf", "nan", "1e999") or larger in magnitude than the bound;
// otherwise TIXML_SUCCESS, out holding the number, or keeping its value when
// the text does not begin with a number at all.
[[nodiscard]] int QueryBoundedDoubleAttribute(const TiXmlElement& element, const std::string& name, double& out,
                                              double bound);

// GetAttributeNumber, then the bound: the default unless the whole text is a
// finite number no larger in magnitude than the bound.
double GetBoundedAttributeNumber(const TiXmlElement& element, const std::string& name, double defaultValue,
                                 double bound);

// The whole text (no blanks) as a finite number no larger in magnitude than
// the bound, with a point; false otherwise (out unchanged).
[[nodiscard]] bool ParseBoundedNumber(const std::string& text, double bound, double& out);

// An integer attribute read as the XML library reads one (leading blanks, an
// optional sign, the digits; anything after them ignored), but without its
// overflow: TIXML_NO_ATTRIBUTE when missing, TIXML_WRONG_TYPE when the text
// does not begin with an integer or the integer does not fit an int (out
// unchanged), else TIXML_SUCCESS.
[[nodiscard]] int QueryIntAttribute(const TiXmlElement& element, const std::string& name, int& out);

// As SetDoubleAttribute, but only for a finite value: false, and nothing
// written, for an infinity or a NaN.
[[nodiscard]] bool SetFiniteDoubleAttribute(TiXmlElement& element, const std::string& name, double value);

// As SetFiniteDoubleAttribute, with the value first held to the bound's range
// (-bound to bound): for a bound of at most six significant digits the text
// written is one that the bounded readers above, given the same bound, read
// back as the number it shows.
[[nodiscard]] bool SetBoundedDoubleAttribute(TiXmlElement& element, const std::string& name, double value,
                                             double bound);

// The deepest element nesting of an XML text measured the way the XML
// library will parse it, without building anything: true when no element lies
// more than `limit` levels deep. Comments, CDATA sections, declarations,
// processing instructions, document types and quoted attribute values are
// passed over as the library passes over them, so nothing they hold counts.
// Where the library would stop at an error the measure may go on and only
// count more, never less.
[[nodiscard]] bool XmlNestingWithin(const std::string& text, int limit);

// Parses the text into the (empty) document when its nesting stays within the
// limit; false, leaving the document empty, when it nests deeper. Parse errors
// are the document's own to report (Error()); what was parsed before an error
// stays in the document. The text is handed to the parser with trailing zero
// bytes, as an unterminated comment makes the library read a few bytes past
// the end of its input.
[[nodiscard]] bool ParseXmlWithinDepth(const std::string& text, int limit, TiXmlDocument& document);

}  // namespace utility
