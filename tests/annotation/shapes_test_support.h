#pragma once
// Helpers of the shape and measurement tests: drawing a node onto the
// recording graphics context and reading back the segments it stroked.

#include <vector>

#include <gtest/gtest.h>
#include <wx/pen.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/node.h"

namespace shapetest {

using annotation::Point;

inline void ExpectPoint(const Point& actual, const Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

// A pen of one colour and width, no fill.
inline annotation::Style Pen(int width, const wxColour& colour = *wxBLACK) {
    annotation::Style style;
    style.pen = wxPen(colour, width);
    return style;
}

struct Stroke {
    Point from, to;
    int penStyle = 0;
    wxColour colour;
};

// The two-point strokes among the recorded figures, in order.
inline std::vector<Stroke> Strokes(const drawtest::RecordingContext& gc) {
    std::vector<Stroke> strokes;
    for (const drawtest::Op& op : gc.OfKind(drawtest::Op::kStroke)) {
        const std::vector<Point> points = op.Points();
        if (points.size() != 2) continue;
        strokes.push_back({points[0], points[1], op.pen.style, op.pen.colour});
    }
    return strokes;
}

// Renders the node (its transform, style and drawing; no handles) onto a
// fresh recorder.
inline void RenderOnto(annotation::Node& node, drawtest::RecordingContext& gc) {
    annotation::DrawingContext context(&gc);
    context.SetHideHandles(true);
    node.Render(context);
}

}  // namespace shapetest
