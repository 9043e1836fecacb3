/*
 * Tells whether the elements in XML text nest no deeper than limit, using a light scan that skips
 * comments, CDATA sections, processing instructions and declarations. An end tag lowers the depth,
 * never below zero. A start tag not closed by "/>" raises it, and the scan answers false once the
 * depth passes limit. Anything left unterminated runs to the end of the text.
 */
#include "image/xml_nesting.h"

#include <cstring>

namespace orvane {

bool XmlNestingWithin(const std::string& text, int limit) {
    const std::size_t n = text.size();
    int depth = 0;
    std::size_t i = 0;
    const auto skipPast = [&](const char* end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            skipPast("?>");
        } else if (text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            depth = depth > 0 ? depth - 1 : 0;
            skipPast(">");
        } else {
            // A start tag: its end lies outside quoted attribute values.
            char quote = 0;
            bool empty = false;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            // With limit 1, "<a><b>" reaches depth 2 and fails, while "<a><b/></a>" never passes
            // 1.
            if (!empty && ++depth > limit) return false;
        }
    }
    return true;
}

}  // namespace orvane
