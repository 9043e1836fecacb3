#pragma once
// The annotation reader over a parsed document: reads one "group" element
// into a node (see reader.h for what is made of it).

#include <cstddef>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "annotation/style.h"
#include "annotation/xml/reader.h"

namespace annotation {

// Groups and composites nested deeper than this below the read group are
// left out (the document's text is refused long before, see limits.h).
inline constexpr int kMaxReadDepth = kMaxDocumentDepth;

class XMLReader : public Reader {
public:
    // The element is not owned; it must outlive the reader.
    XMLReader(const TiXmlElement& group, const Calibration& calibration);

    // False, reading nothing, unless the element is a "group"; otherwise its
    // attributes go to the node, its children become the node's children
    // (after the existing ones; at most kMaxDocumentNodes nodes below it in
    // all, with at most kMaxDocumentPoints points together, implants' thread
    // lines included), "width" and
    // "height" are kept, references are resolved, and the answer is true.
    [[nodiscard]] bool Read(Node& node) override;
    std::string GetId() override;
    void ReadCommon(Node& node) override;
    // The list ends at the shape's limit, kMaxShapePoints, and where the
    // document's points reach kMaxDocumentPoints (counted in document order,
    // whether or not the shape is then made).
    [[nodiscard]] int ReadPoints(std::vector<Point>& points) override;
    Text* ReadText() override;
    [[nodiscard]] bool ReadRadius(double& radius) override;
    std::string ReadReference() override;
    void ReadImplant(Implant& implant) override;

    // One group or composite element into a node.
    void ReadChildren(Node& node, const TiXmlElement& element);
    // The node for one "graphic" element, or null.
    Node* CreateGraphic(const std::string& type, const TiXmlElement& element);
    // The "attribute" children of the current element as custom attributes.
    void ReadAttributes(Node& node);

private:
    void ReadChildren(Node& node, const TiXmlElement& element, int depth);
    // The implant when its thread lines fit in what is left of the
    // document's points, which they then spend; otherwise it is deleted,
    // nothing is spent, and the answer is null.
    Node* WithinDocumentPoints(Node* implant);

    const TiXmlElement& group_;
    const TiXmlElement* current_ = nullptr;
    // The nodes made so far below the node read into (at most kMaxDocumentNodes).
    std::size_t made_ = 0;
    // The points read so far for all shapes (at most kMaxDocumentPoints).
    std::size_t pointsRead_ = 0;
    // The default style every node starts from, made once: a default font is
    // made afresh at each call. The nodes share its font data only with
    // each other, within the tree that one thread at a time uses.
    const Style defaultStyle_;
};

// Changes the style by the element's "pencolor", "penwidth" and "fill" (or
// the older "brushstyle").
void ReadStyle(const TiXmlElement& element, Style& style);
// Sets the implant's dimensions that the element holds as finite, bounded
// numbers, and its flag when "modified_apical_diameter" is true.
void ReadImplantDimensions(const TiXmlElement& element, Implant& implant);
// The points an implant's thread lines spend of the document's.
std::size_t DocumentPointsOf(const Implant& implant);

}  // namespace annotation
