#include "annotation/visitor_doubles.h"

namespace annotation {

StraightLine& VisitedAsBase(MeasurementLine& node) { return node; }
PolyLine& VisitedAsBase(MeasurementPolyLine& node) { return node; }
OrthoLine& VisitedAsBase(MeasurementOrthoLine& node) { return node; }
Angle& VisitedAsBase(MeasurementAngle& node) { return node; }
Drawable& VisitedAsBase(Implant& node) { return node; }
Drawable& VisitedAsBase(MandibularCanal& node) { return node; }
Drawable& VisitedAsBase(Spline& node) { return node; }
Drawable& VisitedAsBase(Landmark& node) { return node; }
Drawable& VisitedAsBase(OrthoLine& node) { return node; }
Line& VisitedAsBase(ArrowLine& node) { return node; }
Line& VisitedAsBase(StraightLine& node) { return node; }

void SetCalibrationOf(MeasurementLine& node, const Calibration& c) { node.SetCalibration(c); }
void SetCalibrationOf(MeasurementPolyLine& node, const Calibration& c) { node.SetCalibration(c); }
void SetCalibrationOf(MeasurementOrthoLine& node, const Calibration& c) { node.SetCalibration(c); }
void SetCalibrationOf(MeasurementAngle& node, const Calibration& c) { node.SetCalibration(c); }
void SetCalibrationOf(Implant& node, const Calibration& c) { node.SetCalibration(c); }

}  // namespace annotation
