// The measured line, perpendicular line and angle: values with and without a
// calibration, their labels (text, place, upright and unscaled whatever the
// transforms), descriptions, drawn boxes, copies, and the degenerate shapes.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "annotation/canvas.h"
#include "annotation/state.h"
#include "annotation/drawing_pixels.h"
#include "annotation/measurements/label_text.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/measurements/measurement_poly_line.h"
#include "annotation/measurements/value_label.h"
#include "annotation/shapes_test_support.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::ExpectPoint;
using shapetest::Pen;
using shapetest::RenderOnto;

namespace {

const char kDegree[] = "\xC2\xB0";

std::vector<Op> Texts(const RecordingContext& gc) { return gc.OfKind(Op::kText); }

}  // namespace

TEST(MeasurementLine, ValueLabelAndDescriptionWithAndWithoutCalibration) {
    struct Case {
        Calibration calibration;
        double value;
        const char* label;
        const char* description;
    };
    const Case cases[] = {
        {Calibration(0.1, 0.1), 5.0, "5.0", "A = 5.0 mm"},
        {Calibration(0.1, 0.2), std::hypot(3.0, 8.0), "8.5", "A = 8.5 mm"},
        {Calibration(), 50.0, "50.0", "A = 50.0"},  // pixels: no unit
        {Calibration(-1.0, -1.0), 50.0, "50.0", "A = 50.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MeasurementLine line("", Point(0, 0), Point(30, 40));
        line.SetStyle(Pen(2));
        line.SetCalibration(c.calibration);
        line.SetLabel("A");
        EXPECT_NEAR(line.GetValue(true), c.value, 1e-12);
        EXPECT_NEAR(line.GetValue(false), 50.0, 1e-12);
        EXPECT_EQ(line.GetUnit(), Measurement::kUnitMillimetres);
        EXPECT_EQ(line.GetDescription().utf8_string(), c.description);

        // The label: the value, beside the midpoint, under the context's own
        // transform only (the node's scaling does not reach it).
        line.SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
        RecordingContext gc(AffineTransform(1, 0, 0, 1, 100, 0));
        RenderOnto(line, gc);
        const auto texts = Texts(gc);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.label);
        const double height = gc.lineHeight;
        const Point at = GetLabelPosition(Point(0, 0), Point(60, 80), 2, height);
        EXPECT_NEAR(texts[0].x, at.x, 1e-9);
        EXPECT_NEAR(texts[0].y, at.y, 1e-9);
        EXPECT_EQ(texts[0].transform, AffineTransform(1, 0, 0, 1, 100, 0));
    }
    MeasurementLine unlabelled("", Point(0, 0), Point(1, 0));
    EXPECT_TRUE(unlabelled.GetDescription().empty());
}

TEST(MeasurementLine, NoLabelWhenHiddenOrForAPoint) {
    MeasurementLine hidden("", Point(0, 0), Point(100, 0));
    hidden.SetStyle(Pen(1));
    hidden.SetAttribute("automeasurement", "yes");
    StraightLine plain("", Point(0, 0), Point(100, 0));
    plain.SetStyle(Pen(1));
    EXPECT_EQ(hidden.GetDrawnBoundingBox(), plain.GetDrawnBoundingBox());
    RecordingContext gc;
    RenderOnto(hidden, gc);
    EXPECT_EQ(gc.Count(Op::kText), 0);
    EXPECT_EQ(gc.Count(Op::kStroke), 1);

    MeasurementLine point("", Point(5, 5), Point(5, 5));
    RecordingContext pointGc;
    RenderOnto(point, pointGc);
    EXPECT_EQ(pointGc.Count(Op::kText), 0);
    EXPECT_EQ(pointGc.Count(Op::kStroke), 2);  // the cross
    EXPECT_DOUBLE_EQ(point.GetValue(true), 0.0);
}

TEST(MeasurementLine, DrawnBoxHoldsTheLabelRectangle) {
    MeasurementLine line("", Point(0, 100), Point(200, 100));
    line.SetStyle(Pen(2));
    const Rect label = line.GetLabelRect();
    ASSERT_GT(label.width, 0.0);
    ASSERT_GT(label.height, 0.0);
    // Above the horizontal line, half a pen off it, centred on x = 100.
    EXPECT_NEAR(label.x, 100, 1e-9);
    EXPECT_NEAR(label.y + label.height, 99, 1e-9);
    const Rect box = line.GetDrawnBoundingBox();
    EXPECT_TRUE(box.Contains(label));
    // With a label the box is grown by the drawing margin (9) once more.
    const double margin = line.GetDrawingMargin();
    Rect expected = StraightLine(line).GetDrawnBoundingBox();
    expected.Union(label);
    EXPECT_EQ(
        box, Rect(expected.x - margin, expected.y - margin, expected.width + 2 * margin, expected.height + 2 * margin));
    // Under a transform the label keeps its size and follows the mapped ends.
    const AffineTransform turned(0, 1, -1, 0, 500, 0);
    const Rect mappedLabel = line.GetLabelRect(&turned);
    EXPECT_NEAR(mappedLabel.width, label.width, 1e-9);
    EXPECT_NEAR(mappedLabel.height, label.height, 1e-9);
    const Point at =
        GetLabelPosition(turned.MapPoint(Point(0, 100)), turned.MapPoint(Point(200, 100)), 2, label.height);
    ExpectPoint(Point(mappedLabel.x, mappedLabel.y), at);
}

TEST(MeasurementLine, CopiesAndAssignmentsCarryTheCalibration) {
    MeasurementLine line("id", Point(0, 0), Point(30, 40));
    line.SetCalibration(Calibration(0.1, 0.1));
    line.SetExtendedLength1(4);
    std::unique_ptr<Node> clone(line.Clone());
    auto* copy = dynamic_cast<MeasurementLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->GetValue(true), 5.0);
    EXPECT_EQ(copy->GetShape(), copy);

    MeasurementLine target;
    target.Assign(line);
    EXPECT_DOUBLE_EQ(target.GetValue(true), 5.0);
    EXPECT_DOUBLE_EQ(target.GetExtendedLength1(), 4);

    // A measured line assigned to a measured angle changes nothing.
    MeasurementAngle angle(Point(0, 0), Point(10, 0), Point(0, 10));
    angle.Assign(line);
    EXPECT_DOUBLE_EQ(angle.GetValue(true), 90.0);
    EXPECT_DOUBLE_EQ(angle.GetCalibration().x, 0.0);
    ExpectPoint(angle.GetFirstEnd(), Point(10, 0));
    StraightLine plain;
    target.Assign(plain);  // not a measured line: nothing
    EXPECT_DOUBLE_EQ(target.GetValue(true), 5.0);
}

TEST(MeasurementLine, EachLabelIsMeasuredOnce) {
    ForgetLabelExtents();
    MeasurementLine line("", Point(0, 0), Point(30, 40));
    line.SetStyle(Pen(1));
    RecordingContext gc;
    for (int paint = 0; paint < 3; ++paint) RenderOnto(line, gc);
    EXPECT_EQ(gc.Count(Op::kText), 3);
    EXPECT_EQ(gc.Count(Op::kExtent), 1);
    line.SetEnds(Point(0, 0), Point(60, 80));  // a new value: a new text
    RenderOnto(line, gc);
    EXPECT_EQ(gc.Count(Op::kExtent), 2);
}

TEST(MeasurementShapes, SelectedShapesDrawTheirHandlesAndKeepTheirLabels) {
    Node root;
    auto* line = new MeasurementLine("", Point(0, 0), Point(30, 40));
    auto* reference = new StraightLine("", Point(0, 100), Point(100, 100));
    auto* ortho = new MeasurementOrthoLine(Point(50, 60), Point(50, 60));
    for (Node* node : std::initializer_list<Node*>{line, reference, ortho}) {
        node->SetStyle(Pen(1));
        ASSERT_TRUE(root.AddChild(node));
    }
    reference->AttachPerpendicular(ortho);
    struct Case {
        Node* node;
        std::vector<Point> handles;
        std::string label;
    };
    const Case cases[] = {{line, {Point(0, 0), Point(30, 40)}, "50.0"}, {ortho, {Point(50, 60)}, "40.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.node->SetState(new StateNS);
        ASSERT_TRUE(c.node->Select(true));
        RecordingContext gc;
        DrawingContext context(&gc);
        c.node->Render(context);
        const auto squares = gc.OfKind(Op::kDraw);
        ASSERT_EQ(squares.size(), c.handles.size());
        for (std::size_t i = 0; i < squares.size(); ++i) {
            ExpectPoint(BoundingRect(squares[i].Points()).Center(), c.handles[i]);
        }
        const auto texts = Texts(gc);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.label);
    }
}

TEST(MeasurementOrthoLine, LengthToTheFootAndALabelAlsoForNoLength) {
    Node root;
    auto* reference = new StraightLine("", Point(0, 0), Point(100, 0));
    auto* line = new MeasurementOrthoLine(Point(50, 40), Point(50, 40));
    ASSERT_TRUE(root.AddChild(reference));
    ASSERT_TRUE(root.AddChild(line));
    reference->AttachPerpendicular(line);
    line->SetStyle(Pen(1));
    line->SetCalibration(Calibration(0.5, 0.5));
    line->SetLabel("B");
    EXPECT_EQ(line->GetAttribute("automeasurement"), "");
    EXPECT_DOUBLE_EQ(line->GetValue(true), 20.0);
    EXPECT_DOUBLE_EQ(line->GetValue(false), 40.0);
    EXPECT_EQ(line->GetDescription().utf8_string(), "B = 20.0 mm");
    EXPECT_EQ(line->GetUnit(), Measurement::kUnitMillimetres);
    RecordingContext gc;
    RenderOnto(*line, gc);
    ASSERT_EQ(gc.Count(Op::kText), 1);
    EXPECT_EQ(Texts(gc)[0].text, "20.0");
    EXPECT_TRUE(line->GetDrawnBoundingBox().Contains(line->GetLabelRect()));

    // The start on the foot, against a reference so nearly flat that the
    // two-projection formula of the foot divides infinity by infinity.
    reference->SetEnds(Point(1000, 1000), Point(1001000, 1001));
    const double x = 1000.5;
    line->SetStart(Point(x, (x - 1000) * 1.0 / 1000000.0 + 1000));
    EXPECT_TRUE(std::isfinite(line->GetFoot().x) && std::isfinite(line->GetFoot().y));
    EXPECT_NEAR(line->GetValue(true), 0.0, 1e-6);
    RecordingContext onFoot;
    RenderOnto(*line, onFoot);
    ASSERT_EQ(onFoot.Count(Op::kText), 1);
    EXPECT_EQ(Texts(onFoot)[0].text, "0.0");
    EXPECT_TRUE(std::isfinite(Texts(onFoot)[0].x) && std::isfinite(Texts(onFoot)[0].y));

    MeasurementOrthoLine fresh;
    EXPECT_EQ(fresh.GetAttribute("automeasurement"), "no");
    fresh.Assign(*line);
    EXPECT_DOUBLE_EQ(fresh.GetCalibration().x, 0.5);
    EXPECT_EQ(fresh.GetReference(), reference);
    reference->Delete();  // the line in the tree goes with it; the copy outside only loses it
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(fresh.GetReference(), nullptr);
    EXPECT_FALSE(fresh.IsShown());
}

TEST(MeasurementAngle, ValueSupplementAndComplement) {
    struct Case {
        double degrees;
        bool supplementary, complementary;
        double value;
    };
    const Case cases[] = {
        {90, false, false, 90},  {90, true, false, 90}, {60, true, false, 120},  {60, false, true, 30},
        {120, false, true, 120}, {60, true, true, 120}, {270, false, false, 90}, {0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " supplementary " << c.supplementary << " complementary "
                                        << c.complementary);
        const double radians = c.degrees * 3.141592653589793 / 180;
        MeasurementAngle angle(Point(0, 0), Point(10, 0), Point(10 * std::cos(radians), 10 * std::sin(radians)));
        angle.SetSupplementary(c.supplementary);
        angle.SetComplementary(c.complementary);
        EXPECT_NEAR(angle.GetValue(true), c.value, 1e-9);
        angle.SetCalibration(Calibration(0.1, 0.3));  // no bearing on an angle
        EXPECT_NEAR(angle.GetValue(true), c.value, 1e-9);
        std::unique_ptr<Node> clone(angle.Clone());
        EXPECT_NEAR(static_cast<MeasurementAngle*>(clone.get())->GetValue(true), c.value, 1e-9);
    }
}

TEST(MeasurementAngle, LabelInsideTheAngleAndDescriptionInDegrees) {
    MeasurementAngle angle(Point(0, 0), Point(100, 0), Point(0, 100));
    angle.SetStyle(Pen(1));
    angle.SetLabel("C");
    EXPECT_EQ(angle.GetUnit(), Measurement::kUnitDegrees);
    EXPECT_EQ(angle.GetDescription().utf8_string(), std::string("C = 90.0 ") + kDegree);
    EXPECT_EQ(angle.GetAttribute("automeasurement"), "");
    EXPECT_EQ(MeasurementAngle().GetAttribute("automeasurement"), "no");

    RecordingContext gc;
    RenderOnto(angle, gc);
    const auto texts = Texts(gc);
    ASSERT_EQ(texts.size(), 1u);
    const std::string text = std::string("90.0 ") + kDegree;
    EXPECT_EQ(texts[0].text, text);
    const double width = gc.charWidth * 6;  // six characters, the sign one of them
    const Point at = GetAngleLabelPosition(Point(0, 0), Point(100, 0), Point(0, 100), 1, width, gc.lineHeight);
    EXPECT_NEAR(texts[0].x, at.x, 1e-9);
    EXPECT_NEAR(texts[0].y, at.y, 1e-9);
    // On the bisector, inside the angle.
    EXPECT_NEAR(texts[0].x + width / 2, texts[0].y + gc.lineHeight / 2, 1e-9);
    EXPECT_GT(texts[0].x, 0);

    const Rect label = angle.GetLabelRect();
    EXPECT_TRUE(angle.GetDrawnBoundingBox().Contains(label));
    EXPECT_NEAR(label.x + label.width / 2, label.y + label.height / 2, 1e-9);
}

TEST(MeasurementAngle, DegenerateAnglesMeasureZeroAndDrawNoLabel) {
    struct Case {
        Point vertex, first, second;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {10, 0}},
        {{0, 0}, {10, 0}, {0, 0}},
        {{3, 3}, {3, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        MeasurementAngle angle(c.vertex, c.first, c.second);
        EXPECT_DOUBLE_EQ(angle.GetValue(true), 0.0);
        RecordingContext gc;
        RenderOnto(angle, gc);
        EXPECT_EQ(gc.Count(Op::kText), 0);
    }
    // Arm ends that coincide are an angle of 0 with a label.
    MeasurementAngle closed(Point(0, 0), Point(10, 10), Point(10, 10));
    RecordingContext gc;
    RenderOnto(closed, gc);
    ASSERT_EQ(gc.Count(Op::kText), 1);
    EXPECT_EQ(Texts(gc)[0].text, std::string("0.0 ") + kDegree);
}

namespace {

MeasurementPolyLine* PolyThrough(std::initializer_list<Point> points) {
    auto* poly = new MeasurementPolyLine;
    poly->SetStyle(Pen(1));
    for (const Point& p : points) poly->AppendPoint(p);
    return poly;
}

}  // namespace

TEST(MeasurementPolyLine, SegmentsRoundedHalfUpAndTheWholeUnrounded) {
    std::unique_ptr<MeasurementPolyLine> poly(PolyThrough({Point(0, 0), Point(10, 0), Point(10, 10.04)}));
    EXPECT_TRUE(poly->Has(Node::FlagPolyline));
    EXPECT_EQ(poly->GetAttribute("automeasurement"), "no");
    EXPECT_EQ(poly->GetUnit(), Measurement::kUnitMillimetres);
    poly->SetLabel("P");
    EXPECT_NEAR(poly->GetValue(true), 20.04, 1e-12);
    EXPECT_DOUBLE_EQ(poly->GetValue(true, 0), 10.0);
    EXPECT_DOUBLE_EQ(poly->GetValue(true, 1), 10.0);
    EXPECT_DOUBLE_EQ(poly->GetValue(true, 2), 0.0);  // no point 3
    EXPECT_DOUBLE_EQ(poly->GetValue(true, -2), 0.0);
    EXPECT_EQ(poly->GetDescription().utf8_string(), "P = 20.0");
    RecordingContext gc;
    RenderOnto(*poly, gc);
    const auto texts = Texts(gc);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "10.0");
    EXPECT_EQ(texts[1].text, "10.0");
    const Point first = GetLabelPosition(Point(0, 0), Point(10, 0), 1, gc.lineHeight);
    EXPECT_NEAR(texts[0].x, first.x, 1e-9);
    EXPECT_NEAR(texts[0].y, first.y, 1e-9);

    poly->SetCalibration(Calibration(0.1, 0.1));
    EXPECT_NEAR(poly->GetValue(true), 2.004, 1e-12);
    EXPECT_EQ(poly->GetDescription().utf8_string(), "P = 2.0 mm");
    EXPECT_TRUE(poly->GetDrawnBoundingBox().Contains(poly->GetLabelRect()));

    // Half up, where one decimal by the C library would round the tie down.
    std::unique_ptr<MeasurementPolyLine> tie(PolyThrough({Point(0, 0), Point(2.5, 0)}));
    tie->SetCalibration(Calibration(0.1, 0.1));
    EXPECT_DOUBLE_EQ(tie->GetValue(true, 0), 0.3);
    RecordingContext tieGc;
    RenderOnto(*tie, tieGc);
    ASSERT_EQ(tieGc.Count(Op::kText), 1);
    EXPECT_EQ(Texts(tieGc)[0].text, "0.3");

    std::unique_ptr<Node> clone(poly->Clone());
    auto* copy = dynamic_cast<MeasurementPolyLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetValue(true), 2.004, 1e-12);
    MeasurementPolyLine target;
    target.Assign(*poly);
    EXPECT_EQ(target.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(target.GetCalibration().x, 0.1);
}

TEST(MeasurementPolyLine, FewPointsAndCoincidingPoints) {
    std::unique_ptr<MeasurementPolyLine> empty(PolyThrough({}));
    std::unique_ptr<MeasurementPolyLine> single(PolyThrough({Point(4, 4)}));
    for (MeasurementPolyLine* poly : {empty.get(), single.get()}) {
        EXPECT_EQ(poly->GetLabelRect(), Rect(0, 0, 0, 0));
        EXPECT_DOUBLE_EQ(poly->GetValue(true), 0.0);
        EXPECT_DOUBLE_EQ(poly->GetValue(true, 0), 0.0);
        RecordingContext gc;
        RenderOnto(*poly, gc);
        EXPECT_EQ(gc.Count(Op::kText), 0);
    }
    EXPECT_EQ(single->GetDrawnBoundingBox(), PolyLine(*single).GetDrawnBoundingBox());

    std::unique_ptr<MeasurementPolyLine> stacked(PolyThrough({Point(4, 4), Point(4, 4), Point(7, 8)}));
    RecordingContext gc;
    RenderOnto(*stacked, gc);
    const auto texts = Texts(gc);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "0.0");
    EXPECT_EQ(texts[1].text, "5.0");
    // The rectangle covers the labels of both segments.
    const Rect labels = stacked->GetLabelRect();
    EXPECT_TRUE(labels.Contains(GetSegmentLabelRect(*stacked, Point(4, 4), Point(4, 4), nullptr, "0.0")));
    EXPECT_TRUE(labels.Contains(GetSegmentLabelRect(*stacked, Point(4, 4), Point(7, 8), nullptr, "5.0")));
}

namespace {

// The inked pixels of a rectangle of the picture, by row.
std::vector<std::vector<bool>> InkOf(const wxImage& image, int x, int y, int width, int height) {
    std::vector<std::vector<bool>> ink(height, std::vector<bool>(width, false));
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) ink[j][i] = drawtest::Inked(image, x + i, y + j);
    }
    return ink;
}

// The smallest rectangle of the picture's area that holds all its ink.
Rect InkBox(const wxImage& image, int x, int y, int width, int height) {
    int left = x + width, top = y + height, right = x - 1, bottom = y - 1;
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) {
            if (!drawtest::Inked(image, i, j)) continue;
            left = std::min(left, i);
            right = std::max(right, i);
            top = std::min(top, j);
            bottom = std::max(bottom, j);
        }
    }
    if (right < left) return Rect();
    return Rect(left, top, right - left + 1, bottom - top + 1);
}

// How many pixels differ between two ink patterns laid on each other at
// their top-left corners, trying shifts of one pixel either way.
int Mismatch(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b) {
    int best = 1 << 30;
    const int height = static_cast<int>(std::max(a.size(), b.size()));
    const int width = static_cast<int>(std::max(a.empty() ? 0 : a[0].size(), b.empty() ? 0 : b[0].size()));
    auto at = [](const std::vector<std::vector<bool>>& p, int i, int j) {
        return j >= 0 && j < static_cast<int>(p.size()) && i >= 0 && i < static_cast<int>(p[j].size()) && p[j][i];
    };
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            int count = 0;
            for (int j = -1; j <= height; ++j) {
                for (int i = -1; i <= width; ++i) count += at(a, i, j) != at(b, i + dx, j + dy) ? 1 : 0;
            }
            best = std::min(best, count);
        }
    }
    return best;
}

}  // namespace

TEST(MeasurementPixels, LabelsReadUprightAndUnscaledOnAMirroredTurnedCanvas) {
    // A vertical image line of 125 pixels at 0.1 mm: "12.5". The canvas
    // mirrors, turns a quarter and doubles the image.
    Node content;
    auto* line = new MeasurementLine("", Point(30, 10), Point(30, 135));
    line->SetStyle(shapetest::Pen(2));
    line->SetCalibration(Calibration(0.1, 0.1));
    ASSERT_TRUE(content.AddChild(line));
    Canvas canvas;
    canvas.SetSize(Point(150, 150));
    canvas.SetRotation(1);
    canvas.SetMirrored(true);
    canvas.SetScale(Point(2, 2));
    ASSERT_TRUE(canvas.SetContent(&content));
    const wxString text = "12.5";
    const Point from = line->ToGlobal(line->GetStart());
    const Point to = line->ToGlobal(line->GetEnd());
    ASSERT_NEAR(from.y, to.y, 1e-9);  // horizontal on the picture
    drawtest::PixelCanvas picture(300, 300);
    picture.Context().SetHideHandles(true);
    canvas.Render(picture.Context());
    canvas.RemoveChildren();
    const wxImage& image = picture.Image();

    // Where the label belongs: above the horizontal segment, by the size the
    // label has in the node's font.
    const LabelExtent extent = MeasureLabel(line->GetStyle().font, text);
    const Point at = GetLabelPosition(from, to, 2, extent.height);
    const int x0 = static_cast<int>(std::floor(at.x)) - 3;
    const int y0 = static_cast<int>(std::floor(at.y)) - 3;
    const int w = static_cast<int>(std::ceil(extent.width)) + 6;
    const int h = static_cast<int>(std::ceil(extent.height)) + 1;  // stops short of the line
    const Rect found = InkBox(image, x0, y0, w, h);
    ASSERT_GT(found.width, 0) << "no label ink near (" << at.x << ", " << at.y << ")";

    // The same text drawn plainly, as the reference picture.
    drawtest::PixelCanvas plain(200, 100);
    Style style = line->GetStyle();
    plain.Context().SetStyle(style);
    plain.Context().DrawText(text, 20, 20, true);
    const wxImage& reference = plain.Image();
    const Rect expected = InkBox(reference, 0, 0, 200, 100);
    ASSERT_GT(expected.width, 0);

    // Unscaled: the same size of ink, within a pixel.
    EXPECT_NEAR(found.width, expected.width, 1.0);
    EXPECT_NEAR(found.height, expected.height, 1.0);
    // Upright and not mirrored: the pattern matches the plain text far better
    // than its mirror image does.
    const auto ink = InkOf(image, int(found.x), int(found.y), int(found.width), int(found.height));
    const auto upright = InkOf(reference, int(expected.x), int(expected.y), int(expected.width), int(expected.height));
    auto mirrored = upright;
    for (auto& row : mirrored) std::reverse(row.begin(), row.end());
    int inkCount = 0;
    for (const auto& row : upright) inkCount += static_cast<int>(std::count(row.begin(), row.end(), true));
    const int straight = Mismatch(ink, upright);
    const int flipped = Mismatch(ink, mirrored);
    EXPECT_LT(straight, inkCount / 4) << "straight " << straight << ", ink " << inkCount;
    EXPECT_LT(2 * straight, flipped) << "straight " << straight << ", mirrored " << flipped;
}

namespace {

// How the canvas shows the image: zoom, quarter turns and mirroring.
struct View {
    double zoom = 1.0;
    int rotation = 0;
    bool mirrored = false;
};

// A measured angle of 45 degrees ("45.0 °") drawn as the view draws it,
// through a canvas showing it as `view`, into a picture that holds the
// canvas. Without `labelled` the angle's label is left out. `over` then draws
// on the picture, given the angle (still on the canvas) and the picture's
// drawing context.
wxImage AngleIn(const View& view, bool labelled = true,
                const std::function<void(const MeasurementAngle&, DrawingContext&)>& over = {}) {
    Node content;
    auto* angle = new MeasurementAngle(Point(20, 150), Point(180, 150), Point(140, 30));
    angle->SetStyle(shapetest::Pen(2));
    if (!labelled) angle->SetAttribute("automeasurement", "yes");
    EXPECT_TRUE(content.AddChild(angle));
    Canvas canvas;
    canvas.SetSize(Point(200, 200));
    canvas.SetRotation(view.rotation);
    canvas.SetMirrored(view.mirrored);
    canvas.SetScale(Point(view.zoom, view.zoom));
    EXPECT_TRUE(canvas.SetContent(&content));
    const int side = static_cast<int>(std::ceil(200 * view.zoom));
    drawtest::PixelCanvas picture(side, side);
    picture.Context().SetHideHandles(true);
    canvas.Render(picture.Context());
    if (over) over(*angle, picture.Context());
    canvas.RemoveChildren();
    return picture.Image();
}

wxImage AngleAtZoom(double zoom) { return AngleIn(View{zoom, 0, false}); }

// How many pixels are inked in one picture and not in the other.
int InkDifference(const wxImage& a, const wxImage& b) {
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (drawtest::Inked(a, x, y) != drawtest::Inked(b, x, y)) ++differing;
        }
    }
    return differing;
}

// The label's text measured plainly (nothing remembered) at the zoom.
double LabelWidthAtZoom(double zoom) {
    drawtest::PixelCanvas picture(10, 10);
    picture.Context().SetStyle(shapetest::Pen(2));
    picture.Context().SetTransform(AffineTransform(zoom, 0, 0, zoom, 0, 0));
    double width = 0.0;
    picture.Context().GetTextExtent(wxString::FromUTF8("45.0 \xC2\xB0"), &width, nullptr);
    return width;
}

}  // namespace

// The backend fits a text to the device's pixels at the scale it is measured
// under: a zoom at which the label would measure a pixel or more wider or
// narrower is found first (skipped where there is none). A label drawn at
// one zoom lies where it lies when that zoom is the first one drawn,
// whichever zooms came before: no size measured or remembered at another
// zoom is used for it.
TEST(MeasurementPixels, ALabelLiesWhereItLiesWhateverZoomCameFirst) {
    constexpr double kZoom = 1.0;
    const double width = LabelWidthAtZoom(kZoom);
    ASSERT_GT(width, 0.0);
    double earlier = 0.0;
    for (const double zoom : {0.2, 0.3, 0.5, 0.37, 1.3, 2.0, 3.7}) {
        if (std::fabs(LabelWidthAtZoom(zoom) - width) >= 1.0) {
            earlier = zoom;
            break;
        }
    }
    if (earlier == 0.0) GTEST_SKIP() << "the label measures alike at every zoom tried on this backend";
    SCOPED_TRACE(testing::Message() << "zoom " << earlier << " first");

    ForgetLabelExtents();
    static_cast<void>(AngleAtZoom(earlier));
    const wxImage after = AngleAtZoom(kZoom);
    ForgetLabelExtents();
    const wxImage fresh = AngleAtZoom(kZoom);
    ASSERT_EQ(after.GetSize(), fresh.GetSize());
    EXPECT_EQ(InkDifference(after, fresh), 0) << "pixels inked in one picture and not in the other";
}

// A label keeps its size at every zoom and turn of the canvas, and is placed
// by that size: measured at the drawing's zoom instead, it lies a pixel or
// more from where its rectangle (hit tests, the area to repaint) says. The
// label is drawn again, plainly, at its rectangle's corner over the angle
// drawn without it: the two pictures are the same.
TEST(MeasurementPixels, ALabelIsDrawnAtItsRectangleAtEveryZoomAndTurn) {
    const wxString text = FormatOneDecimalText(45.0, kDegreeSuffix);
    const View views[] = {{1.0, 0, false}, {2.0, 0, false}, {0.5, 0, false}, {0.37, 0, false},
                          {1.3, 0, false}, {3.7, 0, false}, {2.0, 1, true},  {0.5, 3, false}};
    for (const View& view : views) {
        SCOPED_TRACE(testing::Message() << "zoom " << view.zoom << ", quarter turns " << view.rotation
                                        << (view.mirrored ? ", mirrored" : ""));
        // Nothing remembered: the label is measured for the drawing and its
        // rectangle on the measuring context, each on its own.
        ForgetLabelExtents();
        const wxImage drawn = AngleIn(view);
        ForgetLabelExtents();
        Rect rect;
        const wxImage expected = AngleIn(view, false, [&](const MeasurementAngle& angle, DrawingContext& context) {
            ASSERT_EQ(FormatOneDecimalText(angle.GetValue(true), kDegreeSuffix), text);
            rect = angle.GetLabelRect(&angle.GetGlobalTransform());
            context.SetStyle(angle.GetStyle());
            context.DrawText(text, rect.x, rect.y, true);
        });
        ASSERT_GT(drawtest::InkCount(drawn, int(rect.x), int(rect.y), int(rect.width), int(rect.height)), 0)
            << "no label ink in its rectangle at (" << rect.x << ", " << rect.y << ")";
        ASSERT_EQ(drawn.GetSize(), expected.GetSize());
        EXPECT_EQ(InkDifference(drawn, expected), 0) << "label rectangle at (" << rect.x << ", " << rect.y << ")";
    }
}
