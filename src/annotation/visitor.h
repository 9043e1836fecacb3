#pragma once
// Double dispatch over an annotation tree: a visitor overrides the visits of the
// node classes it cares about, and Node::Accept calls the visit of the node's
// own class.
//
// The visits of derived shape classes forward by default to the visit of their
// base shape (a measured line to the straight line, a straight line to the
// line, an implant to the drawable, ...), each as a call of the other virtual
// visit, so a visitor that overrides only VisitLine receives every line, arrow,
// straight line and measured line. The freehand line is the exception: its
// default visit does nothing, although the class derives from the polyline.
//
// The visits take the node of the class named, by reference. The shape
// classes only need to be declared here; the forwarding defaults and the
// calibration setter see the complete classes in the source file. Classes that
// the model does not hold yet are reached through the table of links at the
// end of this header, which those classes fill.

#include "annotation/calibration.h"

namespace annotation {

class Node;
class Canvas;
class Composite;
class Drawable;
class Text;
class Line;
class StraightLine;
class ArrowLine;
class PolyLine;
class Freehand;
class OrthoLine;
class Angle;
class Circle;
class Ellipse;
class Rectangle;
class Landmark;
class Spline;
class MandibularCanal;
class Implant;
class MeasurementLine;
class MeasurementPolyLine;
class MeasurementOrthoLine;
class MeasurementAngle;

class Visitor {
public:
    Visitor() = default;
    virtual ~Visitor() = 0;

    virtual void VisitComposite(Composite& node);
    virtual void VisitText(Text& node);
    // Forwards to VisitMeasurementLine; no node class calls it.
    virtual void VisitSpareMeasurement(MeasurementLine& node);
    virtual void VisitMeasurementPolyLine(MeasurementPolyLine& node);    // -> VisitPolyLine
    virtual void VisitMeasurementOrthoLine(MeasurementOrthoLine& node);  // -> VisitOrthoLine
    virtual void VisitMeasurementAngle(MeasurementAngle& node);          // -> VisitAngle
    virtual void VisitMeasurementLine(MeasurementLine& node);            // -> VisitStraightLine
    virtual void VisitImplant(Implant& node);                            // -> VisitDrawable
    virtual void VisitMandibularCanal(MandibularCanal& node);            // -> VisitDrawable
    virtual void VisitSpline(Spline& node);                              // -> VisitDrawable
    virtual void VisitLandmark(Landmark& node);                          // -> VisitDrawable
    virtual void VisitOrthoLine(OrthoLine& node);                        // -> VisitDrawable
    virtual void VisitFreehand(Freehand& node);                          // nothing
    virtual void VisitArrowLine(ArrowLine& node);                        // -> VisitLine
    virtual void VisitStraightLine(StraightLine& node);                  // -> VisitLine
    // Does nothing; no node class calls it.
    virtual void VisitSpareShape(Drawable& node);
    virtual void VisitPolyLine(PolyLine& node);
    virtual void VisitAngle(Angle& node);
    virtual void VisitEllipse(Ellipse& node);
    virtual void VisitCircle(Circle& node);
    virtual void VisitRectangle(Rectangle& node);
    virtual void VisitLine(Line& node);
    virtual void VisitDrawable(Drawable& node);
    virtual void VisitCanvas(Canvas& node);
    virtual void VisitNode(Node& node);
    // Asked by groups, canvases and composites after their own visit; true by
    // default. Leave is called after the children only when this answered true.
    virtual bool ShouldVisitChildren(Node& node);
    virtual void Leave();

    // The stop flag: a derived visitor may set it during a walk; a plain group
    // visits no further child once it is set (canvases and composites ignore it).
    bool stop = false;

    // One name per node class for templates that know the class only as a type
    // (Drawable_CRTP): each calls the virtual visit of that class. A class
    // without a visit of its own resolves to the nearest base that has one.
    void Visit(Node& node) { VisitNode(node); }
    void Visit(Canvas& node) { VisitCanvas(node); }
    void Visit(Composite& node) { VisitComposite(node); }
    void Visit(Drawable& node) { VisitDrawable(node); }
    void Visit(Text& node) { VisitText(node); }
    void Visit(Line& node) { VisitLine(node); }
    void Visit(StraightLine& node) { VisitStraightLine(node); }
    void Visit(ArrowLine& node) { VisitArrowLine(node); }
    void Visit(PolyLine& node) { VisitPolyLine(node); }
    void Visit(Freehand& node) { VisitFreehand(node); }
    void Visit(OrthoLine& node) { VisitOrthoLine(node); }
    void Visit(Angle& node) { VisitAngle(node); }
    void Visit(Circle& node) { VisitCircle(node); }
    void Visit(Ellipse& node) { VisitEllipse(node); }
    void Visit(Rectangle& node) { VisitRectangle(node); }
    void Visit(Landmark& node) { VisitLandmark(node); }
    void Visit(Spline& node) { VisitSpline(node); }
    void Visit(MandibularCanal& node) { VisitMandibularCanal(node); }
    void Visit(Implant& node) { VisitImplant(node); }
    void Visit(MeasurementLine& node) { VisitMeasurementLine(node); }
    void Visit(MeasurementPolyLine& node) { VisitMeasurementPolyLine(node); }
    void Visit(MeasurementOrthoLine& node) { VisitMeasurementOrthoLine(node); }
    void Visit(MeasurementAngle& node) { VisitMeasurementAngle(node); }
};

// Hands one calibration to every measuring shape of a tree that is not
// suppressed: measured lines, measured perpendicular lines, measured polylines,
// measured angles and implants. All other visits keep their defaults.
class CalibrationSetter : public Visitor {
public:
    explicit CalibrationSetter(const Calibration& calibration) : calibration_(calibration) {}

    const Calibration& GetCalibration() const { return calibration_; }

    void VisitMeasurementPolyLine(MeasurementPolyLine& node) override;
    void VisitMeasurementOrthoLine(MeasurementOrthoLine& node) override;
    void VisitMeasurementAngle(MeasurementAngle& node) override;
    void VisitMeasurementLine(MeasurementLine& node) override;
    void VisitImplant(Implant& node) override;

private:
    Calibration calibration_;
};

// ---------------------------------------------------------------------------
// Links to the shape classes that are not part of the model yet.
//
// The forwarding defaults must see such a shape as its base class (a measured
// polyline as a polyline, an implant as a drawable, ...) and the calibration
// setter must reach its measuring side; until the class is compiled into the
// model, the table below holds those conversions as plain functions, which
// the class's own source fills when the program starts, for instance:
//
//   const bool kVisitorLinked = [] {
//       GetVisitorLinks().implantAsDrawable = &VisitAs<Drawable, Implant>;
//       GetVisitorLinks().setImplantCalibration = [](Implant& n, const Calibration& c) { n.SetCalibration(c); };
//       return true;
//   }();
//
// While an entry is empty its default visit forwards nowhere and the
// calibration setter skips the class. When a class joins the model, its
// entries give way to a plain upcast in visitor.cpp.

struct VisitorLinks {
    PolyLine& (*measurementPolyLineAsPolyLine)(MeasurementPolyLine&) = nullptr;
    Drawable& (*implantAsDrawable)(Implant&) = nullptr;
    Drawable& (*mandibularCanalAsDrawable)(MandibularCanal&) = nullptr;
    Drawable& (*splineAsDrawable)(Spline&) = nullptr;

    void (*setMeasurementPolyLineCalibration)(MeasurementPolyLine&, const Calibration&) = nullptr;
    void (*setImplantCalibration)(Implant&, const Calibration&) = nullptr;
};

// The process-wide table, made on first use. Entries are written while the
// program starts and only read afterwards.
VisitorLinks& GetVisitorLinks();

// A conversion for the table, compiled where both classes are complete.
template <class Base, class Derived>
Base& VisitAs(Derived& node) {
    return node;
}

}  // namespace annotation
