#pragma once
// Stand-ins for the shape classes of the annotation model, which come with the
// shapes themselves. They have the class names and the class tree the visitor
// knows (a measured line is a straight line is a line, a freehand line is a
// polyline, ...), each visits through its own Accept, and the measuring ones
// record the calibration they are given. They fill the visitor's table of
// links when the program starts (visitor_doubles.cpp), as the real classes
// will.
//
// The visits take the named classes themselves (VisitText takes a Text&), so
// these stand-ins cannot have names of their own. They are kept to the
// visitor's test binary, which is the only one to include this header; when
// the real shape classes arrive in the model, the stand-ins go and those tests
// use the real classes. Tests that only need some shape use the test-only
// drawables of shape_doubles.h.

#include <vector>

#include "annotation/calibration.h"
#include "annotation/shape_doubles.h"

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
class Line : public PointsDouble<Line> {};
class StraightLine : public DerivedDouble<StraightLine, Line> {};
class ArrowLine : public DerivedDouble<ArrowLine, Line> {};
class PolyLine : public PointsDouble<PolyLine> {};
class Freehand : public DerivedDouble<Freehand, PolyLine> {};
class OrthoLine : public PointsDouble<OrthoLine> {};
class Angle : public PointsDouble<Angle> {};
class Circle : public PointsDouble<Circle> {};
class Ellipse : public PointsDouble<Ellipse> {};
class Rectangle : public PointsDouble<Rectangle> {};
class Landmark : public PointsDouble<Landmark> {};
class Spline : public PointsDouble<Spline> {};
class MandibularCanal : public PointsDouble<MandibularCanal> {};
class Implant : public PointsDouble<Implant>, public MeasuredDouble {};
class MeasurementLine : public DerivedDouble<MeasurementLine, StraightLine>, public MeasuredDouble {};
class MeasurementPolyLine : public DerivedDouble<MeasurementPolyLine, PolyLine>, public MeasuredDouble {};
class MeasurementOrthoLine : public DerivedDouble<MeasurementOrthoLine, OrthoLine>, public MeasuredDouble {};
class MeasurementAngle : public DerivedDouble<MeasurementAngle, Angle>, public MeasuredDouble {};

// Fills the visitor's links for these stand-ins (done at start-up; tests that
// empty an entry call it again to put everything back).
void LinkShapeDoubles();

}  // namespace annotation
