#pragma once
// A polyline that measures its segments and their sum. Each segment has its
// own value label beside its midpoint; the whole value is the unrounded sum.

#include "annotation/measurements/measurement.h"
#include "annotation/shapes/polyline.h"

namespace annotation {

class MeasurementPolyLine : public PolyLine, public Measurement_CRTP<MeasurementPolyLine> {
public:
    // No points; the attribute "automeasurement" set to "no".
    MeasurementPolyLine();
    MeasurementPolyLine(const MeasurementPolyLine& other) = default;

    Node* Clone() const override;
    // Only from another measured polyline: the polyline's assignment, then
    // the calibration.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The polyline's box with the labels' rectangle.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // "label = 20.0 mm" with the whole length (no unit in pixels); empty
    // without a label.
    wxString GetDescription() const override;
    // The polyline, then one label per segment (also for coinciding points).
    void Draw(DrawingContext& context) override;

    // Index -1: the sum of the segment lengths. Index i: the length of the
    // segment from point i to point i + 1, rounded half up to one decimal; 0
    // when there is no such segment.
    double GetValue(bool calibrated, int index = kWholeValue) const override;
    // The union of the segments' label rectangles; the zero rectangle for
    // fewer than two points.
    Rect GetLabelRect(const AffineTransform* transform = nullptr) const override;
    int GetUnit() const override { return kUnitMillimetres; }

private:
    // The label text of segment i.
    wxString SegmentText(int index) const;
};

}  // namespace annotation
