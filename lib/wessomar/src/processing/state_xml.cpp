/*
 * Writes and reads the processing state as a TinyXML document: a versioned root, one Step element
 * per distinct step id and one Algorithm element per entry, with integer id, enabled and value
 * attributes. WriteStateXml places each entry under the Step element made when its step was first
 * seen, so steps appear in order of first appearance and algorithms keep their entry order.
 * ReadStateXml first refuses text nested too deeply, then accepts only that shape (comments
 * allowed), and returns nothing rather than a partial list on any other content.
 */
#include "processing/state_xml.h"

#include <charconv>
#include <cstring>
#include <map>

#include <tinyxml.h>

#include "xmldepth/xml_depth.h"

namespace wessomar {

namespace {

constexpr const char* kRoot = "ProcessingState";
constexpr const char* kStep = "Step";
constexpr const char* kAlgorithm = "Algorithm";
constexpr const char* kVersion = "1";

// from_chars must consume the whole text as a decimal int: "12x", " 12", "+5", an empty value or
// one out of int range all give nothing.
std::optional<int> IntegerAttribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return std::nullopt;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text) return std::nullopt;
    return value;
}

// A state is three elements deep; anything nested deeper than this is no
// state of ours (a damaged or hostile one from a package) and is refused
// before the parser, which descends once per level, could exhaust the stack.
constexpr int kMaxStateDepth = 16;

}  // namespace

std::string WriteStateXml(const std::vector<StateEntry>& entries) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement(kRoot);
    root->SetAttribute("version", kVersion);
    document.LinkEndChild(root);

    // Keyed by step id so entries of one step share a single element even when not adjacent: steps
    // 3, 1, 3 give two Step elements, 3 first, holding two algorithms.
    std::map<int, TiXmlElement*> steps;
    for (const StateEntry& entry : entries) {
        // A new key yields a null slot, which marks a step whose element is not made yet.
        TiXmlElement*& step = steps[entry.step];
        if (step == nullptr) {
            step = new TiXmlElement(kStep);
            step->SetAttribute("id", entry.step);
            root->LinkEndChild(step);
        }
        auto* algorithm = new TiXmlElement(kAlgorithm);
        algorithm->SetAttribute("id", entry.id);
        algorithm->SetAttribute("enabled", entry.enabled ? 1 : 0);
        algorithm->SetAttribute("value", entry.value);
        step->LinkEndChild(algorithm);
    }
    // Four-space indentation; the output starts with the declaration.
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

std::optional<std::vector<StateEntry>> ReadStateXml(const std::string& text) {
    TiXmlDocument document;
    // The depth check runs before any element is read; a text over the limit yields nothing
    // without further parsing.
    if (!xmldepth::ParseXmlWithinDepth(text, kMaxStateDepth, document)) return std::nullopt;
    if (document.Error()) return std::nullopt;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != kRoot) return std::nullopt;
    const char* version = root->Attribute("version");
    // The version must be exactly the string written, not merely an equal number.
    if (version == nullptr || std::strcmp(version, kVersion) != 0) return std::nullopt;
    // Nothing at the top but the declaration, comments and the one element.
    for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        const int type = node->Type();
        if (type == TiXmlNode::TINYXML_DECLARATION || type == TiXmlNode::TINYXML_COMMENT) continue;
        if (node != root) return std::nullopt;
    }

    std::vector<StateEntry> entries;
    for (const TiXmlNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling()) {
        // Inside root and steps only comments are skipped; stray text or another element name
        // refuses the whole text.
        if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
        const TiXmlElement* step = node->ToElement();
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
            // All three attributes must be integers and enabled exactly 0 or 1; ranges and known
            // ids are left to the caller.
            if (!id || !enabled || !value || (*enabled != 0 && *enabled != 1)) return std::nullopt;
            // Entries come out in document order; step ids are not checked here.
            entries.push_back({*stepId, *id, *enabled == 1, *value});
        }
    }
    return entries;
}

}  // namespace wessomar
