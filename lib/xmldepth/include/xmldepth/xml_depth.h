// Parsing XML texts from outside without letting their nesting exhaust the
// stack, shared by the viewer and the processing library (each reads XML
// that comes with a file). The XML library's parser descends once per nested
// element, so the deepest nesting is measured first, the way that parser
// will read the text.
#pragma once

#include <string>
#include <string_view>

#include <tinyxml.h>

namespace xmldepth {

// True when no element of the text lies more than `limit` levels deep, as
// the XML library parses the text byte by byte (its legacy encoding).
// Comments, CDATA sections, the declaration, other "<?" and "<!" forms and
// quoted attribute values are passed over exactly as the library passes over
// them, so nothing they hold counts, and nothing they do not hold is missed.
// Where the library would stop at an error the measure may go on and only
// count more, never less. The text ends at its first zero byte.
bool XmlNestingWithin(std::string_view text, int limit);

// Parses the text into the (empty) document when its nesting stays within
// the limit; false, leaving the document empty, when it nests deeper. Parse
// errors are the document's own to report (Error()).
bool ParseXmlWithinDepth(const std::string& text, int limit, TiXmlDocument& document);

}  // namespace xmldepth
