#include "image/against_mirror_visitor.h"

#include "image/annotation_io.h"

namespace orvane {

void AgainstMirrorVisitor::VisitText(annotation::Text& node) { GetAnnotationIo().FlipText(node); }

}  // namespace orvane
