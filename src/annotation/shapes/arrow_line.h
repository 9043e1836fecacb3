#pragma once
// A line with an open arrow head of two strokes at its end point (type word
// "arrow"). The head points are derived from the ends and the pen width.

#include <string>

#include "annotation/shapes/line.h"

namespace annotation {

class ArrowLine : public Line {
public:
    // How far back from the tip the head's base lies, and the head's half
    // width there, per unit of the head scale.
    static constexpr double kHeadLengthFactor = 12.0;
    static constexpr double kHeadWidthFactor = 4.0;

    // The head points stay at (0, 0) until the ends first change.
    explicit ArrowLine(const std::string& id = std::string());
    // The head computed from the ends.
    ArrowLine(const std::string& id, const Point& start, const Point& end);
    ArrowLine(const ArrowLine& other);

    // Recomputes the two head points from the ends, the factors and the pen
    // width: the head scale s is the pen width w when above 1, else 1.5; the
    // base lies length factor * s + w back from the tip, the barbs width
    // factor * s + w to either side of it.
    void UpdateHead();
    // Stores the factors; the head is recomputed at the next change.
    void SetHeadFactors(double lengthFactor, double widthFactor);
    const Point& GetHeadPoint1() const;
    const Point& GetHeadPoint2() const;

    Node* Clone() const override;
    // Only from another arrow: the line's assignment, then factors and head
    // points as they are.
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // The box of the ends and the head points, grown by the drawing margin.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The line's drag, then the head.
    int DragHandle(int index, const Point& vector) override;
    // A new pen width moves the head: listeners hear one StyleChanging (0x40)
    // before and one StyleChanged (0x80) after the head has moved; the node's
    // mute state is kept.
    void SetStyle(const Style& style) override;
    // The line, then the two strokes of the head from the tip.
    void Draw(DrawingContext& context) override;
    void SetEnds(const Point& start, const Point& end) override;

private:
    // The head of a pen width changed without SetStyle (SetPenWidth) is
    // brought up to date before it is used.
    void RefreshHeadForPenWidth() const;

    double headLengthFactor_ = kHeadLengthFactor;
    double headWidthFactor_ = kHeadWidthFactor;
    mutable Point headPoint1_;
    mutable Point headPoint2_;
    // The pen width the head points were computed for.
    mutable int headPenWidth_ = 0;
};

}  // namespace annotation
