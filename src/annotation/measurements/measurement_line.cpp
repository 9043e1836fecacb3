/*
 * Implements the measured straight line. Its value is the distance from start_ to end_ under the
 * calibration's scaling, and its label shows that number without a unit beside the midpoint. Its
 * description always appends " mm".
 */
#include "annotation/measurements/measurement_line.h"

#include "annotation/measurements/label_text.h"
#include "annotation/measurements/value_label.h"

namespace annotation {

MeasurementLine::MeasurementLine(const std::string& id) : StraightLine(id) {}

MeasurementLine::MeasurementLine(const std::string& id, const Point& start, const Point& end)
    : StraightLine(id, start, end) {}

Node* MeasurementLine::Clone() const { return new MeasurementLine(*this); }

void MeasurementLine::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MeasurementLine*>(&source);
    if (other == nullptr || other == this) return;
    StraightLine::Assign(source);
    AssignCalibration(*other);
}

void MeasurementLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitMeasurementLine(*this);
}

Rect MeasurementLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = StraightLine::GetDrawnBoundingBox(transform);
    if (!IsLabelShown()) return box;
    box.Union(GetLabelRect(transform));
    const double margin = GetDrawingMargin();
    // The box grows by the margin on every side: a 10 by 4 box with margin 2 becomes 14 by 8, its
    // corner moved by (-2, -2).
    return Rect(box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin);
}

wxString MeasurementLine::GetDescription() const {
    return DescribeValue(StraightLine::GetDescription(), GetValue(true), kMillimetreSuffix);
}

void MeasurementLine::Draw(DrawingContext& context) {
    StraightLine::Draw(context);
    if (!IsLabelShown() || start_ == end_) return;
    DrawSegmentLabel(context, *this, start_, end_, FormatOneDecimalText(GetValue(true)));
}

// From (0, 0) to (30, 40) is 50 pixels; with a calibration of 0.1 in x and y in force, calibrated
// gives 5.0.
double MeasurementLine::GetValue(bool calibrated, int) const { return Distance(start_, end_, calibrated); }

Rect MeasurementLine::GetLabelRect(const AffineTransform* transform) const {
    return GetSegmentLabelRect(*this, start_, end_, transform, FormatOneDecimalText(GetValue(true)));
}

}  // namespace annotation
