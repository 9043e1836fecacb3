#include "annotation/visitor_doubles.h"

namespace annotation {

namespace {

template <class T>
void Calibrate(T& node, const Calibration& calibration) {
    node.SetCalibration(calibration);
}

}  // namespace

// The links the classes the model does not hold yet will fill from their own
// sources.
void LinkShapeDoubles() {
    VisitorLinks& links = GetVisitorLinks();
    links.measurementPolyLineAsPolyLine = &VisitAs<PolyLine, MeasurementPolyLine>;
    links.implantAsDrawable = &VisitAs<Drawable, Implant>;
    links.mandibularCanalAsDrawable = &VisitAs<Drawable, MandibularCanal>;
    links.splineAsDrawable = &VisitAs<Drawable, Spline>;
    links.setMeasurementPolyLineCalibration = &Calibrate<MeasurementPolyLine>;
    links.setImplantCalibration = &Calibrate<Implant>;
}

namespace {
const bool kLinked = (LinkShapeDoubles(), true);
}  // namespace

}  // namespace annotation
