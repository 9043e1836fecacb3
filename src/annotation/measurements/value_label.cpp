/*
 * Places and measures the value labels of measurements. The drawing functions map the shape's
 * points through the context's current transform and measure the text in the context's own font,
 * so each label is positioned where it is drawn. The rectangle functions map through the optional
 * transform instead and measure in the node's style font in the shared measuring context, giving
 * the box that bounding-box code unions in.
 */
#include "annotation/measurements/value_label.h"

#include "annotation/drawing_context.h"
#include "annotation/measurements/label_text.h"
#include "annotation/measurements/measurement.h"
#include "annotation/node.h"

namespace annotation {

namespace {

// Without a transform, the points stay in the node's own coordinates.
Point Mapped(const Point& p, const AffineTransform* transform) {
    return transform != nullptr ? transform->MapPoint(p) : p;
}

}  // namespace

void DrawSegmentLabel(DrawingContext& context, const Node& node, const Point& p, const Point& q, const wxString& text) {
    const LabelExtent extent = MeasureLabel(context, text);
    const AffineTransform& current = context.GetTransform();
    // The label's height lets GetLabelPosition lift the label above a segment that would run
    // through it.
    const Point at =
        GetLabelPosition(current.MapPoint(p), current.MapPoint(q), node.GetStyle().GetPenWidth(), extent.height);
    context.DrawText(text, at.x, at.y, true);
}

Rect GetSegmentLabelRect(const Node& node, const Point& p, const Point& q, const AffineTransform* transform,
                         const wxString& text) {
    const LabelExtent extent = MeasureLabel(node.GetStyle().font, text);
    const Point at =
        GetLabelPosition(Mapped(p, transform), Mapped(q, transform), node.GetStyle().GetPenWidth(), extent.height);
    return Rect(at.x, at.y, extent.width, extent.height);
}

void DrawAngleLabel(DrawingContext& context, const Node& node, const Point& vertex, const Point& a, const Point& b,
                    const wxString& text) {
    const LabelExtent extent = MeasureLabel(context, text);
    const AffineTransform& current = context.GetTransform();
    // Width and height both matter here: together they set how far along the bisector the label's
    // centre sits.
    const Point at = GetAngleLabelPosition(current.MapPoint(vertex), current.MapPoint(a), current.MapPoint(b),
                                           node.GetStyle().GetPenWidth(), extent.width, extent.height);
    context.DrawText(text, at.x, at.y, true);
}

Rect GetAngleLabelRect(const Node& node, const Point& vertex, const Point& a, const Point& b,
                       const AffineTransform* transform, const wxString& text) {
    const LabelExtent extent = MeasureLabel(node.GetStyle().font, text);
    const Point at = GetAngleLabelPosition(Mapped(vertex, transform), Mapped(a, transform), Mapped(b, transform),
                                           node.GetStyle().GetPenWidth(), extent.width, extent.height);
    return Rect(at.x, at.y, extent.width, extent.height);
}

}  // namespace annotation
