/*
 * Implements the measured perpendicular line, whose value is the length from its start to its foot
 * under the calibration's scaling. The label carries the bare number beside the segment's
 * midpoint, while the description always adds " mm".
 */
#include "annotation/measurements/measurement_ortho_line.h"

#include "annotation/measurements/label_text.h"
#include "annotation/measurements/value_label.h"

namespace annotation {

// Only the default constructor sets the attribute; the point constructor leaves it to OrthoLine.
MeasurementOrthoLine::MeasurementOrthoLine() { SetAttribute("automeasurement", "no"); }

MeasurementOrthoLine::MeasurementOrthoLine(const Point& start, const Point& foot) : OrthoLine(start, foot) {}

Node* MeasurementOrthoLine::Clone() const { return new MeasurementOrthoLine(*this); }

void MeasurementOrthoLine::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MeasurementOrthoLine*>(&source);
    if (other == nullptr || other == this) return;
    OrthoLine::Assign(source);
    AssignCalibration(*other);
}

void MeasurementOrthoLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitMeasurementOrthoLine(*this);
}

Rect MeasurementOrthoLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = OrthoLine::GetDrawnBoundingBox(transform);
    // Unlike the measured straight line, no drawing margin is added around the label.
    if (IsLabelShown()) box.Union(GetLabelRect(transform));
    return box;
}

wxString MeasurementOrthoLine::GetDescription() const {
    return DescribeValue(OrthoLine::GetDescription(), GetValue(true), kMillimetreSuffix);
}

void MeasurementOrthoLine::Draw(DrawingContext& context) {
    OrthoLine::Draw(context);
    // There is no check for a coinciding start and foot: GetLabelPosition then places the label
    // half a pen width right of the point, showing "0.0".
    if (!IsLabelShown()) return;
    DrawSegmentLabel(context, *this, GetStart(), GetFoot(), FormatOneDecimalText(GetValue(true)));
}

double MeasurementOrthoLine::GetValue(bool calibrated, int) const {
    return Distance(GetStart(), GetFoot(), calibrated);
}

Rect MeasurementOrthoLine::GetLabelRect(const AffineTransform* transform) const {
    return GetSegmentLabelRect(*this, GetStart(), GetFoot(), transform, FormatOneDecimalText(GetValue(true)));
}

}  // namespace annotation
