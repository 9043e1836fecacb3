#pragma once
// Helpers of the annotation document tests: reading a text into a fresh
// group, writing a group, and the committed fixture.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <tinyxml.h>

#include "annotation/calibration.h"
#include "annotation/node.h"
#include "annotation/xml/document.h"
#include "annotation/xml/xml_reader.h"

namespace xmltest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string FixturePath(const std::string& name) { return std::string(ANNOTATION_XML_FIXTURES) + "/" + name; }

// The calibration the tests read with.
inline constexpr annotation::Calibration kCalibration(0.1, 0.1);

// What reading a text gave: the group read into (null when the text has no
// group) and the reader's canvas size.
struct ReadResult {
    std::unique_ptr<annotation::Node> group;
    double width = -1.0;
    double height = -1.0;
};

inline ReadResult ReadText(const std::string& text, const annotation::Calibration& calibration = kCalibration) {
    ReadResult result;
    TiXmlDocument document;
    const TiXmlElement* group = annotation::ParseAnnotationDocument(text, document);
    if (group == nullptr) return result;
    auto node = std::make_unique<annotation::Node>();
    annotation::XMLReader reader(*group, calibration);
    if (!reader.Read(*node)) return result;
    result.group = std::move(node);
    result.width = reader.GetWidth();
    result.height = reader.GetHeight();
    return result;
}

// A document around the elements, which go inside the top group.
inline std::string Document(const std::string& elements, const std::string& groupAttributes = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n"
           "<quorvel type=\"viewer2dannotations\" version=\"1.0\"><group" +
           groupAttributes + ">" + elements + "</group></quorvel>";
}

// The first child of the group read from the elements, or null.
inline annotation::Node* FirstChild(const ReadResult& read) {
    return read.group && read.group->GetChildCount() > 0 ? read.group->GetChild(0) : nullptr;
}

}  // namespace xmltest
