/*
 * Implements the measured polyline. Each segment's length, rounded half up to a tenth, is drawn as
 * its own label beside that segment, and the label rectangles are unioned into one. The whole
 * value is the unrounded sum, which the description writes with a unit only when a calibration is
 * in force.
 */
#include "annotation/measurements/measurement_poly_line.h"

#include <cmath>

#include "annotation/measurements/label_text.h"
#include "annotation/measurements/value_label.h"

namespace annotation {

namespace {

// Half up to one decimal.
double RoundToTenth(double value) { return std::floor(10.0 * value + 0.5) / 10.0; }

}  // namespace

MeasurementPolyLine::MeasurementPolyLine() { SetAttribute("automeasurement", "no"); }

Node* MeasurementPolyLine::Clone() const { return new MeasurementPolyLine(*this); }

void MeasurementPolyLine::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MeasurementPolyLine*>(&source);
    if (other == nullptr || other == this) return;
    PolyLine::Assign(source);
    AssignCalibration(*other);
}

void MeasurementPolyLine::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitMeasurementPolyLine(*this);
}

Rect MeasurementPolyLine::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = PolyLine::GetDrawnBoundingBox(transform);
    // With fewer than two points there is no segment, so no label rectangle is added.
    if (IsLabelShown() && points_.size() >= 2) box.Union(GetLabelRect(transform));
    return box;
}

wxString MeasurementPolyLine::GetDescription() const {
    return DescribeValue(PolyLine::GetDescription(), GetValue(true), GetLengthSuffix());
}

wxString MeasurementPolyLine::SegmentText(int index) const {
    return FormatOneDecimalText(RoundToTenth(GetValue(true, index)));
}

void MeasurementPolyLine::Draw(DrawingContext& context) {
    PolyLine::Draw(context);
    if (!IsLabelShown()) return;
    // Segment i - 1 runs from point i - 1 to point i; coinciding points still get a label.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        DrawSegmentLabel(context, *this, points_[i - 1], points_[i], SegmentText(static_cast<int>(i - 1)));
    }
}

double MeasurementPolyLine::GetValue(bool calibrated, int index) const {
    if (index == kWholeValue) {
        double sum = 0.0;
        for (std::size_t i = 1; i < points_.size(); ++i) sum += Distance(points_[i - 1], points_[i], calibrated);
        return sum;
    }
    // Indices other than -1 that fall outside the segments give 0: with three points, only 0 and 1
    // name a segment.
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= points_.size()) return 0.0;
    const std::size_t i = static_cast<std::size_t>(index);
    // Two segments of 1.25 each read 1.3 on their labels, since floor(12.5 + 0.5) / 10 is 1.3, yet
    // the whole value stays 2.5.
    return RoundToTenth(Distance(points_[i], points_[i + 1], calibrated));
}

Rect MeasurementPolyLine::GetLabelRect(const AffineTransform* transform) const {
    Rect labels;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        labels.Union(
            GetSegmentLabelRect(*this, points_[i - 1], points_[i], transform, SegmentText(static_cast<int>(i - 1))));
    }
    return labels;
}

}  // namespace annotation
