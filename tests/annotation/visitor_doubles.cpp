#include "annotation/visitor_doubles.h"

namespace annotation {

namespace {

template <class T>
void Calibrate(T& node, const Calibration& calibration) {
    node.SetCalibration(calibration);
}

}  // namespace

// The links the real shape classes will fill from their own sources.
void LinkShapeDoubles() {
    VisitorLinks& links = GetVisitorLinks();
    links.measurementLineAsStraightLine = &VisitAs<StraightLine, MeasurementLine>;
    links.measurementPolyLineAsPolyLine = &VisitAs<PolyLine, MeasurementPolyLine>;
    links.measurementOrthoLineAsOrthoLine = &VisitAs<OrthoLine, MeasurementOrthoLine>;
    links.measurementAngleAsAngle = &VisitAs<Angle, MeasurementAngle>;
    links.implantAsDrawable = &VisitAs<Drawable, Implant>;
    links.mandibularCanalAsDrawable = &VisitAs<Drawable, MandibularCanal>;
    links.splineAsDrawable = &VisitAs<Drawable, Spline>;
    links.landmarkAsDrawable = &VisitAs<Drawable, Landmark>;
    links.orthoLineAsDrawable = &VisitAs<Drawable, OrthoLine>;
    links.arrowLineAsLine = &VisitAs<Line, ArrowLine>;
    links.straightLineAsLine = &VisitAs<Line, StraightLine>;
    links.setMeasurementLineCalibration = &Calibrate<MeasurementLine>;
    links.setMeasurementPolyLineCalibration = &Calibrate<MeasurementPolyLine>;
    links.setMeasurementOrthoLineCalibration = &Calibrate<MeasurementOrthoLine>;
    links.setMeasurementAngleCalibration = &Calibrate<MeasurementAngle>;
    links.setImplantCalibration = &Calibrate<Implant>;
}

namespace {
const bool kLinked = (LinkShapeDoubles(), true);
}  // namespace

}  // namespace annotation
