#pragma once
// A straight line that measures its length: the distance between its start and
// its end, in millimetres when calibrated. Its value label is drawn beside its
// midpoint.

#include <string>

#include "annotation/measurements/measurement.h"
#include "annotation/shapes/straight_line.h"

namespace annotation {

class MeasurementLine : public StraightLine, public Measurement_CRTP<MeasurementLine> {
public:
    explicit MeasurementLine(const std::string& id = std::string());
    MeasurementLine(const std::string& id, const Point& start, const Point& end);
    MeasurementLine(const MeasurementLine& other) = default;

    Node* Clone() const override;
    // Only from another measured line: the straight line's assignment, then
    // the calibration.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The straight line's box with the label's; with a label, grown once more
    // by the drawing margin.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // "label = 5.0 mm"; empty without a label.
    wxString GetDescription() const override;
    // The line, then its label unless the ends coincide.
    void Draw(DrawingContext& context) override;

    // The index is not used.
    double GetValue(bool calibrated, int index = kWholeValue) const override;
    // Measured in the node's font.
    Rect GetLabelRect(const AffineTransform* transform = nullptr) const override;
    int GetUnit() const override { return kUnitMillimetres; }
};

}  // namespace annotation
