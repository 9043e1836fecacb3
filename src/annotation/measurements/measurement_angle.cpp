/*
 * Implements the angle that measures itself. Its value is the unsigned angle between the rays from
 * GetAngleDegrees, turned into a supplement or complement by two flags. Draw and GetLabelRect both
 * format that value with the degree sign and pass it to the shared angle-label helpers, so the
 * drawn label and its box use the same text.
 */
#include "annotation/measurements/measurement_angle.h"

#include "annotation/measurements/label_text.h"
#include "annotation/measurements/value_label.h"

namespace annotation {

// Only this constructor sets the attribute, which keeps the label shown; the point constructor
// leaves the attribute to Angle.
MeasurementAngle::MeasurementAngle() { SetAttribute("automeasurement", "no"); }

MeasurementAngle::MeasurementAngle(const Point& vertex, const Point& firstEnd, const Point& secondEnd)
    : Angle(vertex, firstEnd, secondEnd) {}

Node* MeasurementAngle::Clone() const { return new MeasurementAngle(*this); }

void MeasurementAngle::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MeasurementAngle*>(&source);
    // A source that is not a measured angle is ignored entirely, so nothing of it is copied.
    if (other == nullptr || other == this) return;
    Angle::Assign(source);
    AssignCalibration(*other);
    supplementary_ = other->supplementary_;
    complementary_ = other->complementary_;
}

void MeasurementAngle::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitMeasurementAngle(*this);
}

Rect MeasurementAngle::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = Angle::GetDrawnBoundingBox(transform);
    if (IsLabelShown()) box.Union(GetLabelRect(transform));
    return box;
}

wxString MeasurementAngle::GetDescription() const {
    return DescribeValue(Angle::GetDescription(), GetValue(true), kDegreeSuffix);
}

void MeasurementAngle::Draw(DrawingContext& context) {
    Angle::Draw(context);
    // An end lying on the vertex leaves that ray with no direction to place the label by.
    if (!IsLabelShown() || GetVertex() == GetFirstEnd() || GetVertex() == GetSecondEnd()) return;
    DrawAngleLabel(context, *this, GetVertex(), GetFirstEnd(), GetSecondEnd(),
                   FormatOneDecimalText(GetValue(true), kDegreeSuffix));
}

double MeasurementAngle::GetValue(bool, int) const {
    const double degrees = GetAngleDegrees(GetTransform(), GetVertex(), GetFirstEnd(), GetSecondEnd(), false);
    // The supplement takes precedence. A complement applies only up to 90, so 60 gives 30 but 120
    // stays 120.
    if (supplementary_) return 180.0 - degrees;
    if (complementary_ && degrees <= 90.0) return 90.0 - degrees;
    return degrees;
}

Rect MeasurementAngle::GetLabelRect(const AffineTransform* transform) const {
    return GetAngleLabelRect(*this, GetVertex(), GetFirstEnd(), GetSecondEnd(), transform,
                             FormatOneDecimalText(GetValue(true), kDegreeSuffix));
}

}  // namespace annotation
