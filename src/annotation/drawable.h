#pragma once
// The abstract base of every drawn shape (texts, lines, curves, circles,
// measurements, implants). A shape's handle points (the node's handle vector)
// are its defining points in its own space; they are its box, and the drawable
// draws the shape with its style, then its handles by its state, then an
// optional centre marker.
//
// The shapes derive from Drawable through Drawable_CRTP<Shape>, which gives
// each its clone and its visitor call.

#include <string>

#include "annotation/node.h"
#include "annotation/visitor.h"

namespace annotation {

class Text;

class Drawable : public Node {
public:
    // No defaults record; the atomic and handles-enabled flags set.
    explicit Drawable(const std::string& id = std::string());
    Drawable(const Drawable& other) = default;

    // VisitDrawable when not suppressed (the shapes call their own visit).
    void Accept(Visitor& visitor) override;
    // The box of the handle points mapped by the transform (the zero rectangle
    // without points).
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The box widened by the drawing margin on every side.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The node's handle hit test and rectangle query when handles are enabled;
    // -1 and nothing otherwise.
    int HitTestHandle(const Point& local) const override;
    std::vector<int> GetHandlesInRect(const Rect& globalRect) const override;
    // When shown: save, concatenate the transform, take the style, Draw, the
    // handles (unless the context hides them), the centre cross
    // (FlagCentreMarker 0x1000), restore.
    void Render(DrawingContext& context) override;
    Node* AsGroup() override { return nullptr; }
    const Node* AsGroup() const override { return nullptr; }
    Drawable* AsDrawable() override { return this; }
    const Drawable* AsDrawable() const override { return this; }

    // ---- operations the drawable adds, in slot order
    // Null; the text annotation answers itself.
    virtual Text* AsText();
    virtual const Text* AsText() const;
    virtual int GetPointCount() const = 0;
    virtual bool HasFixedPointCount() const = 0;
    virtual Point GetPoint(int index) const = 0;
    // Implementations send ContentChanging (0x4000) before and ContentChanged
    // (0x8000) after the change.
    virtual void SetPoint(int index, const Point& point) = 0;

    // FlagHandlesEnabled (0x8000); the setter answers the previous value.
    bool HasHandlesEnabled() const { return Has(FlagHandlesEnabled); }
    bool SetHandlesEnabled(bool on) { return SwapFlag(FlagHandlesEnabled, on); }
    // The handle half size and handle pen width, the pen width and one unit:
    // the pen width plus 7.
    double GetDrawingMargin() const;
    // By the state's value: 0 none; 1 or 2 the handle table's drawer when
    // handles are enabled, the grey square when they are not.
    HandleDrawer GetHandleDrawer() const;
};

// True for a drawable that is a text annotation.
bool IsText(const Node* node);

// The clone and the visitor call of a shape class T (derived from it).
template <class T>
class Drawable_CRTP : public Drawable {
public:
    using Drawable::Drawable;

    Node* Clone() const override { return new T(static_cast<const T&>(*this)); }
    // The visit of T's own class (Visitor::Visit overloads), unless suppressed.
    void Accept(Visitor& visitor) override {
        if (IsSuppressed()) return;
        visitor.Visit(static_cast<T&>(*this));
    }
};

}  // namespace annotation
