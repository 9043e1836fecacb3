/*
 * Default visits that forward a derived shape to its base shape by calling another virtual visit,
 * so an override at any level also catches the classes below it. Shapes outside the model are
 * reached through the function table from GetVisitorLinks; while an entry is empty, that visit
 * does nothing. CalibrationSetter pushes its one calibration into each measuring visit.
 */
#include "annotation/visitor.h"

#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/line.h"
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/straight_line.h"

namespace annotation {

// A function-local static is built on first use, so sources that fill entries from their own
// static initializers do not depend on initialization order across files.
VisitorLinks& GetVisitorLinks() {
    static VisitorLinks links;
    return links;
}

Visitor::~Visitor() = default;

void Visitor::VisitComposite(Composite&) {}
void Visitor::VisitText(Text&) {}
// The call is virtual, so an override of VisitMeasurementLine also receives these nodes before
// they go on to the straight line and the line.
void Visitor::VisitSpareMeasurement(MeasurementLine& node) { VisitMeasurementLine(node); }

void Visitor::VisitMeasurementPolyLine(MeasurementPolyLine& node) {
    // Without the link a measured polyline reaches no further visit, not even VisitPolyLine.
    if (auto as = GetVisitorLinks().measurementPolyLineAsPolyLine) VisitPolyLine(as(node));
}

// A visitor overriding VisitOrthoLine sees measured perpendicular lines; otherwise they continue
// to VisitDrawable.
void Visitor::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { VisitOrthoLine(node); }

void Visitor::VisitMeasurementAngle(MeasurementAngle& node) { VisitAngle(node); }

void Visitor::VisitMeasurementLine(MeasurementLine& node) { VisitStraightLine(node); }

void Visitor::VisitImplant(Implant& node) {
    if (auto as = GetVisitorLinks().implantAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitMandibularCanal(MandibularCanal& node) {
    if (auto as = GetVisitorLinks().mandibularCanalAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitSpline(Spline& node) {
    if (auto as = GetVisitorLinks().splineAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitLandmark(Landmark& node) { VisitDrawable(node); }

void Visitor::VisitOrthoLine(OrthoLine& node) { VisitDrawable(node); }

// The chain stops here, so a freehand line never reaches VisitPolyLine.
void Visitor::VisitFreehand(Freehand&) {}

void Visitor::VisitArrowLine(ArrowLine& node) { VisitLine(node); }

void Visitor::VisitStraightLine(StraightLine& node) { VisitLine(node); }

void Visitor::VisitSpareShape(Drawable&) {}
void Visitor::VisitPolyLine(PolyLine&) {}
void Visitor::VisitAngle(Angle&) {}
void Visitor::VisitEllipse(Ellipse&) {}
void Visitor::VisitCircle(Circle&) {}
void Visitor::VisitRectangle(Rectangle&) {}
// Lines end here and are not passed on to VisitDrawable.
void Visitor::VisitLine(Line&) {}
void Visitor::VisitDrawable(Drawable&) {}
void Visitor::VisitCanvas(Canvas&) {}
void Visitor::VisitNode(Node&) {}
bool Visitor::ShouldVisitChildren(Node&) { return true; }
void Visitor::Leave() {}

void CalibrationSetter::VisitMeasurementPolyLine(MeasurementPolyLine& node) {
    // With the setter link empty, measured polylines keep their calibration.
    if (auto set = GetVisitorLinks().setMeasurementPolyLineCalibration) set(node, calibration_);
}

// Each node is handed the setter's own calibration_, the same object for every node of the walk.
void CalibrationSetter::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitMeasurementAngle(MeasurementAngle& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitMeasurementLine(MeasurementLine& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitImplant(Implant& node) {
    if (auto set = GetVisitorLinks().setImplantCalibration) set(node, calibration_);
}

}  // namespace annotation
