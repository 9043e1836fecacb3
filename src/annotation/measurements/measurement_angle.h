#pragma once
// An angle that measures itself in degrees (0 to 180 between its rays), or
// its supplement or complement. Its value label sits inside the angle on the
// bisector, or beside the first ray when the angle is narrow.

#include "annotation/measurements/measurement.h"
#include "annotation/shapes/angle.h"

namespace annotation {

class MeasurementAngle : public Angle, public Measurement_CRTP<MeasurementAngle> {
public:
    // All points at (0, 0); the attribute "automeasurement" set to "no".
    MeasurementAngle();
    MeasurementAngle(const Point& vertex, const Point& firstEnd, const Point& secondEnd);
    MeasurementAngle(const MeasurementAngle& other) = default;

    // Stored directly, without notification.
    void SetSupplementary(bool on) { supplementary_ = on; }
    bool IsSupplementary() const { return supplementary_; }
    void SetComplementary(bool on) { complementary_ = on; }
    bool IsComplementary() const { return complementary_; }

    Node* Clone() const override;
    // Only from another measured angle: the angle's assignment, the
    // calibration and both flags.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The angle's box with the label's.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // "label = 90.0 °"; empty without a label.
    wxString GetDescription() const override;
    // The angle, then its label unless the vertex lies on an end.
    void Draw(DrawingContext& context) override;

    // The angle between the rays (0 to 180); 180 minus that when
    // supplementary; 90 minus that when complementary and at most 90. The
    // calibration plays no part.
    double GetValue(bool calibrated, int index = kWholeValue) const override;
    Rect GetLabelRect(const AffineTransform* transform = nullptr) const override;
    int GetUnit() const override { return kUnitDegrees; }

private:
    bool supplementary_ = false;
    bool complementary_ = false;
};

}  // namespace annotation
