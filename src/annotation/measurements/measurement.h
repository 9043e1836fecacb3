#pragma once
// The measuring side of a shape: measured lines, polylines, angles and
// implants are their shape class first and a Measurement second. A
// measurement holds the calibration of the image, computes a value in
// millimetres or degrees from the shape's points, shows it as a label beside
// the shape and adds it to the shape's description. Nothing is cached: every
// value is computed from the points and the calibration when asked for.
//
// The free functions below place value labels: beside a segment
// (GetLabelPosition) and inside an angle (GetAngleLabelPosition).

#include <string>
#include <string_view>

#include "annotation/calibration.h"
#include "annotation/geometry.h"

namespace annotation {

class Node;

class Measurement {
public:
    enum Unit : int { kUnitNone = 0, kUnitMillimetres = 1, kUnitDegrees = 2 };
    // The value index that asks for the whole measurement; 0, 1, ... ask for
    // one part (a polyline's segments).
    static constexpr int kWholeValue = -1;

    // Calibration (0.0, -1.0): not calibrated.
    Measurement() = default;
    Measurement(const Measurement& other) = default;
    Measurement& operator=(const Measurement& other) = default;

    virtual ~Measurement() = 0;
    // Copies the other's calibration (nothing for itself); no notification.
    virtual void AssignCalibration(const Measurement& other);
    // Millimetres (or degrees) when calibrated is set and a calibration is in
    // force, pixels otherwise.
    virtual double GetValue(bool calibrated, int index = kWholeValue) const = 0;
    // Stores the calibration; the measured node sends ContentChanged (0x8000)
    // when it differs from the held one in x or y.
    virtual void SetCalibration(const Calibration& calibration);
    // The value label's rectangle in the coordinates the transform maps to
    // (the shape's own without one).
    virtual Rect GetLabelRect(const AffineTransform* transform = nullptr) const = 0;
    // The node that is measured.
    virtual Node* GetShape() = 0;
    virtual const Node* GetShape() const = 0;
    virtual int GetUnit() const;
    virtual bool HasValue() const;

    const Calibration& GetCalibration() const { return calibration_; }
    // False without a measured node or when its attribute "automeasurement"
    // is exactly "yes".
    bool IsLabelShown() const;
    // The scaling by the calibration when calibrated is set and one is in
    // force, else the identity.
    AffineTransform GetScaleTransform(bool calibrated) const;
    // The distance between p and q under GetScaleTransform.
    double Distance(const Point& p, const Point& q, bool calibrated) const;
    // GetValue with one decimal.
    std::string FormatValue(bool calibrated, int index = kWholeValue) const;
    // The unit that descriptions write after a length: " mm" with a
    // calibration in force, nothing for a length in pixels.
    std::string_view GetLengthSuffix() const;

protected:
    Calibration calibration_;
};

// The measuring side of the shape class T (derived from it).
template <class T>
class Measurement_CRTP : public Measurement {
public:
    using Measurement::Measurement;
    Node* GetShape() override { return static_cast<T*>(this); }
    const Node* GetShape() const override { return static_cast<const T*>(this); }
};

// The top-left corner of a segment's value label: half a pen width off the
// midpoint of p-q, perpendicular to it, on the side away from the segment, and
// lifted by the label's height where the segment would run through it.
Point GetLabelPosition(const Point& p, const Point& q, double penWidth, double labelHeight);

// The angle at the vertex between the rays to a and b, in degrees: unsigned in
// 0 to 180, or signed (counter-clockwise on the screen positive) in (-180,
// 180]. The transform plays no part.
double GetAngleDegrees(const AffineTransform& transform, const Point& vertex, const Point& a, const Point& b,
                       bool isSigned);

// The top-left corner of an angle's value label of the given size: on the
// bisector, far enough out that both rays clear the label, for angles of 30
// degrees and more; beside the first ray otherwise.
Point GetAngleLabelPosition(const Point& vertex, const Point& a, const Point& b, double penWidth, double labelWidth,
                            double labelHeight);

}  // namespace annotation
