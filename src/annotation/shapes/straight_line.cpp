/*
 * A Line with two extension lengths. Each extension is a point along the line past the start or
 * past the end. Draw strokes the line first and then the extensions longer than zero with a
 * short-dash pen, and GetDrawnBoundingBox adds both extension ends. AttachPerpendicular hands this
 * line to an OrthoLine as its reference.
 */
#include "annotation/shapes/straight_line.h"

#include <wx/pen.h>

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"
#include "annotation/shapes/ortho_line.h"

namespace annotation {

namespace {
// Every constructor sets this word, the copy constructor included.
const char kTypeWord[] = "line";
}  // namespace

StraightLine::StraightLine(const std::string& id) : Line(id) { SetTypeWord(kTypeWord); }

StraightLine::StraightLine(const std::string& id, const Point& start, const Point& end) : Line(id, start, end) {
    SetTypeWord(kTypeWord);
}

StraightLine::StraightLine(const StraightLine& other)
    : Line(other), extendedLength0_(other.extendedLength0_), extendedLength1_(other.extendedLength1_) {
    SetTypeWord(kTypeWord);
}

void StraightLine::SetExtendedLength0(double length) {
    extendedLength0_ = length;
    Notify(ContentChanging);
}

void StraightLine::SetExtendedLength1(double length) {
    extendedLength1_ = length;
    Notify(ContentChanging);
}

// The arguments run from end to start, so the point lies on the start's side, and the end's
// extension runs from start to end.
Point StraightLine::GetExtendedEnd0() const { return PointAlongLine(end_, start_, extendedLength0_); }

Point StraightLine::GetExtendedEnd1() const { return PointAlongLine(start_, end_, extendedLength1_); }

Style StraightLine::GetExtensionStyle() const {
    Style style = GetStyle();
    style.SetPenStyle(wxPENSTYLE_SHORT_DASH);
    return style;
}

void StraightLine::AttachPerpendicular(OrthoLine* perpendicular) {
    // A null argument does nothing. SetReference takes the perpendicular off its old reference and
    // registers it with this line, which then sends TransformChanged so the perpendicular places
    // its foot at once.
    if (perpendicular != nullptr) perpendicular->SetReference(this);
}

Node* StraightLine::Clone() const { return new StraightLine(*this); }

void StraightLine::Assign(const Node& source) {
    const auto* line = dynamic_cast<const StraightLine*>(&source);
    // Self-assignment and sources other than straight lines change nothing.
    if (line == nullptr || line == this) return;
    Line::Assign(source);
    extendedLength0_ = line->extendedLength0_;
    extendedLength1_ = line->extendedLength1_;
}

void StraightLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitStraightLine(*this);
}

Rect StraightLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = Line::GetDrawnBoundingBox(transform);
    const Point ends[2] = {GetExtendedEnd0(), GetExtendedEnd1()};
    // The extension ends are mapped with the same transform as the line's box.
    box.Union(BoundingRect(ends, 2, transform));
    const double margin = GetDrawingMargin();
    // The margin is added on every side: with margin 3, the box (0,0,10,5) becomes (-3,-3,16,11).
    return Rect(box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin);
}

void StraightLine::Draw(DrawingContext& context) {
    Line::Draw(context);
    // A node without a pen draws nothing: handing the context a dashed pen
    // would make one up (black, width 1).
    const bool hasPen = context.GetStyle().pen.IsOk();
    if (hasPen) context.SetPenStyle(wxPENSTYLE_SHORT_DASH);
    // FuzzyGreater leaves lengths of zero or less undrawn; each extension is drawn from its own
    // end of the line.
    if (FuzzyGreater(extendedLength0_, 0.0)) context.DrawLine(start_, GetExtendedEnd0());
    if (FuzzyGreater(extendedLength1_, 0.0)) context.DrawLine(end_, GetExtendedEnd1());
    if (hasPen) context.SetPenStyle(wxPENSTYLE_SOLID);
}

}  // namespace annotation
