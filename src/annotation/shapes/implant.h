#pragma once
// A dental implant drawn at its real size: a body of five dimensions, held in
// image pixels and kept true to millimetres through the image's calibration,
// with thread lines across the body every 0.8 mm. It is a measurement only so
// that it receives the calibration like the measuring shapes: it shows no value
// and no label.
//
// The implant is centred on its own origin, the head's top edge at y = -L/2
// and the apex at y = L/2; its transform places, turns and sizes it. The
// outline is the node's six handle points; outline and thread lines are
// derived from the dimensions and rebuilt after every change.

#include <utility>
#include <vector>

#include "annotation/drawable.h"
#include "annotation/measurements/measurement.h"

namespace annotation {

class Implant : public Drawable_CRTP<Implant>, public Measurement_CRTP<Implant> {
public:
    // The pixel size assumed without a calibration in force, in millimetres.
    static constexpr double kDefaultPixelSize = 0.08189;
    // Default dimensions in millimetres.
    static constexpr double kDefaultLengthMm = 18.0;
    static constexpr double kDefaultHeadLengthMm = 6.0;
    static constexpr double kDefaultHeadDiameterMm = 10.0;
    static constexpr double kDefaultDiameterMm = 6.0;
    static constexpr double kDefaultApicalDiameterMm = 6.0;
    // Thread lines run from the end of the head every 0.8 mm and stop 1.2 mm
    // short of the apex.
    static constexpr double kThreadPitchMm = 2.0 / 2.5;
    static constexpr double kThreadMarginMm = 3.0 / 2.5;
    // The thread lines of an implant 200 mm long, far past any real one (the
    // longest, zygomatic implants, are about 60 mm: 74 lines). Dimensions
    // and calibrations read from a document can ask for any number, so the
    // list stops here.
    static constexpr std::size_t kMaxThreadLines = 250;

    using ThreadLine = std::pair<Point, Point>;

    // The default dimensions, not calibrated.
    Implant();
    // Dimensions in millimetres, converted with the pixel size in force.
    Implant(double headLengthMm, double lengthMm, double headDiameterMm, double diameterMm, double apicalDiameterMm);
    Implant(const Implant& other);

    // ---- dimensions, in image pixels
    double GetLength() const { return length_; }
    double GetHeadLength() const { return headLength_; }
    double GetHeadDiameter() const { return headDiameter_; }
    double GetDiameter() const { return diameter_; }
    double GetApicalDiameter() const { return apicalDiameter_; }
    // Nothing for a value fuzzily equal to the held one; otherwise
    // ContentChanging (0x4000), the value, outline and threads, ContentChanged
    // (0x8000).
    void SetLength(double pixels);
    void SetHeadLength(double pixels);
    void SetHeadDiameter(double pixels);
    void SetDiameter(double pixels);
    void SetApicalDiameter(double pixels);
    bool HasModifiedApicalDiameter() const { return modifiedApicalDiameter_; }
    void SetModifiedApicalDiameter(bool modified) { modifiedApicalDiameter_ = modified; }

    // The calibration's x when one is in force, else kDefaultPixelSize.
    double GetPixelSize() const;
    const std::vector<ThreadLine>& GetThreadLines() const { return threads_; }

    // ---- node operations
    void Assign(const Node& source) override;
    // Inside the box of the outline grown by the hit tolerance, edges included.
    bool HitTest(const Point& local) const override;
    // The closed outline, then the thread lines with a pen of at most 3.
    void Draw(DrawingContext& context) override;

    // One fixed point, the origin, which SetPoint does not move.
    int GetPointCount() const override { return 1; }
    bool HasFixedPointCount() const override { return true; }
    Point GetPoint(int) const override { return Point(); }
    void SetPoint(int, const Point&) override {}

    // ---- measurement
    // Always 0: an implant measures nothing.
    double GetValue(bool, int = kWholeValue) const override { return 0.0; }
    // Keeps every dimension's size in millimetres: the pixel values are
    // rescaled from the old pixel size to the new one.
    void SetCalibration(const Calibration& calibration) override;
    // The empty rectangle: no label.
    Rect GetLabelRect(const AffineTransform* = nullptr) const override { return Rect(); }

private:
    void SetDimension(double& dimension, double pixels);
    // The six outline points and the thread lines.
    void ComputeGeometry();
    void ComputeThreads();

    double length_ = 0.0;
    double headLength_ = 0.0;
    double headDiameter_ = 0.0;
    double diameter_ = 0.0;
    double apicalDiameter_ = 0.0;
    bool modifiedApicalDiameter_ = false;
    std::vector<ThreadLine> threads_;
};

}  // namespace annotation
