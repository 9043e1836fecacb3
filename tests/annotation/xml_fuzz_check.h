#pragma once
// What reading any text as an annotation document must hold to, shared by the
// mutation test, the libFuzzer target and the mutation driver: the reading
// ends; what was read is written; what was written parses and reads again,
// and once written again it reads back as written.
// Crashes, hangs and sanitizer reports are the fuzzer's own to catch.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <tinyxml.h>

#include "annotation/calibration.h"
#include "annotation/node.h"
#include "annotation/xml/document.h"
#include "annotation/xml/xml_reader.h"

namespace xmlfuzz {

inline constexpr annotation::Calibration kCalibration(0.08, 0.08);

// Every number the writer put into the element and below it is finite.
inline bool NumbersFinite(const TiXmlElement& element) {
    static const char* const kNumbers[] = {"x",
                                           "y",
                                           "radius",
                                           "width",
                                           "height",
                                           "length",
                                           "head_length",
                                           "head_diameter",
                                           "diameter",
                                           "apicaldiameter",
                                           "extendedlength0",
                                           "extendedlength1",
                                           "transform"};
    for (const char* name : kNumbers) {
        const char* value = element.Attribute(name);
        if (value == nullptr) continue;
        // The transform's six parts one after the other.
        for (const char* p = value; *p != '\0';) {
            char* end = nullptr;
            const double number = std::strtod(p, &end);
            if (end == p || !std::isfinite(number)) return false;
            p = *end == ',' ? end + 1 : end;
            if (*end != ',' && *end != '\0') return false;
        }
    }
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (!NumbersFinite(*child)) return false;
    }
    return true;
}

// Empty when the text was handled soundly, else what went wrong.
inline std::string CheckAnnotationText(const std::string& bytes) {
    TiXmlDocument document;
    const TiXmlElement* group = annotation::ParseAnnotationDocument(bytes, document);
    if (group == nullptr) return "";
    annotation::Node root;
    annotation::XMLReader reader(*group, kCalibration);
    if (!reader.Read(root)) return "a group element was not read";
    const std::string written = annotation::WriteAnnotationDocument(root, reader.GetWidth(), reader.GetHeight());
    if (written.empty()) return "what was read could not be written";
    TiXmlDocument again;
    const TiXmlElement* writtenGroup = annotation::ParseAnnotationDocument(written, again);
    if (writtenGroup == nullptr || again.Error()) return "the written document does not parse";
    annotation::Node reread;
    annotation::XMLReader rereader(*writtenGroup, kCalibration);
    if (!rereader.Read(reread)) return "the written document does not read";
    if (!NumbersFinite(*writtenGroup)) return "a number that is not finite was written";
    // What the writer writes reads back as written: from the second writing
    // on (the first may still carry what the reading derives, such as the
    // foot of a perpendicular line from unrounded numbers) the document is a
    // fixed point of reading and writing.
    const std::string second = annotation::WriteAnnotationDocument(reread, rereader.GetWidth(), rereader.GetHeight());
    TiXmlDocument secondDocument;
    const TiXmlElement* secondGroup = annotation::ParseAnnotationDocument(second, secondDocument);
    if (secondGroup == nullptr) return "the document written again does not parse";
    annotation::Node third;
    annotation::XMLReader thirdReader(*secondGroup, kCalibration);
    if (!thirdReader.Read(third)) return "the document written again does not read";
    if (annotation::WriteAnnotationDocument(third, thirdReader.GetWidth(), thirdReader.GetHeight()) != second) {
        return "the document written again does not read back as written";
    }
    return "";
}

// Pieces of the document's own vocabulary that mutations splice in.
inline const char* const kTokens[] = {
    "<group>",
    "</group>",
    "<composite>",
    "</composite>",
    "<graphic type=\"line\">",
    "<graphic type=\"ortholine\" reference=\"L1\" measurable=\"true\">",
    "</graphic>",
    "<point x=\"1\" y=\"2\" />",
    "<point x=\"inf\" />",
    "<attribute key=\"k\" value=\"v\" />",
    " radius=\"1e999\"",
    " transform=\"1,0,0,1,nan,0\"",
    " penwidth=\"-7\"",
    " fontsize=\"2147483647\"",
    " fontfamily=\"No Such Face\"",
    " id=\"L1\"",
    " id=\"\"",
    " visible=\"0\"",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<?xml version=\"",
    "\"",
    "'",
    "&#x",
    ";",
    "&amp;",
    "\xF0",
    "\xEF\xBB\xBF",
    " measurable=\"true\"",
    " type=\"text\"",
    " type=\"implant\" length=\"-1e6\"",
    " fill=\"true\"",
};

// Flips, overwrites, inserts, deletes, truncates and splices tokens in.
inline std::string Mutate(const std::string& seed, std::mt19937& random) {
    std::string bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 7) {
            case 0:
                if (!bytes.empty()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                if (!bytes.empty()) bytes[at] = static_cast<char>(random());
                break;
            case 2:
                bytes.insert(at, 1 + random() % 8, static_cast<char>(random()));
                break;
            case 3:
                if (!bytes.empty()) bytes.erase(at, 1 + random() % 32);
                break;
            case 4:
                bytes.resize(at);
                break;
            case 5: {
                // A piece of the text copied elsewhere: repeated elements, deeper nesting.
                if (bytes.empty()) break;
                const std::size_t from = random() % bytes.size();
                const std::string piece = bytes.substr(from, 1 + random() % 256);
                const int copies = 1 + static_cast<int>(random() % 4);
                for (int c = 0; c < copies; ++c) bytes.insert(at, piece);
                break;
            }
            default:
                bytes.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
                break;
        }
    }
    return bytes;
}

}  // namespace xmlfuzz
