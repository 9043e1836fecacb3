#pragma once
// Helpers shared by the shape tests: styles with a chosen pen width and fill,
// and a listener that records only the codes heard.

#include <vector>

#include <wx/brush.h>
#include <wx/pen.h>

#include "annotation/listener.h"
#include "annotation/node.h"
#include "annotation/style.h"

namespace shapetest {

// A black pen of the width and, when filled, a solid grey brush. The hit
// tolerance of an untransformed node is 3 plus half the pen width.
inline annotation::Style PenStyle(int penWidth, bool filled) {
    annotation::Style style;
    style.pen = wxPen(wxColour(0, 0, 0), penWidth);
    style.brush = filled ? wxBrush(wxColour(128, 128, 128)) : wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_TRANSPARENT);
    return style;
}

class CodeListener : public annotation::Listener {
public:
    explicit CodeListener(annotation::Node& node, int mask = annotation::Node::kKnownChangeBits) {
        node.AddListener(mask, this);
    }
    std::vector<int> codes;
    void OnNodeChanged(int code, annotation::Node*) override { codes.push_back(code); }
    void OnNodesChanged(int code, const annotation::NodeList&) override { codes.push_back(code); }
};

inline const std::vector<int> kContentPair = {annotation::Node::ContentChanging, annotation::Node::ContentChanged};

}  // namespace shapetest
