#pragma once
// A line that can be prolonged beyond either end by a dashed extension (type
// word "line"). It can be the reference line of perpendicular lines.

#include <string>

#include "annotation/shapes/line.h"

namespace annotation {

class OrthoLine;

class StraightLine : public Line {
public:
    explicit StraightLine(const std::string& id = std::string());
    StraightLine(const std::string& id, const Point& start, const Point& end);
    StraightLine(const StraightLine& other);

    // Store the length, then send ContentChanging (0x4000): one code, after
    // the change.
    void SetExtendedLength0(double length);
    void SetExtendedLength1(double length);
    // Length of the extension beyond the start, and beyond the end.
    double GetExtendedLength0() const { return extendedLength0_; }
    double GetExtendedLength1() const { return extendedLength1_; }
    // The far end of the extension beyond the start, and beyond the end (the
    // end itself for a length of 0).
    Point GetExtendedEnd0() const;
    Point GetExtendedEnd1() const;
    // A copy of the node's style with a short-dash pen.
    Style GetExtensionStyle() const;
    // Makes this line the reference line of the perpendicular line.
    void AttachPerpendicular(OrthoLine* perpendicular);

    Node* Clone() const override;
    // Only from another straight line: the line's assignment, then the lengths.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The drawable's drawn box joined with the extension ends, grown once more
    // by the drawing margin.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The line, then the extensions longer than 0 dashed; the context's pen
    // ends solid.
    void Draw(DrawingContext& context) override;

private:
    double extendedLength0_ = 0.0;
    double extendedLength1_ = 0.0;
};

}  // namespace annotation
