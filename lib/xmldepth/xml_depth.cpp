#include "xmldepth/xml_depth.h"

#include <cctype>

namespace xmldepth {

namespace {

// The XML library's character tests, with the same C library calls so that
// both agree under whatever locale the thread runs.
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
                // The library accepts only the matching end tag and stops at
                // any other, so counting down is never too much.
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                SkipPast(">");
            } else if (at_ + 1 < text_.size() && IsNameStart(text_[at_ + 1])) {
                if (depth_ + 1 > limit) return false;
                if (StartTag()) ++depth_;
            } else {
                // Document types, other "<!" and "<?" forms (a "?>" does not
                // end them) and stray "<": the library keeps them up to the
                // first '>'.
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
    // has content (not "/>").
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

    // The declaration ends at a '>', except inside the quoted values of its
    // version, encoding and standalone attributes; other words are passed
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

bool XmlNestingWithin(std::string_view text, int limit) { return NestingScan(text).Within(limit); }

bool ParseXmlWithinDepth(const std::string& text, int limit, TiXmlDocument& document) {
    // The parser is run byte by byte (its legacy encoding): in its UTF-8 mode
    // a lead byte swallows the bytes after it, quotes and '<' included, so
    // what it parsed would no longer be what was measured. A byte order mark,
    // which only the UTF-8 mode passes over, is dropped first.
    std::string_view body = text;
    if (body.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) body.remove_prefix(kUtf8ByteOrderMark.size());
    body = body.substr(0, body.find('\0'));
    if (!NestingScan(body).Within(limit)) return false;
    // Trailing zero bytes: an unterminated comment makes the library read a
    // few bytes past the end of its input.
    std::string buffer(body);
    buffer.append(4, '\0');
    document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return true;
}

}  // namespace xmldepth
