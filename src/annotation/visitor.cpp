#include "annotation/visitor.h"

#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/measurements/measurement_poly_line.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/line.h"
#include "annotation/shapes/mandibular_canal.h"
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes/straight_line.h"

namespace annotation {

Visitor::~Visitor() = default;

void Visitor::VisitComposite(Composite&) {}
void Visitor::VisitText(Text&) {}
void Visitor::VisitSpareMeasurement(MeasurementLine& node) { VisitMeasurementLine(node); }

void Visitor::VisitMeasurementPolyLine(MeasurementPolyLine& node) { VisitPolyLine(node); }

void Visitor::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { VisitOrthoLine(node); }

void Visitor::VisitMeasurementAngle(MeasurementAngle& node) { VisitAngle(node); }

void Visitor::VisitMeasurementLine(MeasurementLine& node) { VisitStraightLine(node); }

void Visitor::VisitImplant(Implant& node) { VisitDrawable(node); }

void Visitor::VisitMandibularCanal(MandibularCanal& node) { VisitDrawable(node); }

void Visitor::VisitSpline(Spline& node) { VisitDrawable(node); }

void Visitor::VisitLandmark(Landmark& node) { VisitDrawable(node); }

void Visitor::VisitOrthoLine(OrthoLine& node) { VisitDrawable(node); }

void Visitor::VisitFreehand(Freehand&) {}

void Visitor::VisitArrowLine(ArrowLine& node) { VisitLine(node); }

void Visitor::VisitStraightLine(StraightLine& node) { VisitLine(node); }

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

void CalibrationSetter::VisitMeasurementPolyLine(MeasurementPolyLine& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitMeasurementAngle(MeasurementAngle& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitMeasurementLine(MeasurementLine& node) { node.SetCalibration(calibration_); }

void CalibrationSetter::VisitImplant(Implant& node) { node.SetCalibration(calibration_); }

}  // namespace annotation
