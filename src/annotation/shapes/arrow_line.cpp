/*
 * ArrowLine adds two barb points to Line, computed by ComputeHead from the ends, two factors and
 * the pen width, and caches them with the pen width used. Moving the ends, dragging a handle and
 * changing the pen width through SetStyle recompute the barbs at once. The const getters recompute
 * lazily when the style's pen width differs from the cached one. SetHeadFactors only stores the
 * factors, so they show after the next recomputation.
 */
#include "annotation/shapes/arrow_line.h"

#include "annotation/drawing_context.h"
#include "annotation/plane_geometry.h"

namespace annotation {

namespace {

const char kTypeWord[] = "arrow";

struct Head {
    Point first;
    Point second;
};

// base lies lengthFactor * scale + w back from end towards start, and the barbs sit half to each
// side of it; scale is the pen width, or 1.5 for widths up to 1. Pen 2 with factors 4 and 2 on (0,
// 0)-(100, 0) gives base (90, 0) and barbs (90, 6) and (90, -6).
Head ComputeHead(const Point& start, const Point& end, double lengthFactor, double widthFactor, int penWidth) {
    const double w = penWidth;
    const double scale = w > 1.0 ? w : 1.5;
    const Point base = PointAlongLine(start, end, -(lengthFactor * scale + w));
    const double half = widthFactor * scale + w;
    return Head{PerpendicularOffset(start, base, half), PerpendicularOffset(start, base, -half)};
}

}  // namespace

// No barbs are computed here. Caching the current pen width keeps the getters from computing them
// until the ends, a drag or the pen width change.
ArrowLine::ArrowLine(const std::string& id) : Line(id), headPenWidth_(GetStyle().GetPenWidth()) {
    SetTypeWord(kTypeWord);
}

ArrowLine::ArrowLine(const std::string& id, const Point& start, const Point& end) : Line(id, start, end) {
    SetTypeWord(kTypeWord);
    UpdateHead();
}

ArrowLine::ArrowLine(const ArrowLine& other)
    : Line(other),
      headLengthFactor_(other.headLengthFactor_),
      headWidthFactor_(other.headWidthFactor_),
      headPoint1_(other.headPoint1_),
      headPoint2_(other.headPoint2_),
      headPenWidth_(other.headPenWidth_) {
    SetTypeWord(kTypeWord);
}

void ArrowLine::UpdateHead() {
    headPenWidth_ = GetStyle().GetPenWidth();
    const Head head = ComputeHead(start_, end_, headLengthFactor_, headWidthFactor_, headPenWidth_);
    headPoint1_ = head.first;
    headPoint2_ = head.second;
}

// const_cast lets the const getters refresh the cache.
void ArrowLine::RefreshHeadForPenWidth() const {
    if (headPenWidth_ == GetStyle().GetPenWidth()) return;
    const_cast<ArrowLine*>(this)->UpdateHead();
}

void ArrowLine::SetHeadFactors(double lengthFactor, double widthFactor) {
    headLengthFactor_ = lengthFactor;
    headWidthFactor_ = widthFactor;
}

const Point& ArrowLine::GetHeadPoint1() const {
    RefreshHeadForPenWidth();
    return headPoint1_;
}

const Point& ArrowLine::GetHeadPoint2() const {
    RefreshHeadForPenWidth();
    return headPoint2_;
}

Node* ArrowLine::Clone() const { return new ArrowLine(*this); }

void ArrowLine::Assign(const Node& source) {
    const auto* arrow = dynamic_cast<const ArrowLine*>(&source);
    if (arrow == nullptr || arrow == this) return;
    Line::Assign(source);
    headLengthFactor_ = arrow->headLengthFactor_;
    headWidthFactor_ = arrow->headWidthFactor_;
    headPoint1_ = arrow->headPoint1_;
    headPoint2_ = arrow->headPoint2_;
    headPenWidth_ = arrow->headPenWidth_;
}

void ArrowLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitArrowLine(*this);
}

Rect ArrowLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    const Point points[4] = {start_, end_, GetHeadPoint1(), GetHeadPoint2()};
    const Rect box = BoundingRect(points, 4, transform);
    const double margin = GetDrawingMargin();
    return Rect(box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin);
}

int ArrowLine::DragHandle(int index, const Point& vector) {
    const int answer = Line::DragHandle(index, vector);
    UpdateHead();
    return answer;
}

void ArrowLine::SetStyle(const Style& style) {
    // Notifications are muted around Node::SetStyle, so listeners see one
    // StyleChanging/StyleChanged pair, with the barbs already recomputed by StyleChanged.
    if (style.GetPenWidth() == GetStyle().GetPenWidth()) {
        Node::SetStyle(style);
        return;
    }
    Notify(StyleChanging);
    const bool wasMuted = MuteNotifications(true);
    Node::SetStyle(style);
    UpdateHead();
    MuteNotifications(wasMuted);
    Notify(StyleChanged);
}

void ArrowLine::Draw(DrawingContext& context) {
    Line::Draw(context);
    context.DrawLine(end_, GetHeadPoint1());
    context.DrawLine(end_, GetHeadPoint2());
}

void ArrowLine::SetEnds(const Point& start, const Point& end) {
    Line::SetEnds(start, end);
    UpdateHead();
}

}  // namespace annotation
