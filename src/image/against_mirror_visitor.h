#pragma once
// Flips every text annotation of a tree horizontally about its own box, so
// that texts stay readable in a thumbnail mirrored against the document's own
// mirror. Flipping twice puts a text back; every other visit keeps the
// visitor's default.

#include "annotation/visitor.h"

namespace orvane {

class AgainstMirrorVisitor : public annotation::Visitor {
public:
    void VisitText(annotation::Text& node) override;
};

}  // namespace orvane
