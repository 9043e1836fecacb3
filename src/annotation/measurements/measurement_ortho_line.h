#pragma once
// A perpendicular line that measures its length: the distance between its
// free start and its foot on the reference line. Its value label is drawn
// beside its midpoint, also when start and foot coincide ("0.0").

#include "annotation/measurements/measurement.h"
#include "annotation/shapes/ortho_line.h"

namespace annotation {

class MeasurementOrthoLine : public OrthoLine, public Measurement_CRTP<MeasurementOrthoLine> {
public:
    // All points at (0, 0); the attribute "automeasurement" set to "no".
    MeasurementOrthoLine();
    // The start, and the foot at the second point.
    MeasurementOrthoLine(const Point& start, const Point& foot);
    MeasurementOrthoLine(const MeasurementOrthoLine& other) = default;

    Node* Clone() const override;
    // Only from another measured perpendicular line: the perpendicular line's
    // assignment, then the calibration.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The perpendicular line's box with the label's.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    wxString GetDescription() const override;
    void Draw(DrawingContext& context) override;

    double GetValue(bool calibrated, int index = kWholeValue) const override;
    Rect GetLabelRect(const AffineTransform* transform = nullptr) const override;
    int GetUnit() const override { return kUnitMillimetres; }
};

}  // namespace annotation
