#pragma once
// Stand-ins for the shape classes of the annotation model, which come with the
// shapes themselves. They have the class names and the class tree the visitor
// knows (a measured line is a straight line is a line, a freehand line is a
// polyline, ...), each visits through its own Accept, and the measuring ones
// record the calibration they are given. They fill the visitor's table of
// links when the program starts (visitor_doubles.cpp), as the real classes
// will. When the real shape classes arrive, these stand-ins go.

#include <vector>

#include "annotation/calibration.h"
#include "annotation/drawable.h"
#include "annotation/visitor.h"

namespace annotation {

// A drawable whose points are its handle points.
template <class T>
class PointsDouble : public Drawable_CRTP<T> {
public:
    explicit PointsDouble(const std::vector<Point>& points = {}) { this->handles_ = points; }
    int GetPointCount() const override { return static_cast<int>(this->handles_.size()); }
    bool HasFixedPointCount() const override { return false; }
    Point GetPoint(int index) const override { return this->GetHandle(index); }
    void SetPoint(int index, const Point& point) override {
        if (index < 0 || index >= GetPointCount()) return;
        this->Notify(Node::ContentChanging);
        this->handles_[index] = point;
        this->Notify(Node::ContentChanged);
    }
};

// A shape class T derived from another shape class: its own clone and visit.
template <class T, class Base>
class DerivedDouble : public Base {
public:
    using Base::Base;
    Node* Clone() const override { return new T(static_cast<const T&>(*this)); }
    void Accept(Visitor& visitor) override {
        if (this->IsSuppressed()) return;
        visitor.Visit(static_cast<T&>(*this));
    }
};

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

namespace drawtest {

// A shape that is none of the named classes: visited as a plain drawable.
class Blob : public annotation::PointsDouble<Blob> {
public:
    using PointsDouble::PointsDouble;
};

}  // namespace drawtest
