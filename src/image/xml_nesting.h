#pragma once
// A guard for XML texts that come from outside (the side files of a package):
// the XML parser descends once per nested element, so a text nested
// thousands deep would exhaust the loader thread's stack. Such texts are
// refused before they are parsed.

#include <string>

namespace orvane {

// Deeper than any presentation state or annotation document of ours.
inline constexpr int kMaxXmlNesting = 256;

// Whether no element of the text lies deeper than the limit (comments, CDATA
// sections, declarations and quoted attribute values are skipped).
bool XmlNestingWithin(const std::string& text, int limit = kMaxXmlNesting);

}  // namespace orvane
