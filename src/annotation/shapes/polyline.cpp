/*
 * Polylines and free-hand lines: each type sets its type word in its constructor, copies through
 * Clone, accepts Assign only from its own kind, is skipped by visitors while suppressed, and draws
 * its points as joined segments. Freehand adds only its own type checks and a dashed frame drawn
 * in place of handles.
 */
#include "annotation/shapes/polyline.h"

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"
#include "annotation/shapes/shape_math.h"
#include "annotation/visitor.h"

namespace annotation {

PolyLine::PolyLine() {
    SetTypeWord("polyline");
    Set(FlagPolyline, true);
}

// The flag is set again after the MultiPointShape copy, so every copy keeps it.
PolyLine::PolyLine(const PolyLine& other) : MultiPointShape(other) { Set(FlagPolyline, true); }

Node* PolyLine::Clone() const { return new PolyLine(*this); }

void PolyLine::Assign(const Node& source) {
    // The cast accepts subclasses, so a Freehand source passes here as well; any other node leaves
    // this one unchanged.
    if (dynamic_cast<const PolyLine*>(&source) == nullptr) return;
    MultiPointShape::Assign(source);
}

void PolyLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.Visit(*this);
}

bool PolyLine::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double tolerance = GetHitTolerance();
    // Segment i runs from point i-1 to point i, so three points test two segments and fewer than
    // two test none.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        if (IsNearSegment(local, points_[i - 1], points_[i], tolerance)) return true;
    }
    return false;
}

void PolyLine::Draw(DrawingContext& context) {
    // One non-finite coordinate anywhere skips the whole drawing.
    if (points_.empty() || !shape_math::AllFinite(points_)) return;
    if (points_.size() == 1) {
        context.DrawCross(points_.front(), 3, 3);
        return;
    }
    context.StrokePolyline(points_);
}

Freehand::Freehand() { SetTypeWord("freehand"); }

Node* Freehand::Clone() const { return new Freehand(*this); }

void Freehand::Assign(const Node& source) {
    // A plain PolyLine source is rejected here, although PolyLine::Assign would take a Freehand.
    if (dynamic_cast<const Freehand*>(&source) == nullptr) return;
    MultiPointShape::Assign(source);
}

void Freehand::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.Visit(*this);
}

void Freehand::DrawHandles(DrawingContext& context, HandleDrawer drawer) {
    // The frame uses a copy of the node's style, so the node's own pen is not changed.
    if (drawer == nullptr) return;
    Style frame = GetStyle();
    frame.SetPenStyle(wxPENSTYLE_LONG_DASH);
    frame.SetPenWidth(1);
    context.SetStyle(frame);
    context.DrawRectangle(GetBoundingBox());
}

}  // namespace annotation
