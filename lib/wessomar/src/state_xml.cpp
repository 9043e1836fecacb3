/*
 * Turns a list of state entries into an XML text and back. Writing groups the entries into one
 * Step element per step number, each holding one Algorithm element per entry with integer id,
 * enabled and value attributes, under a root element that carries a version attribute. Reading
 * first measures the text's nesting, then parses it as UTF-8 and accepts only that exact shape.
 * Any unknown element, missing or non-integer attribute, or other version rejects the whole text
 * with nullopt. Comments are passed over wherever they stand.
 */
#include "state_xml.h"

#include <charconv>
#include <cstring>
#include <map>

#include <tinyxml.h>

namespace wessomar {

namespace {

constexpr const char* kRoot = "ProcessingState";
constexpr const char* kStep = "Step";
constexpr const char* kAlgorithm = "Algorithm";
constexpr const char* kVersion = "1";

// Parses the whole attribute text as a decimal int, with an optional leading minus but no plus or
// spaces. Absent, empty, out-of-range or trailing text gives nullopt: "12" gives 12, while "12 "
// and "1.5" give nothing.
std::optional<int> IntegerAttribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return std::nullopt;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text) return std::nullopt;
    return value;
}

// The parser descends once per nested element, so a text nested thousands
// deep (a damaged or hostile processing state from a package) would exhaust
// the stack. A state is three elements deep; anything nested deeper than this
// is no state of ours and is refused before it is parsed.
constexpr int kMaxStateDepth = 16;

// A linear pre-scan that counts only start and end tags, passing over comments, CDATA, processing
// instructions and other "<!" forms up to their terminators. For example, with limit 3,
// "<a><b><c><d/></c>" reaches depth 3, since the self-closed d adds nothing, so the result is
// true.
bool NestingWithin(const std::string& text, int limit) {
    const std::size_t n = text.size();
    int depth = 0;
    std::size_t i = 0;
    // Moves i past the next terminator, or to the end of the text when there is none, so an
    // unterminated comment ends the scan.
    auto skipPast = [&](const char* end) {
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
            // End tag names are not checked. Clamping at zero keeps stray end tags from driving
            // the count negative and hiding deeper nesting that follows.
            depth = depth > 0 ? depth - 1 : 0;
            skipPast(">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            bool empty = false;
            // A quote opens a quoted span until the same quote character returns, so a '>' inside
            // an attribute value does not end the tag.
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    // "/>" marks an empty element, which opens no level. A tag with no closing '>'
                    // runs to the end of the text and counts as opening one.
                    empty = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            // The limit is refused as soon as one tag with content goes one level past it.
            if (!empty && ++depth > limit) return false;
        }
    }
    return true;
}

}  // namespace

// Each distinct step number gets one Step element, created at its first entry and appended in
// order of first appearance. Later entries with that step join it even when other steps came
// between, so the output is grouped by step rather than kept in input order.
std::string WriteStateXml(const std::vector<StateEntry>& entries) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement(kRoot);
    root->SetAttribute("version", kVersion);
    document.LinkEndChild(root);

    std::map<int, TiXmlElement*> steps;
    for (const StateEntry& entry : entries) {
        // A reference into the map: a key seen for the first time starts as null, which marks a
        // step whose element is not yet created.
        TiXmlElement*& step = steps[entry.step];
        if (step == nullptr) {
            step = new TiXmlElement(kStep);
            step->SetAttribute("id", entry.step);
            root->LinkEndChild(step);
        }
        auto* algorithm = new TiXmlElement(kAlgorithm);
        algorithm->SetAttribute("id", entry.id);
        // Written as 1 or 0, the only values ReadStateXml accepts.
        algorithm->SetAttribute("enabled", entry.enabled ? 1 : 0);
        algorithm->SetAttribute("value", entry.value);
        step->LinkEndChild(algorithm);
    }
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

std::optional<std::vector<StateEntry>> ReadStateXml(const std::string& text) {
    // Runs before the parser, so an overly deep text never reaches it.
    if (!NestingWithin(text, kMaxStateDepth)) return std::nullopt;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) return std::nullopt;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != kRoot) return std::nullopt;
    const char* version = root->Attribute("version");
    // The root name and the exact version string must both match what WriteStateXml writes.
    if (version == nullptr || std::strcmp(version, kVersion) != 0) return std::nullopt;
    // Nothing at the top but the declaration, comments and the one element.
    for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        const int type = node->Type();
        if (type == TiXmlNode::TINYXML_DECLARATION || type == TiXmlNode::TINYXML_COMMENT) continue;
        // Any other top-level node, such as a second element or text, rejects the whole text.
        if (node != root) return std::nullopt;
    }

    std::vector<StateEntry> entries;
    for (const TiXmlNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
        const TiXmlElement* step = node->ToElement();
        // Any child of the root that is neither a comment nor a Step element fails the read, text
        // included.
        if (step == nullptr || step->ValueStr() != kStep) return std::nullopt;
        const auto stepId = IntegerAttribute(*step, "id");
        if (!stepId) return std::nullopt;
        for (const TiXmlNode* child = step->FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (child->Type() == TiXmlNode::TINYXML_COMMENT) continue;
            const TiXmlElement* algorithm = child->ToElement();
            if (algorithm == nullptr || algorithm->ValueStr() != kAlgorithm) return std::nullopt;
            const auto id = IntegerAttribute(*algorithm, "id");
            const auto enabled = IntegerAttribute(*algorithm, "enabled");
            const auto value = IntegerAttribute(*algorithm, "value");
            // One bad entry fails the whole read rather than being dropped, for example
            // enabled="2".
            if (!id || !enabled || !value || (*enabled != 0 && *enabled != 1)) return std::nullopt;
            // Entries come back in document order, grouped by step. A Step with no Algorithm
            // children adds nothing.
            entries.push_back({*stepId, *id, *enabled == 1, *value});
        }
    }
    return entries;
}

}  // namespace wessomar
