#pragma once
// One marked point of the image: an upright cross, optionally circled. Its
// type word is "point" and its type name "Landmark". It is moved as a whole:
// its one handle cannot be grabbed.

#include <string>

#include "annotation/drawable.h"

namespace annotation {

class Landmark : public Drawable_CRTP<Landmark> {
public:
    // Half the length of the cross's arms, in local units.
    static constexpr double kMarkerSize = 11.0;

    // At (0, 0).
    Landmark();
    explicit Landmark(const Point& location);
    Landmark(const Landmark& other);

    // Nothing for the same location; otherwise ContentChanging (0x4000), the
    // location stored, the handle refreshed, ContentChanged (0x8000).
    void MoveTo(const Point& location);
    const Point& GetLocation() const { return location_; }
    // Nothing when unchanged; otherwise stored and ShapeChanged (0x100000)
    // sent.
    void SetCircled(bool circled);
    bool IsCircled() const { return circled_; }
    static double GetMarkerSize() { return kMarkerSize; }

    int GetPointCount() const override { return 1; }
    bool HasFixedPointCount() const override { return true; }
    // The location, for any index.
    Point GetPoint(int index) const override { return location_; }
    // MoveTo: the handle and the box follow the location.
    void SetPoint(int index, const Point& point) override { MoveTo(point); }

    // Only from another landmark: the node's values, location and circled flag.
    void Assign(const Node& source) override;
    // Always -1.
    int HitTestHandle(const Point& local) const override;
    // Closer to the location than the hit tolerance.
    bool HitTest(const Point& local) const override;
    // A box of half size 11 about the (mapped) location, grown by twice the pen
    // width on every side.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    std::string GetTypeName() const override;
    void Draw(DrawingContext& context) override;

private:
    void UpdateHandle() { handles_.assign({location_}); }

    Point location_;
    bool circled_ = false;
};

}  // namespace annotation
