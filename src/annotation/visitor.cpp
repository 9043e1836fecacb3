#include "annotation/visitor.h"

namespace annotation {

VisitorLinks& GetVisitorLinks() {
    static VisitorLinks links;
    return links;
}

Visitor::~Visitor() = default;

void Visitor::VisitComposite(Composite&) {}
void Visitor::VisitText(Text&) {}
void Visitor::VisitSpareMeasurement(MeasurementLine& node) { VisitMeasurementLine(node); }

void Visitor::VisitMeasurementPolyLine(MeasurementPolyLine& node) {
    if (auto as = GetVisitorLinks().measurementPolyLineAsPolyLine) VisitPolyLine(as(node));
}

void Visitor::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) {
    if (auto as = GetVisitorLinks().measurementOrthoLineAsOrthoLine) VisitOrthoLine(as(node));
}

void Visitor::VisitMeasurementAngle(MeasurementAngle& node) {
    if (auto as = GetVisitorLinks().measurementAngleAsAngle) VisitAngle(as(node));
}

void Visitor::VisitMeasurementLine(MeasurementLine& node) {
    if (auto as = GetVisitorLinks().measurementLineAsStraightLine) VisitStraightLine(as(node));
}

void Visitor::VisitImplant(Implant& node) {
    if (auto as = GetVisitorLinks().implantAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitMandibularCanal(MandibularCanal& node) {
    if (auto as = GetVisitorLinks().mandibularCanalAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitSpline(Spline& node) {
    if (auto as = GetVisitorLinks().splineAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitLandmark(Landmark& node) {
    if (auto as = GetVisitorLinks().landmarkAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitOrthoLine(OrthoLine& node) {
    if (auto as = GetVisitorLinks().orthoLineAsDrawable) VisitDrawable(as(node));
}

void Visitor::VisitFreehand(Freehand&) {}

void Visitor::VisitArrowLine(ArrowLine& node) {
    if (auto as = GetVisitorLinks().arrowLineAsLine) VisitLine(as(node));
}

void Visitor::VisitStraightLine(StraightLine& node) {
    if (auto as = GetVisitorLinks().straightLineAsLine) VisitLine(as(node));
}

void Visitor::VisitSpareShape(Drawable&) {}
void Visitor::VisitPolyLine(PolyLine&) {}
void Visitor::VisitAngle(Angle&) {}
void Visitor::VisitEllipse(Ellipse&) {}
void Visitor::VisitCircle(Circle&) {}
void Visitor::VisitRectangle(Rectangle&) {}
void Visitor::VisitLine(Line&) {}
void Visitor::VisitDrawable(Drawable&) {}
void Visitor::VisitCanvas(Canvas&) {}
void Visitor::VisitNode(Node&) {}
bool Visitor::ShouldVisitChildren(Node&) { return true; }
void Visitor::Leave() {}

void CalibrationSetter::VisitMeasurementPolyLine(MeasurementPolyLine& node) {
    if (auto set = GetVisitorLinks().setMeasurementPolyLineCalibration) set(node, calibration_);
}

void CalibrationSetter::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) {
    if (auto set = GetVisitorLinks().setMeasurementOrthoLineCalibration) set(node, calibration_);
}

void CalibrationSetter::VisitMeasurementAngle(MeasurementAngle& node) {
    if (auto set = GetVisitorLinks().setMeasurementAngleCalibration) set(node, calibration_);
}

void CalibrationSetter::VisitMeasurementLine(MeasurementLine& node) {
    if (auto set = GetVisitorLinks().setMeasurementLineCalibration) set(node, calibration_);
}

void CalibrationSetter::VisitImplant(Implant& node) {
    if (auto set = GetVisitorLinks().setImplantCalibration) set(node, calibration_);
}

}  // namespace annotation
