// The implant: the outline and thread numbers of the worked examples, the
// rescaling that keeps millimetres under a new calibration, the bounds on
// thread lines for dimensions read from a document, and its drawing.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes_support.h"
#include "annotation/visitor.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::CodeListener;
using shapetest::kContentPair;
using shapetest::PenStyle;

TEST(Implant, DefaultOutlineAndThreads) {
    Implant implant;
    EXPECT_EQ(implant.GetTypeWord(), "implant");
    EXPECT_DOUBLE_EQ(implant.GetLength(), 219.80705824887042);
    EXPECT_DOUBLE_EQ(implant.GetHeadLength(), 73.26901941629013);
    EXPECT_DOUBLE_EQ(implant.GetHeadDiameter(), 122.11503236048357);
    EXPECT_DOUBLE_EQ(implant.GetDiameter(), 73.26901941629013);
    EXPECT_DOUBLE_EQ(implant.GetApicalDiameter(), 73.26901941629013);
    EXPECT_FALSE(implant.HasModifiedApicalDiameter());

    const Point outline[] = {{-61.06, -109.90}, {61.06, -109.90}, {36.63, -36.63},
                             {36.63, 109.90},   {-36.63, 109.90}, {-36.63, -36.63}};
    ASSERT_EQ(implant.GetHandleCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(implant.GetHandle(i).x, outline[i].x, 0.01) << i;
        EXPECT_NEAR(implant.GetHandle(i).y, outline[i].y, 0.01) << i;
    }

    // Every 0.8 mm (9.769 pixels) from the end of the head; the last line is the
    // first at or beyond 1.2 mm (14.654 pixels) short of the apex.
    const auto& threads = implant.GetThreadLines();
    ASSERT_EQ(threads.size(), 15u);
    const double pitch = 0.8 / 0.08189;
    for (std::size_t k = 0; k < threads.size(); ++k) {
        EXPECT_NEAR(threads[k].first.y, -36.634509708145065 + k * pitch, 1e-9) << k;
        EXPECT_EQ(threads[k].first.y, threads[k].second.y);
        // Vertical body sides: every line has the width of the body.
        EXPECT_NEAR(threads[k].first.x, -36.63, 0.01) << k;
        EXPECT_EQ(threads[k].second.x, -threads[k].first.x);
    }
    EXPECT_LT(threads[13].first.y, 109.90 - 14.654);
    EXPECT_GE(threads[14].first.y, 109.90 - 14.654);

    EXPECT_EQ(implant.GetValue(true), 0.0);
    EXPECT_EQ(implant.GetUnit(), Measurement::kUnitNone);
    EXPECT_EQ(implant.GetLabelRect(), Rect());
    EXPECT_EQ(implant.GetShape(), &implant);
}

TEST(Implant, TaperedBodyNarrowsItsThreads) {
    // Millimetres: head length 4, length 12, head diameter 5, diameter 4, apical 2.
    Implant implant(4, 12, 5, 4, 2);
    const double p = 1.0 / 0.08189;
    EXPECT_NEAR(implant.GetLength(), 12 * p, 1e-9);
    EXPECT_NEAR(implant.GetHeadLength(), 4 * p, 1e-9);
    const auto& threads = implant.GetThreadLines();
    ASSERT_GE(threads.size(), 2u);
    EXPECT_NEAR(threads[0].first.x, -2 * p, 1e-9);  // the body's width at the end of the head
    for (std::size_t k = 1; k < threads.size(); ++k) {
        EXPECT_GT(threads[k].first.x, threads[k - 1].first.x);  // narrower towards the apex
        // On the left side line from (-D/2, HL - L/2) to (-A/2, L/2).
        const double share = (threads[k].first.y - (4 - 6) * p) / (8 * p);
        EXPECT_NEAR(threads[k].first.x, -2 * p + share * p, 1e-9) << k;
    }
}

// Long implants get all their threads: one line every 0.8 mm from the end of
// the head until the first at or past 1.2 mm short of the apex, however long
// the body (zygomatic implants reach 50 to 60 mm).
TEST(Implant, LongImplantsAreThreadedToTheApex) {
    struct Case {
        double lengthMm, headLengthMm;
        Calibration calibration;
    };
    const Case cases[] = {
        {50, 2, {}}, {50, 6, {}}, {60, 2, {}}, {52.5, 4, {0.1, 0.1}}, {18, 6, {}},  // the default implant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lengthMm << " mm, head " << c.headLengthMm << " mm");
        Implant implant;
        implant.SetCalibration(c.calibration);
        const double p = 1.0 / implant.GetPixelSize();
        implant.SetLength(c.lengthMm * p);
        implant.SetHeadLength(c.headLengthMm * p);
        // The loop as the drawing is defined: y from the end of the head by the
        // pitch, the last line the first one not above the apex less the margin.
        const double apex = c.lengthMm * p / 2;
        const double end = apex - 1.2 * p;
        std::vector<double> expected;
        for (double y = c.headLengthMm * p - apex;; y += 0.8 * p) {
            expected.push_back(y);
            if (!(y < end)) break;
        }
        const auto& threads = implant.GetThreadLines();
        ASSERT_EQ(threads.size(), expected.size());
        for (std::size_t k = 0; k < threads.size(); ++k) EXPECT_NEAR(threads[k].first.y, expected[k], 1e-6) << k;
        EXPECT_GE(threads.back().first.y, end);
        EXPECT_LT(threads[threads.size() - 2].first.y, end);
        EXPECT_LT(threads.back().first.y, apex);
    }
    // The worked case: 50 mm with a 2 mm head at the default pixel size, apex at
    // 305.3 px: 60 lines, the last at 295.5 px, the first past 290.6 px.
    Implant implant;
    implant.SetLength(50 / Implant::kDefaultPixelSize);
    implant.SetHeadLength(2 / Implant::kDefaultPixelSize);
    ASSERT_EQ(implant.GetThreadLines().size(), 60u);
    EXPECT_NEAR(implant.GetThreadLines().back().first.y, 295.52, 0.01);
}

TEST(Implant, CalibrationKeepsTheMillimetres) {
    struct Case {
        Calibration calibration;
        double length;
        std::size_t threads;
        double pitch;
    };
    const Case cases[] = {
        {{0.1, 0.1}, 180.0, 15, 8.0},
        {{0.1, 0.0}, 219.80705824887042, 15, 0.8 / 0.08189},  // not in force: nothing rescaled
        {{0.2, 0.5}, 90.0, 15, 4.0},                          // x alone gives the pixel size
    };
    for (const Case& c : cases) {
        Implant implant;
        CodeListener heard(implant);
        implant.SetCalibration(c.calibration);
        EXPECT_NEAR(implant.GetLength(), c.length, 1e-9) << c.calibration.x << "," << c.calibration.y;
        EXPECT_EQ(heard.codes, kContentPair);
        ASSERT_EQ(implant.GetThreadLines().size(), c.threads);
        EXPECT_NEAR(implant.GetThreadLines()[1].first.y - implant.GetThreadLines()[0].first.y, c.pitch, 1e-9);
        EXPECT_NEAR(implant.GetHandle(3).y, c.length / 2, 1e-9);
        // The same calibration again: nothing.
        heard.codes.clear();
        implant.SetCalibration(c.calibration);
        EXPECT_TRUE(heard.codes.empty());
    }
    // Back to "not calibrated" restores the default pixels.
    Implant implant;
    implant.SetCalibration(Calibration(0.1, 0.1));
    implant.SetCalibration(Calibration(-1.0, -1.0));
    EXPECT_NEAR(implant.GetLength(), 219.80705824887042, 1e-9);

    // The calibration setter reaches implants inside a tree.
    Node root;
    auto* child = new Implant;
    ASSERT_TRUE(root.AddChild(child));
    CalibrationSetter setter(Calibration(0.1, 0.1));
    root.Accept(setter);
    EXPECT_NEAR(child->GetLength(), 180.0, 1e-9);
}

TEST(Implant, DimensionSettersNotifyOnlyForANewValue) {
    Implant implant;
    CodeListener heard(implant);
    implant.SetLength(implant.GetLength());
    implant.SetHeadDiameter(implant.GetHeadDiameter() * (1 + 1e-16));
    EXPECT_TRUE(heard.codes.empty());
    implant.SetHeadDiameter(100);
    EXPECT_EQ(heard.codes, kContentPair);
    EXPECT_EQ(implant.GetHandle(1), Point(50, -implant.GetLength() / 2));
    implant.SetApicalDiameter(40);
    implant.SetDiameter(60);
    EXPECT_EQ(implant.GetHandle(4), Point(-20, implant.GetLength() / 2));
    EXPECT_EQ(implant.GetThreadLines()[0].first.x, -30);
}

TEST(Implant, ThreadsStayBoundedForAnyDimensions) {
    // Dimensions and calibrations read from a document can be anything; the
    // thread list must stay small and the computation must end.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double length, headLength;
        Calibration calibration;
        std::size_t maxThreads;
    };
    const Case cases[] = {
        {"infinite length", inf, 73, {}, 0},
        {"not-a-number length", nan, 73, {}, 0},
        {"infinite head", 220, -inf, {}, 0},
        {"huge length", 1e300, 73, {}, Implant::kMaxThreadLines},
        {"long head past the apex", 220, 1e6, {}, 1},                        // starts below the apex: one line
        {"tiny pixels", 220, 73, {1e-300, 1e-300}, 0},                       // the margin exceeds the length
        {"huge pixels", 220, 73, {1e300, 1e300}, Implant::kMaxThreadLines},  // a pitch too small to advance
        {"zero length", 0, 0, {}, 0},
        {"negative length", -220, 73, {}, 0},
    };
    for (const Case& c : cases) {
        Implant implant;
        implant.SetCalibration(c.calibration);
        implant.SetHeadLength(c.headLength);
        implant.SetLength(c.length);
        EXPECT_LE(implant.GetThreadLines().size(), c.maxThreads) << c.name;
        // Drawing skips what is not finite and keeps the backend drawing.
        RecordingContext gc;
        DrawingContext dc(&gc);
        implant.Draw(dc);
        EXPECT_FALSE(gc.sawUnusableMatrix) << c.name;
    }
}

TEST(Implant, DrawsItsOutlineClosedAndThreadsWithAThinnerPen) {
    for (int penWidth : {2, 8}) {
        Implant implant;
        implant.SetStyle(PenStyle(penWidth, true));
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetHideHandles(true);
        implant.Render(dc);
        const auto figures = gc.Figures();
        ASSERT_EQ(figures.size(), 1u + implant.GetThreadLines().size());
        EXPECT_EQ(figures[0].kind, Op::kStroke);  // never filled
        EXPECT_DOUBLE_EQ(figures[0].pen.width, penWidth);
        const auto outline = figures[0].Points();
        ASSERT_GE(outline.size(), 6u);
        // Cairo keeps path points in fixed point: 1/256 of a unit.
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(outline[i].IsNear(implant.GetHandle(i), 0.01)) << i;
        EXPECT_DOUBLE_EQ(figures[1].pen.width, std::min(penWidth, 3));
        EXPECT_TRUE(figures[1].Points()[0].IsNear(implant.GetThreadLines()[0].first, 0.01));
    }
}

TEST(Implant, HitBoxCopyAndAssign) {
    Implant implant;
    implant.SetStyle(PenStyle(0, false));  // tolerance 3
    EXPECT_TRUE(implant.HitTest(Point(0, 0)));
    EXPECT_TRUE(implant.HitTest(Point(61.06 + 2.9, -109.9 - 2.9)));
    EXPECT_FALSE(implant.HitTest(Point(61.06 + 3.1, 0)));
    EXPECT_EQ(implant.GetPointCount(), 1);
    EXPECT_EQ(implant.GetPoint(0), Point(0, 0));

    implant.SetCalibration(Calibration(0.1, 0.1));
    implant.SetModifiedApicalDiameter(true);
    std::unique_ptr<Node> clone(implant.Clone());
    auto& copy = dynamic_cast<Implant&>(*clone);
    EXPECT_EQ(copy.GetLength(), implant.GetLength());
    EXPECT_EQ(copy.GetCalibration().x, 0.1);
    EXPECT_TRUE(copy.HasModifiedApicalDiameter());
    EXPECT_EQ(copy.GetThreadLines().size(), implant.GetThreadLines().size());

    Implant target;
    target.Assign(implant);
    EXPECT_EQ(target.GetLength(), implant.GetLength());
    EXPECT_EQ(target.GetCalibration().x, 0.1);
    EXPECT_NEAR(target.GetThreadLines()[1].first.y - target.GetThreadLines()[0].first.y, 8.0, 1e-9);
}
