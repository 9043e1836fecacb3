// The measurement base: calibration and its notification, distances with and
// without a calibration in force, the label rule, the placement of segment
// and angle labels, signed and unsigned angles, the value texts and the
// remembered label sizes.

#include <clocale>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/measurements/label_text.h"
#include "annotation/measurements/measurement.h"
#include "annotation/shape_doubles.h"

using namespace annotation;

namespace {

constexpr double kPi = 3.141592653589793;

// A measured segment between its two points.
class Ruler : public PointsDouble<Ruler>, public Measurement_CRTP<Ruler> {
public:
    Ruler(const Point& p, const Point& q) : PointsDouble<Ruler>({p, q}) {}
    double GetValue(bool calibrated, int = kWholeValue) const override {
        return Distance(GetPoint(0), GetPoint(1), calibrated);
    }
    Rect GetLabelRect(const AffineTransform*) const override { return Rect(); }
};

TEST(Measurement, DistanceScalesOnlyWithACalibrationInForce) {
    struct Case {
        Calibration calibration;
        double calibrated;
    };
    const double pixels = std::sqrt(200.0);
    const Case cases[] = {
        {Calibration(0.1, 0.2), std::sqrt(5.0)},  // sqrt(1^2 + 2^2) mm
        {Calibration(0.1, 0.1), std::sqrt(2.0)}, {Calibration(0.1, 0.0), pixels},  {Calibration(0.0, -1.0), pixels},
        {Calibration(-1.0, -1.0), pixels},       {Calibration(-0.1, 0.2), pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "calibration (" << c.calibration.x << ", " << c.calibration.y << ")");
        Ruler ruler(Point(0, 0), Point(10, 10));
        ruler.SetCalibration(c.calibration);
        EXPECT_NEAR(ruler.GetValue(true), c.calibrated, 1e-9);
        EXPECT_NEAR(ruler.GetValue(false), pixels, 1e-9);  // pixels whenever not asked for
    }
    Ruler fresh(Point(0, 0), Point(3, 4));
    EXPECT_DOUBLE_EQ(fresh.GetCalibration().x, 0.0);
    EXPECT_DOUBLE_EQ(fresh.GetCalibration().y, -1.0);
    EXPECT_DOUBLE_EQ(fresh.GetValue(true), 5.0);
    EXPECT_EQ(fresh.FormatValue(true), "5.0");
    EXPECT_EQ(fresh.GetUnit(), Measurement::kUnitNone);
    EXPECT_TRUE(fresh.HasValue());
    EXPECT_EQ(fresh.GetShape(), &fresh);
    EXPECT_TRUE(fresh.GetScaleTransform(true).IsIdentity());
}

TEST(Measurement, ANewCalibrationNotifiesOnceAndAssignmentNotAtAll) {
    Ruler ruler(Point(0, 0), Point(10, 0));
    coretest::RecordingListener listener;
    ruler.AddListener(0xFFFFF, &listener);
    ruler.SetCalibration(Calibration(0.1, 0.2));
    ruler.SetCalibration(Calibration(0.1, 0.2));
    EXPECT_EQ(listener.Codes(), std::vector<int>{Node::ContentChanged});
    ruler.SetCalibration(Calibration(0.1, 0.3));  // y alone differs
    EXPECT_EQ(listener.Codes().size(), 2u);

    listener.Clear();
    Ruler other(Point(0, 0), Point(1, 1));
    other.SetCalibration(Calibration(0.5, 0.5));
    ruler.AssignCalibration(other);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_DOUBLE_EQ(ruler.GetCalibration().x, 0.5);
    ruler.AssignCalibration(ruler);
    EXPECT_DOUBLE_EQ(ruler.GetCalibration().y, 0.5);

    // Copies carry the calibration.
    const Ruler copy(ruler);
    EXPECT_DOUBLE_EQ(copy.GetCalibration().x, 0.5);
    EXPECT_EQ(copy.GetShape(), &copy);
}

TEST(Measurement, LabelIsShownUnlessAutomeasurementIsExactlyYes) {
    struct Case {
        const char* value;  // null: no attribute
        bool shown;
    };
    const Case cases[] = {{nullptr, true}, {"yes", false}, {"YES", true}, {"no", true}, {"", true}, {"yes ", true}};
    for (const Case& c : cases) {
        Ruler ruler(Point(0, 0), Point(1, 0));
        if (c.value) ruler.SetAttribute("automeasurement", c.value);
        EXPECT_EQ(ruler.IsLabelShown(), c.shown) << (c.value ? c.value : "(none)");
    }
}

TEST(Measurement, SegmentLabelPosition) {
    struct Case {
        Point p, q;
        double penWidth, height;
        Point expected;
    };
    const Case cases[] = {
        {{0, 100}, {200, 100}, 2, 12, {100, 87}},                 // horizontal: above, lifted
        {{200, 100}, {0, 100}, 2, 12, {100, 87}},                 // either direction
        {{0, 100}, {100, 0}, 2, 12, {50.70710678, 50.70710678}},  // rising: hangs below the midpoint
        {{0, 0}, {100, 100}, 2, 12, {50.70710678, 37.29289322}},  // falling: lifted
        {{50, 0}, {50, 100}, 2, 12, {51, 38}},                    // vertical: right of it, lifted
        {{5, 5}, {5, 5}, 3, 12, {6.5, 5}},                        // a point: half a pen to the right
        {{0, 100}, {200, 100}, -4, 12, {100, 86}},                // the pen width's size counts
        {{0, 0}, {5e-324, 0}, 2, 12, {1, 0}},  // ends too close for a midpoint of their own: as a point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")-(" << c.q.x << ", " << c.q.y << ")");
        const Point at = GetLabelPosition(c.p, c.q, c.penWidth, c.height);
        EXPECT_NEAR(at.x, c.expected.x, 1e-6);
        EXPECT_NEAR(at.y, c.expected.y, 1e-6);
    }
}

TEST(Measurement, AngleDegreesSignedAndUnsigned) {
    struct Case {
        Point vertex, a, b;
        double unsignedDegrees, signedDegrees;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {0, 10}, 90, 90},  // b below on the screen: counter-clockwise from b to a
        {{0, 0}, {0, 10}, {10, 0}, 90, -90},
        {{0, 0}, {10, 0}, {-10, 0}, 180, 180},
        {{0, 0}, {-10, 10}, {10, -10}, 180, 180},  // raw difference -pi: normalised to +180
        {{0, 0}, {-1, -1}, {-1, 1}, 90, -90},      // raw difference 3pi/2: the same turn as -90
        {{0, 0}, {-1, 1}, {-1, -1}, 90, 90},       // raw difference -3pi/2
        {{0, 0}, {10, 0}, {10, 0}, 0, 0},          // coinciding rays
        {{0, 0}, {0, 0}, {10, 0}, 0, 0},           // a on the vertex
        {{3, 3}, {13, 3}, {3 + 10 * std::cos(kPi / 3), 3 + 10 * std::sin(kPi / 3)}, 60, 60},
    };
    const AffineTransform ignored(2, 0, 0, 3, 7, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a (" << c.a.x << ", " << c.a.y << ") b (" << c.b.x << ", " << c.b.y << ")");
        EXPECT_NEAR(GetAngleDegrees(ignored, c.vertex, c.a, c.b, false), c.unsignedDegrees, 1e-9);
        EXPECT_NEAR(GetAngleDegrees(ignored, c.vertex, c.a, c.b, true), c.signedDegrees, 1e-9);
    }
}

TEST(Measurement, AngleLabelSitsOnTheBisectorOrBesideTheFirstRay) {
    const double width = 30, height = 12, pen = 1;
    const double r = std::sqrt(15.0 * 15.0 + 6.0 * 6.0) + 0.5;
    auto centreOf = [&](const Point& vertex, const Point& a, const Point& b) {
        const Point at = GetAngleLabelPosition(vertex, a, b, pen, width, height);
        return Point(at.x + width / 2, at.y + height / 2);
    };
    auto rayAt = [](double degrees) {
        return Point(100 * std::cos(degrees * kPi / 180), 100 * std::sin(degrees * kPi / 180));
    };
    auto distanceToRay = [](const Point& p, const Point& towards) {
        return std::fabs(p.x * towards.y - p.y * towards.x) / std::hypot(towards.x, towards.y);
    };
    struct Case {
        double first, second;  // ray directions in degrees (screen, y down)
        double bisector;       // expected direction of the centre
    };
    const Case cases[] = {
        {0, 40, 20}, {40, 0, 20}, {0, 90, 45}, {350, 30, 10}, {0, 270, 315}, {100, 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.second);
        const Point a = rayAt(c.first), b = rayAt(c.second);
        const Point centre = centreOf(Point(0, 0), a, b);
        // Both rays are r away from the centre, which lies on the bisector.
        EXPECT_NEAR(distanceToRay(centre, a), r, 1e-9);
        EXPECT_NEAR(distanceToRay(centre, b), r, 1e-9);
        const double direction = std::atan2(centre.y, centre.x) * 180 / kPi;
        EXPECT_NEAR(std::remainder(direction - c.bisector, 360.0), 0.0, 1e-9);
    }
    // Below 30 degrees there is no room on the bisector: beside the first ray.
    const Point narrow = centreOf(Point(0, 0), Point(100, 0), rayAt(20));
    EXPECT_NEAR(narrow.x, 0, 1e-9);
    EXPECT_NEAR(narrow.y, r, 1e-9);
    const Point vertical = centreOf(Point(5, 5), Point(5, 100), Point(6, 100));
    EXPECT_NEAR(vertical.x, 5 + r, 1e-9);
    EXPECT_NEAR(vertical.y, 5, 1e-9);
}

TEST(LabelText, OneDecimalWithAPointWhateverTheLocale) {
    struct Case {
        double value;
        const char* plain;
        const char* degrees;
    };
    const Case cases[] = {
        {5.0, "5.0", "5.0 \xC2\xB0"},     {2.2360679, "2.2", "2.2 \xC2\xB0"},  {0.05, "0.1", "0.1 \xC2\xB0"},
        {0.25, "0.2", "0.2 \xC2\xB0"},    {0.35, "0.3", "0.3 \xC2\xB0"},       {1e6, "1000000.0", "1000000.0 \xC2\xB0"},
        {-0.04, "-0.0", "-0.0 \xC2\xB0"}, {179.96, "180.0", "180.0 \xC2\xB0"},
    };
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const Case& c : cases) {
        char printed[64];
        std::setlocale(LC_NUMERIC, "C");
        std::snprintf(printed, sizeof printed, "%.1f", c.value);
        if (german) std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        EXPECT_EQ(FormatOneDecimal(c.value), printed) << "the C library's rounding";
        EXPECT_EQ(FormatOneDecimal(c.value), c.plain);
        EXPECT_EQ(FormatOneDecimal(c.value, kDegreeSuffix), c.degrees);
        EXPECT_EQ(FormatOneDecimal(c.value, kMillimetreSuffix), std::string(c.plain) + " mm");
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(FormatOneDecimalText(90.0, kDegreeSuffix), wxString::FromUTF8("90.0 \xC2\xB0"));
    EXPECT_EQ(FormatOneDecimalText(90.0, kDegreeSuffix).length(), 6u);  // one character for the sign
}

TEST(LabelText, SizesAreMeasuredAsDrawnOncePerContextKindScaleFontAndText) {
    ForgetLabelExtents();
    drawtest::RecordingContext recorder;
    DrawingContext context(&recorder);
    Style style;
    context.SetStyle(style);
    const std::size_t before = CountLabelMeasurements();
    const LabelExtent first = MeasureLabel(context, "12.5");
    const LabelExtent again = MeasureLabel(context, "12.5");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 1);
    EXPECT_DOUBLE_EQ(first.width, 28.0);  // the recorder's 7 per character
    EXPECT_DOUBLE_EQ(again.width, 28.0);
    EXPECT_DOUBLE_EQ(again.height, 13.0);
    MeasureLabel(context, "12.6");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 2);

    // Another font is measured afresh; so is another kind of context (the
    // measuring context answers its own sizes, not the recorder's).
    Style bigger;
    bigger.font = style.font.Scaled(2.0f);
    context.SetStyle(bigger);
    MeasureLabel(context, "12.5");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 3);
    const LabelExtent measured = MeasureLabel(style.font, "12.5");
    EXPECT_GT(measured.height, 0.0);
    const LabelExtent remembered = MeasureLabel(style.font, "12.5");
    EXPECT_DOUBLE_EQ(remembered.width, measured.width);
    EXPECT_EQ(CountLabelMeasurements() - before, 4u);

    // Labels are drawn under the graphics context's own matrix alone, so
    // they are measured under it: the drawing's zoom and turn (the current
    // transform) neither reach the measurement nor make another one.
    context.SetStyle(style);
    context.SetTransform(AffineTransform(0, 2, -2, 0, 35, -8));
    MeasureLabel(context, "12.5");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 3);
    ForgetLabelExtents();
    MeasureLabel(context, "12.5");
    ASSERT_EQ(recorder.Count(drawtest::Op::kExtent), 4);
    EXPECT_EQ(recorder.OfKind(drawtest::Op::kExtent).back().transform, AffineTransform());
    context.SetTransform(AffineTransform());
    MeasureLabel(context, "12.5");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 4);
    // Another scale or turn of the graphics context's own matrix changes how
    // the backend fits the glyphs to the pixels: measured again; a mere shift
    // does not.
    const AffineTransform scaled(2, 0, 0, 2, 0, 0);
    recorder.SetTransform(context.ToGraphicsMatrix(scaled));
    MeasureLabel(context, "12.5");
    ASSERT_EQ(recorder.Count(drawtest::Op::kExtent), 5);
    EXPECT_EQ(recorder.OfKind(drawtest::Op::kExtent).back().transform, scaled);
    recorder.SetTransform(context.ToGraphicsMatrix(AffineTransform(2, 0, 0, 2, 35, -8)));
    MeasureLabel(context, "12.5");
    EXPECT_EQ(recorder.Count(drawtest::Op::kExtent), 5);
    const AffineTransform turned(0, 2, -2, 0, 0, 0);
    recorder.SetTransform(context.ToGraphicsMatrix(turned));
    MeasureLabel(context, "12.5");
    ASSERT_EQ(recorder.Count(drawtest::Op::kExtent), 6);
    EXPECT_EQ(recorder.OfKind(drawtest::Op::kExtent).back().transform, turned);
    recorder.SetTransform(context.ToGraphicsMatrix(AffineTransform()));
    drawtest::RecordingContext scaledRecorder(AffineTransform(3, 0, 0, 3, 0, 0));
    DrawingContext scaledBase(&scaledRecorder);
    scaledBase.SetStyle(style);
    MeasureLabel(scaledBase, "12.5");
    MeasureLabel(scaledBase, "12.5");
    EXPECT_EQ(scaledRecorder.Count(drawtest::Op::kExtent), 1);
    EXPECT_EQ(CountLabelMeasurements() - before, 8u);

    // A context without a valid font measures nothing and remembers nothing.
    Style fontless;
    fontless.font = wxNullFont;
    context.SetStyle(fontless);
    EXPECT_DOUBLE_EQ(MeasureLabel(context, "1.0").width, 0.0);
    EXPECT_EQ(CountLabelMeasurements() - before, 8u);
}

}  // namespace
