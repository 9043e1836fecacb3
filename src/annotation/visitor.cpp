#include "annotation/visitor.h"

namespace annotation {

Visitor::~Visitor() = default;

void Visitor::VisitComposite(Composite&) {}
void Visitor::VisitText(Text&) {}
void Visitor::VisitSpareMeasurement(MeasurementLine& node) { VisitMeasurementLine(node); }
void Visitor::VisitMeasurementPolyLine(MeasurementPolyLine& node) { VisitPolyLine(VisitedAsBase(node)); }
void Visitor::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { VisitOrthoLine(VisitedAsBase(node)); }
void Visitor::VisitMeasurementAngle(MeasurementAngle& node) { VisitAngle(VisitedAsBase(node)); }
void Visitor::VisitMeasurementLine(MeasurementLine& node) { VisitStraightLine(VisitedAsBase(node)); }
void Visitor::VisitImplant(Implant& node) { VisitDrawable(VisitedAsBase(node)); }
void Visitor::VisitMandibularCanal(MandibularCanal& node) { VisitDrawable(VisitedAsBase(node)); }
void Visitor::VisitSpline(Spline& node) { VisitDrawable(VisitedAsBase(node)); }
void Visitor::VisitLandmark(Landmark& node) { VisitDrawable(VisitedAsBase(node)); }
void Visitor::VisitOrthoLine(OrthoLine& node) { VisitDrawable(VisitedAsBase(node)); }
void Visitor::VisitFreehand(Freehand&) {}
void Visitor::VisitArrowLine(ArrowLine& node) { VisitLine(VisitedAsBase(node)); }
void Visitor::VisitStraightLine(StraightLine& node) { VisitLine(VisitedAsBase(node)); }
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

void CalibrationSetter::VisitMeasurementPolyLine(MeasurementPolyLine& node) { SetCalibrationOf(node, calibration_); }
void CalibrationSetter::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { SetCalibrationOf(node, calibration_); }
void CalibrationSetter::VisitMeasurementAngle(MeasurementAngle& node) { SetCalibrationOf(node, calibration_); }
void CalibrationSetter::VisitMeasurementLine(MeasurementLine& node) { SetCalibrationOf(node, calibration_); }
void CalibrationSetter::VisitImplant(Implant& node) { SetCalibrationOf(node, calibration_); }

}  // namespace annotation
