#include "annotation/shapes/mandibular_canal.h"

#include <algorithm>
#include <cmath>

#include <wx/pen.h>

#include "annotation/defaults.h"
#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"
#include "annotation/visitor.h"

namespace annotation {

namespace {

// The quarter-circle Bezier factor as stored (not quite 4(sqrt 2 - 1) / 3).
constexpr double kQuarterCircleFactor = 0.5522848380624821;
// The dashes of the centre line inside a selected canal.
wxDash g_centreDashes[] = {3, 3};

Style ThinCopy(const Style& style) {
    Style thin = style;
    thin.SetPenWidth(1);
    return thin;
}

}  // namespace

void AppendSemicircle(MultiPointShape& path, const Point& end, bool appendEnd) {
    if (path.GetPointCount() == 0) return;
    const Point start = path.GetPoints().back();
    const Point centre = (start + end) * 0.5;
    const Point v = end - centre;
    const Point w(-v.y, v.x);
    const Point middle = centre + w;
    const double k = kQuarterCircleFactor;
    path.AppendPoint(start + w * k);
    path.AppendPoint(middle - v * k);
    path.AppendPoint(middle);
    path.AppendPoint(middle + v * k);
    path.AppendPoint(end + w * k);
    if (appendEnd) path.AppendPoint(end);
}

MandibularCanal::MandibularCanal() {
    SetTypeWord("canal");
    UpdateWidthHandle();
}

MandibularCanal::MandibularCanal(const MandibularCanal& other) : MultiPointShape(other) {
    SetTypeWord("canal");
    UpdateWidthHandle();
}

MandibularCanal::~MandibularCanal() = default;

BezierPath& MandibularCanal::CentrePath() const {
    if (centreValid_ && centre_) {
        centre_->SetStyle(GetStyle());
        return *centre_;
    }
    centreValid_ = true;
    auto path = std::make_unique<BezierPath>();
    // Fewer than two points make no path.
    if (AppendCatmullRomBezier(points_, *path)) path->SetStyle(GetStyle());
    centre_ = std::move(path);
    return *centre_;
}

BezierPath& MandibularCanal::GetCentrePath() { return CentrePath(); }

void MandibularCanal::UpdateWidthHandle() {
    const std::size_t n = points_.size();
    if (n == 0 || handles_.size() < n) return;
    handles_.resize(n + 1);
    if (n < 2) return;
    // The centre line's first point and first control point, as the
    // Catmull-Rom construction makes them: the handle needs no path, so a
    // change of the points leaves the path to be built at its next use.
    const Point p = points_[0];
    const Point v = p - (points_[0] + (points_[1] - points_[0]) * kCatmullRomFactor);
    const double length = shape_math::Length(v);
    const double f = length != 0.0 ? 1.0 / length : 0.0;
    const double s = GetStyle().GetPenWidth() * 0.5 * f * kWidthHandleShare;
    handles_[n] = Point(p.x - s * v.y, p.y + s * v.x);
}

void MandibularCanal::SampleSides(std::vector<Point>& left, std::vector<Point>& right) const {
    std::vector<Point> controls;
    controls.reserve(points_.size() * 3);
    if (!AppendCatmullRomBezier(points_, controls)) return;  // fewer than two points: no sides
    left.reserve(left.size() + points_.size() * 10 + 1);
    right.reserve(right.size() + points_.size() * 10 + 1);
    const double half = GetStyle().GetPenWidth() * 0.5;
    for (std::size_t i = 0; i + 3 < controls.size(); i += 3) {
        const BezierSegment segment(controls[i], controls[i + 1], controls[i + 2], controls[i + 3]);
        // The joint of two segments is sampled once, by the earlier one.
        for (double t = i == 0 ? 0.0 : kSampleStep; t <= 1.0; t += kSampleStep) {
            const Point p = segment.PointAt(t);
            const Point d = segment.GetTangent(t);
            const double length = shape_math::Length(d);
            const double f = length != 0.0 ? 1.0 / length : 0.0;
            const Point offset(-d.y * half * f, d.x * half * f);
            left.push_back(p + offset);
            right.push_back(p - offset);
        }
    }
}

BezierPath& MandibularCanal::GetOutlinePath() {
    if (outlineValid_ && outline_) {
        outline_->SetStyle(ThinCopy(GetStyle()));
        return *outline_;
    }
    outlineValid_ = true;
    UpdateWidthHandle();
    auto outline = std::make_unique<BezierPath>();
    if (points_.size() >= 2) {
        std::vector<Point> left;
        std::vector<Point> right;
        SampleSides(left, right);
        // Each side holds a sample at every step along every segment, never
        // fewer than two, so neither is refused.
        static_cast<void>(AppendCatmullRomBezier(left, *outline));
        if (!right.empty()) AppendSemicircle(*outline, right.back(), false);
        static_cast<void>(AppendCatmullRomBezierReversed(right, *outline));
        outline->SetClosed(true);
        if (!left.empty()) AppendSemicircle(*outline, left.front(), true);
        outline->SetStyle(ThinCopy(GetStyle()));
    }
    outline_ = std::move(outline);
    return *outline_;
}

void MandibularCanal::OnPointsChanged() {
    centreValid_ = false;
    outlineValid_ = false;
    UpdateHandles();
    UpdateWidthHandle();
}

Node* MandibularCanal::Clone() const { return new MandibularCanal(*this); }

void MandibularCanal::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MandibularCanal*>(&source);
    if (other == nullptr || other == this) return;
    MultiPointShape::Assign(source);
    centre_.reset(other->centre_ ? new BezierPath(*other->centre_) : nullptr);
    outline_.reset(other->outline_ ? new BezierPath(*other->outline_) : nullptr);
    centreValid_ = other->centreValid_;
    outlineValid_ = other->outlineValid_;
    UpdateWidthHandle();
}

void MandibularCanal::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.Visit(*this);
}

int MandibularCanal::HitTestHandle(const Point& local) const {
    if (!HasHandlesEnabled() || !IsInteractive()) return -1;
    // The pen's share of the tolerance is replaced by half a unit: a wide canal
    // does not get larger handles.
    const double radius = GetHitTolerance() - GetStyle().GetPenWidth() * 0.5 + 0.5;
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        if (GetHandle(i).IsNear(local, radius)) return i;
    }
    return -1;
}

bool MandibularCanal::HitTest(const Point& local) const {
    if (!IsInteractive()) return false;
    const double t = GetHitTolerance();
    if (!Grown(GetBoundingBox(), t).Contains(local)) return false;
    if (points_.size() < 2) return false;
    return CentrePath().HitTest(local);
}

Rect MandibularCanal::GetBoundingBox(const AffineTransform* transform) const {
    if (points_.size() < 2) return MultiPointShape::GetBoundingBox(transform);
    return CentrePath().GetBoundingBox(transform);
}

int MandibularCanal::DragHandle(int index, const Point& vector) {
    if (index >= 0 && index < GetPointCount()) return MultiPointShape::DragHandle(index, vector);
    if (index < 0 || index >= GetHandleCount() || points_.empty()) return index;
    const Point place = GetHandle(index) + vector;
    const double distance = Distance(points_.front(), place);
    // Clamped before the conversion: a far drag (or a non-finite one) must not
    // reach an int conversion that cannot hold it.
    double width = 2.0 * distance / kWidthHandleShare;
    width = std::isnan(width) ? kMinDraggedWidth : std::clamp(width, kMinDraggedWidth, kMaxDraggedWidth);
    Style style = GetStyle();
    style.SetPenWidth(static_cast<int>(width));
    SetStyle(style);
    OnPointsChanged();
    return index;
}

void MandibularCanal::SetStyle(const Style& style) {
    MultiPointShape::SetStyle(style);
    outlineValid_ = false;
}

void MandibularCanal::Draw(DrawingContext& context) {
    if (points_.size() < 2) return;
    context.Save();
    if (GetState()->GetValue() == 0) {
        // The transform goes to the graphics context so that the wide pen scales
        // with the view.
        context.ApplyTransform();
        CentrePath().Draw(context);
    } else {
        Style thin = ThinCopy(GetStyle());
        context.SetStyle(thin);
        GetOutlinePath().Draw(context);
        DrawHandles(context, &DrawSquareHandle);
        thin.pen.SetStyle(wxPENSTYLE_USER_DASH);
        thin.pen.SetDashes(2, g_centreDashes);
        context.SetStyle(thin);
        CentrePath().Draw(context);
    }
    context.Restore();
}

void MandibularCanal::DrawHandles(DrawingContext& context, HandleDrawer drawer) {
    if (drawer == nullptr) return;
    const Style thin = ThinCopy(GetStyle());
    for (const Point& handle : handles_) drawer(context, handle, thin);
}

}  // namespace annotation
