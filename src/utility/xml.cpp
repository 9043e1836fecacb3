#include "utility/xml.h"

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

namespace {

// The XML library's tests, with the same C library calls so that both agree
// under whatever locale the thread runs.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r'; }
bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) != 0 || c == '_';
}
bool IsNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix, bool ignoreCase) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        char a = text[at + k];
        char b = prefix[k];
        if (ignoreCase) {
            a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
            b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
        }
        if (a != b) return false;
    }
    return true;
}

// Walks an XML text as the library's parser does, one construct at a time,
// keeping only the element depth.
class NestingScan {
public:
    explicit NestingScan(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    // False as soon as an element lies deeper than the limit.
    bool Within(int limit) {
        while (at_ < text_.size()) {
            if (text_[at_] != '<') {
                ++at_;
                continue;
            }
            if (StartsWith(text_, at_, "<?xml", true)) {
                if (!Declaration()) return true;  // the parser stops there
            } else if (StartsWith(text_, at_, "<!--", false)) {
                SkipPast("-->");
            } else if (StartsWith(text_, at_, "<![CDATA[", false)) {
                SkipPast("]]>");
            } else if (StartsWith(text_, at_, "</", false)) {
                // An end tag: the library accepts only the matching one and
                // stops at any other, so counting down is never too much.
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                SkipPast(">");
            } else if (at_ + 1 < text_.size() && IsNameStart(text_[at_ + 1])) {
                // The element lies one below the open ones; with content it
                // stays open.
                if (depth_ + 1 > limit) return false;
                if (StartTag()) ++depth_;
            } else {
                // Document types, other "<!" and "<?" forms and stray "<":
                // the library keeps them up to the first '>'.
                SkipPast(">");
            }
        }
        return true;
    }

private:
    void SkipPast(std::string_view end) {
        const std::size_t found = text_.find(end, at_ + 1);
        at_ = found == std::string_view::npos ? text_.size() : found + end.size();
    }

    // A start tag up to its '>' outside quoted values; true when the element
    // has content (not "/>"). A quote can only open a value in a tag that the
    // parser accepts, so outside values quotes need no further thought.
    bool StartTag() {
        char quote = 0;
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                const bool empty = text_[at_ - 1] == '/';
                ++at_;
                return !empty;
            }
        }
        return true;
    }

    void SkipSpace() {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    }

    // The declaration: it ends at a '>', except inside the quoted values of
    // its version, encoding and standalone attributes; other words are passed
    // over up to a blank or a '>'. False where the parser gives up.
    bool Declaration() {
        at_ += 5;
        while (at_ < text_.size()) {
            if (text_[at_] == '>') {
                ++at_;
                return true;
            }
            SkipSpace();
            if (at_ >= text_.size()) return false;
            if (StartsWith(text_, at_, "version", true) || StartsWith(text_, at_, "encoding", true) ||
                StartsWith(text_, at_, "standalone", true)) {
                if (!DeclarationAttribute()) return false;
            } else {
                while (at_ < text_.size() && text_[at_] != '>' && !IsSpace(text_[at_])) ++at_;
            }
        }
        return false;
    }

    bool DeclarationAttribute() {
        while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != '=') return false;
        ++at_;
        SkipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"' || c == '\'') {
            const std::size_t close = text_.find(c, at_ + 1);
            if (close == std::string_view::npos) return false;
            at_ = close + 1;
            return true;
        }
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '/' && text_[at_] != '>') {
            if (text_[at_] == '"' || text_[at_] == '\'') return false;
            ++at_;
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool XmlNestingWithin(const std::string& text, int limit) { return NestingScan(text).Within(limit); }

bool ParseXmlWithinDepth(const std::string& text, int limit, TiXmlDocument& document) {
    // The parser reads byte by byte (its legacy encoding): in its UTF-8 mode a
    // lead byte swallows the bytes after it, quotes and '<' included, so what
    // it parses would no longer be what was measured. Attribute values keep
    // their bytes either way; only character references above 127 differ,
    // which the writers never produce. A byte order mark is dropped first.
    std::string_view body = text;
    if (body.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) body.remove_prefix(kUtf8ByteOrderMark.size());
    if (!NestingScan(body).Within(limit)) return false;
    std::string buffer(body.substr(0, body.find('\0')));
    buffer.append(4, '\0');
    document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return true;
}

}  // namespace utility
