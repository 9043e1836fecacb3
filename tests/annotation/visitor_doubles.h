#pragma once
// Stand-ins for the shape classes that the annotation model does not hold yet.
// They have the class names and the class tree the visitor knows (a freehand
// line is a polyline, a measured polyline is a polyline, ...), each visits
// through its own Accept, and the measuring ones record the calibration they
// are given. They fill the visitor's table of links when the program starts
// (visitor_doubles.cpp), as the real classes will.
//
// The visits take the named classes themselves (VisitText takes a Text&), so
// these stand-ins cannot have names of their own. They are kept to the
// visitor's test binary, which is the only one to include this header; the
// classes the model holds (lines, perpendicular lines, angles, landmarks and
// their measured forms) are the real ones here too, and each stand-in goes
// when its class arrives. Tests that only need some shape use the test-only
// drawables of shape_doubles.h.

#include <vector>

#include "annotation/calibration.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/shape_doubles.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/line.h"
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/straight_line.h"

namespace annotation {

// The measuring side: the calibration given last and how often one was given.
struct MeasuredDouble {
    Calibration calibration;
    int calibrationsGiven = 0;
    void SetCalibration(const Calibration& c) {
        calibration = c;
        ++calibrationsGiven;
    }
};

class Text : public PointsDouble<Text> {
public:
    Text* AsText() override { return this; }
    const Text* AsText() const override { return this; }
};
class PolyLine : public PointsDouble<PolyLine> {};
class Freehand : public DerivedDouble<Freehand, PolyLine> {};
class Circle : public PointsDouble<Circle> {};
class Ellipse : public PointsDouble<Ellipse> {};
class Rectangle : public PointsDouble<Rectangle> {};
class Spline : public PointsDouble<Spline> {};
class MandibularCanal : public PointsDouble<MandibularCanal> {};
class Implant : public PointsDouble<Implant>, public MeasuredDouble {};
class MeasurementPolyLine : public DerivedDouble<MeasurementPolyLine, PolyLine>, public MeasuredDouble {};

// Fills the visitor's links for these stand-ins (done at start-up; tests that
// empty an entry call it again to put everything back).
void LinkShapeDoubles();

}  // namespace annotation
