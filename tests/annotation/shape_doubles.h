#pragma once
// Test-only drawables: a shape whose points are its handle points, and a
// template for a shape class derived from another one. Their names belong to
// the tests alone, so they live beside the model's real shape classes.

#include <vector>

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

}  // namespace annotation

namespace drawtest {

// A shape that is none of the named classes: visited as a plain drawable.
class Blob : public annotation::PointsDouble<Blob> {
public:
    using PointsDouble::PointsDouble;
};

}  // namespace drawtest
