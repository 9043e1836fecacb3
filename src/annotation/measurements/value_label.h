#pragma once
// Value labels of the measured shapes. A label is placed from the shape's
// points mapped into the drawing context's device space and drawn there with
// the context's own transform only, so it always reads upright and keeps its
// size, whatever the shape's and the canvas's transforms (mirroring, quarter
// turns, zoom), and it is placed by the size it is drawn at (MeasureLabel).
// Its rectangle (for the drawn box) is placed the same way from the points
// mapped by the given transform.

#include <wx/string.h>

#include "annotation/geometry.h"

namespace annotation {

class DrawingContext;
class Node;

// The label of the segment p-q (in the node's space), beside its midpoint.
void DrawSegmentLabel(DrawingContext& context, const Node& node, const Point& p, const Point& q, const wxString& text);
Rect GetSegmentLabelRect(const Node& node, const Point& p, const Point& q, const AffineTransform* transform,
                         const wxString& text);

// The label of the angle at the vertex between the rays to a and b.
void DrawAngleLabel(DrawingContext& context, const Node& node, const Point& vertex, const Point& a, const Point& b,
                    const wxString& text);
Rect GetAngleLabelRect(const Node& node, const Point& vertex, const Point& a, const Point& b,
                       const AffineTransform* transform, const wxString& text);

}  // namespace annotation
