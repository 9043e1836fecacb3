#pragma once
// Flips every text annotation of a tree horizontally, so that texts stay
// readable in a picture that is mirrored against the document's own mirror
// state. Every other visit keeps the visitor's default.

#include "annotation/visitor.h"

namespace orvane {

class AgainstMirrorVisitor : public annotation::Visitor {
public:
    void VisitText(annotation::Text& node) override;
};

}  // namespace orvane
