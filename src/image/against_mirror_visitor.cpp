/*
 * Flips a visited text node through its own FlipHorizontally.
 */
#include "image/against_mirror_visitor.h"

#include "annotation/shapes/text.h"

namespace orvane {

void AgainstMirrorVisitor::VisitText(annotation::Text& node) { node.FlipHorizontally(); }

}  // namespace orvane
