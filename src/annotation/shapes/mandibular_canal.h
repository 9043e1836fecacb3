#pragma once
// The mandibular canal traced as a tube: a smooth centre line through the
// user's points whose width is the node's pen width. Unselected it is the centre
// line stroked with the wide pen (scaled with the view); selected it shows the
// tube's outline in a thin pen with round end caps, its handles, and the centre
// line dashed inside. Besides one handle per point it has a width handle beside
// the first point, which sets the pen width when dragged.
//
// The centre line and the outline are Bezier paths cached until the points
// change (both) or the style changes (the outline), and built only when next
// used: a change of the points costs their number, never a rebuild of either.

#include <memory>
#include <vector>

#include "annotation/shapes/bezier_path.h"

namespace annotation {

class MandibularCanal : public MultiPointShape {
public:
    // The width handle sits at this share of the tube's half-width, and a drag
    // of it divides by the same share.
    static constexpr double kWidthHandleShare = 0.9;
    // Parameter step of the outline's samples along each Bezier segment.
    static constexpr double kSampleStep = 0.1;
    // The widths a drag of the width handle can give.
    static constexpr double kMinDraggedWidth = 1.0;
    static constexpr double kMaxDraggedWidth = 20.0;

    MandibularCanal();
    // Copies points and closed flag; the caches start empty.
    MandibularCanal(const MandibularCanal& other);
    ~MandibularCanal() override;

    // The centre line through the points, restyled with the canal's style.
    BezierPath& GetCentrePath();
    // The closed outline of the tube, with the canal's style at pen width 1.
    BezierPath& GetOutlinePath();
    bool IsCentreValid() const { return centreValid_; }
    bool IsOutlineValid() const { return outlineValid_; }
    // Places the width handle (index = point count) beside the first point,
    // perpendicular to the start of the centre line.
    void UpdateWidthHandle();
    // The sampled sides of the tube: ten samples per segment (eleven on the
    // first), offset by half the pen width to the left and to the right.
    void SampleSides(std::vector<Point>& left, std::vector<Point>& right) const;

    // Both caches no longer match; handles refreshed, width handle placed.
    void OnPointsChanged() override;

    Node* Clone() const override;
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // Within a radius that does not grow with the pen width.
    int HitTestHandle(const Point& local) const override;
    // Within the tube and a margin around it.
    bool HitTest(const Point& local) const override;
    // The box of the centre line's control points (the tube's width not added).
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    // Points move as in every multi-point shape; the width handle sets the pen
    // width.
    int DragHandle(int index, const Point& vector) override;
    // The node's style change, then the outline no longer matches.
    void SetStyle(const Style& style) override;
    void Draw(DrawingContext& context) override;
    // Every handle, the width handle included, with a pen of width 1.
    void DrawHandles(DrawingContext& context, HandleDrawer drawer) override;

private:
    BezierPath& CentrePath() const;

    mutable std::unique_ptr<BezierPath> centre_;
    mutable bool centreValid_ = false;
    std::unique_ptr<BezierPath> outline_;
    bool outlineValid_ = false;
};

// Appends to the path the two cubic segments of a half circle from its last
// point to the end point, bulging to the side of the end point's direction
// turned a quarter turn clockwise on the screen; the end point itself only when
// asked. Nothing for a path without points.
void AppendSemicircle(MultiPointShape& path, const Point& end, bool appendEnd);

}  // namespace annotation
