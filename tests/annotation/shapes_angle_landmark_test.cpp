// Angles and landmarks: what they draw for ordinary and degenerate points,
// their hit zones, drags, boxes and notifications.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes_test_support.h"

using namespace annotation;
using shapetest::ExpectPoint;
using shapetest::Pen;
using shapetest::RenderOnto;
using shapetest::Strokes;

// The table expects strokes in a fixed order: the cross, then the first arm, then the second. A
// cross appears when the vertex coincides with either end. The first arm is left out when it has
// no length. The second arm is left out when its end coincides with the first end, yet it is drawn
// at zero length when it only meets the vertex.
TEST(Angle, DrawsACrossAndTheArmsThatExist) {
    struct Case {
        std::string what;
        Point vertex, first, second;
        // The strokes: a cross is two strokes about the vertex.
        bool cross, firstArm, secondArm;
    };
    const Case cases[] = {
        {"ordinary", {0, 0}, {10, 0}, {0, 10}, false, true, true},
        {"all three coincide", {5, 5}, {5, 5}, {5, 5}, true, false, false},
        {"vertex on the first end", {0, 0}, {0, 0}, {10, 0}, true, false, true},
        {"vertex on the second end", {0, 0}, {10, 0}, {0, 0}, true, true, true},  // a second arm of no length
        {"arm ends coincide", {0, 0}, {10, 10}, {10, 10}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Angle angle(c.vertex, c.first, c.second);
        angle.SetStyle(Pen(1, *wxRED));
        drawtest::RecordingContext gc;
        RenderOnto(angle, gc);
        std::vector<std::pair<Point, Point>> expected;
        // Each cross stroke runs 3 units either side of the vertex, horizontal first; for vertex
        // (5, 5) that is (2, 5)-(8, 5), then (5, 2)-(5, 8).
        if (c.cross) {
            expected.push_back({Point(c.vertex.x - 3, c.vertex.y), Point(c.vertex.x + 3, c.vertex.y)});
            expected.push_back({Point(c.vertex.x, c.vertex.y - 3), Point(c.vertex.x, c.vertex.y + 3)});
        }
        if (c.firstArm) expected.push_back({c.vertex, c.first});
        if (c.secondArm) expected.push_back({c.vertex, c.second});
        const auto strokes = Strokes(gc);
        // Asserting the count first keeps the loop below from indexing past the end of expected.
        ASSERT_EQ(strokes.size(), expected.size());
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            ExpectPoint(strokes[i].from, expected[i].first);
            ExpectPoint(strokes[i].to, expected[i].second);
            EXPECT_EQ(strokes[i].colour, *wxRED);
        }
    }
}

// With FlagAngle set the two arms keep their order, the first in the pen's colour and the second
// in white; there is no cross because no points coincide.
TEST(Angle, TheAngleMarkDrawsTheSecondArmWhite) {
    Angle angle(Point(0, 0), Point(10, 0), Point(0, 10));
    angle.SetStyle(Pen(2, *wxBLUE));
    angle.Set(Node::FlagAngle, true);
    drawtest::RecordingContext gc;
    RenderOnto(angle, gc);
    const auto strokes = Strokes(gc);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].colour, *wxBLUE);
    EXPECT_EQ(strokes[1].colour, *wxWHITE);
}

TEST(Angle, HitsNearEitherArmOnly) {
    Angle angle(Point(0, 0), Point(100, 0), Point(0, 100));
    angle.SetStyle(Pen(1));  // tolerance 3.5
    struct Case {
        Point at;
        bool hit;
    };
    // The arms run from the origin to (100, 0) and (0, 100), and the space between them is not
    // hit. (105, 0) lies 5 past the first arm's end, outside 3.5; (0, 103) lies 3 past the second
    // arm's end, inside it, so the zone reaches a little beyond the arm ends.
    const Case cases[] = {{{50, 2}, true}, {{2, 70}, true}, {{50, 50}, false}, {{105, 0}, false}, {{0, 103}, true}};
    for (const Case& c : cases) EXPECT_EQ(angle.HitTest(c.at), c.hit) << c.at.x << ", " << c.at.y;
    // A suppressed angle is missed even on an arm.
    angle.Suppress(true);
    EXPECT_FALSE(angle.HitTest(Point(50, 0)));
}

TEST(Angle, DraggingAHandleMovesThatPointAndThePositionFollows) {
    Angle angle(Point(0, 0), Point(10, 0), Point(0, 20));
    EXPECT_EQ(angle.GetTypeWord(), "angle");
    // The position is the centre of the box around all three points: x spans 0 to 10 and y spans 0
    // to 20, giving (5, 10).
    ExpectPoint(angle.GetPosition(), Point(5, 10));
    coretest::RecordingListener listener;
    angle.AddListener(0xFFFFF, &listener);
    // DragHandle moves handle 0, the vertex, by the given offset rather than to it. It returns the
    // index and wraps the change in a ContentChanging/ContentChanged pair.
    EXPECT_EQ(angle.DragHandle(0, Point(5, 5)), 0);
    ExpectPoint(angle.GetVertex(), Point(5, 5));
    ExpectPoint(angle.GetFirstEnd(), Point(10, 0));
    ExpectPoint(angle.GetSecondEnd(), Point(0, 20));
    ExpectPoint(angle.GetPosition(), Point(5, 10));  // box (0, 0)-(10, 20)
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::ContentChanging, Node::ContentChanged}));
    angle.DragHandle(2, Point(30, 0));
    // Handle 2 moves the second end by (30, 0) to (30, 20); x now spans 5 to 30, so the centre's x
    // is 17.5.
    ExpectPoint(angle.GetPosition(), Point(17.5, 10));
    EXPECT_EQ(angle.GetHandlePoints(), (std::vector<Point>{Point(5, 5), Point(10, 0), Point(30, 20)}));

    listener.Clear();
    // An index past the three handles comes back unchanged, SetPoint(-1) is ignored, and neither
    // sends anything.
    EXPECT_EQ(angle.DragHandle(3, Point(1, 1)), 3);
    angle.SetPoint(-1, Point(1, 1));
    EXPECT_TRUE(listener.heard.empty());
    angle.SetPoint(1, Point(40, 0));
    ExpectPoint(angle.GetPointRef(1), Point(40, 0));
    // An out-of-range GetPoint yields the origin.
    EXPECT_EQ(angle.GetPoint(3), Point(0, 0));
}

TEST(Angle, CopiesAndAssignments) {
    Angle angle(Point(1, 1), Point(2, 2), Point(3, 1));
    // Clone returns a Node that is a full Angle carrying the same points.
    std::unique_ptr<Node> clone(angle.Clone());
    auto* copy = dynamic_cast<Angle*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectPoint(copy->GetSecondEnd(), Point(3, 1));

    Angle target;
    coretest::RecordingListener listener;
    target.AddListener(0xFFFFF, &listener);
    target.Assign(angle);
    ExpectPoint(target.GetFirstEnd(), Point(2, 2));
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::ContentChanging, Node::ContentChanged}));
    Landmark landmark(Point(9, 9));
    // Assigning from another shape class leaves the target as the earlier Assign from an Angle
    // made it.
    target.Assign(landmark);  // not an angle
    ExpectPoint(target.GetVertex(), Point(1, 1));
}

TEST(Landmark, DrawsAnUprightCrossOfElevenUnitsAndACircleWhenCircled) {
    Landmark landmark(Point(100, 50));
    landmark.SetStyle(Pen(1));
    EXPECT_EQ(landmark.GetTypeWord(), "point");
    EXPECT_EQ(landmark.GetTypeName(), "Landmark");
    drawtest::RecordingContext gc;
    RenderOnto(landmark, gc);
    auto strokes = Strokes(gc);
    // Pen 1 gives two strokes, each reaching 11 units either side of (100, 50): horizontal (89,
    // 50)-(111, 50) first, then vertical.
    ASSERT_EQ(strokes.size(), 2u);
    ExpectPoint(strokes[0].from, Point(89, 50));
    ExpectPoint(strokes[0].to, Point(111, 50));
    ExpectPoint(strokes[1].from, Point(100, 39));
    ExpectPoint(strokes[1].to, Point(100, 61));

    coretest::RecordingListener listener;
    landmark.AddListener(0xFFFFFF, &listener);
    landmark.SetCircled(true);
    // Setting the same circled state twice notifies only once, with ShapeChanged.
    landmark.SetCircled(true);
    EXPECT_EQ(listener.Codes(), std::vector<int>{Node::ShapeChanged});
    // The cross grows with the view; the circle's gap is one pen width on screen.
    landmark.SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
    drawtest::RecordingContext circled;
    RenderOnto(landmark, circled);
    // Only the circle is recorded as a kDraw figure. At scale 2 its box starts at 177 and is 46
    // wide, which is a radius of 11.5 about the doubled location.
    const auto figures = circled.OfKind(drawtest::Op::kDraw);
    ASSERT_EQ(figures.size(), 1u);
    const Rect box = BoundingRect(figures[0].Points());
    EXPECT_NEAR(box.x, 2 * (100 - 11.5), 1e-6);
    EXPECT_NEAR(box.width, 2 * 23.0, 1e-6);
}

TEST(Landmark, MovesAsAWholeAndIsHitAtItsLocationOnly) {
    Landmark landmark(Point(10, 10));
    landmark.SetStyle(Pen(1));
    coretest::RecordingListener listener;
    landmark.AddListener(0xFFFFF, &listener);
    // Moving to the current location sends nothing.
    landmark.MoveTo(Point(10, 10));
    EXPECT_TRUE(listener.heard.empty());
    landmark.MoveTo(Point(20, 10));
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::ContentChanging, Node::ContentChanged}));
    EXPECT_EQ(landmark.GetHandlePoints(), std::vector<Point>{Point(20, 10)});
    // The bounding box is the bare location with no size; the drawn cross is not part of it.
    EXPECT_EQ(landmark.GetBoundingBox(), Rect(20, 10, 0, 0));

    // The single handle point can't be grabbed or dragged: both calls return -1 and the location
    // stays.
    EXPECT_EQ(landmark.HitTestHandle(Point(20, 10)), -1);
    EXPECT_EQ(landmark.DragHandle(0, Point(5, 5)), -1);
    ExpectPoint(landmark.GetLocation(), Point(20, 10));
    // (22, 11) lies about 2.24 from the location, within 3.5. The hit zone surrounds the location,
    // not the drawn arms.
    EXPECT_TRUE(landmark.HitTest(Point(22, 11)));
    EXPECT_FALSE(landmark.HitTest(Point(25, 10)));  // on an arm, 5 away: tolerance 3.5

    // Setting the point moves the handle and the box with it.
    listener.Clear();
    landmark.SetPoint(0, Point(0, 0));
    EXPECT_EQ(landmark.GetBoundingBox(), Rect(0, 0, 0, 0));
    EXPECT_EQ(listener.Codes().size(), 2u);
    // The drawn box reaches 13 each way from the location, beyond the 11-unit arms.
    EXPECT_EQ(landmark.GetDrawnBoundingBox(), Rect(-13, -13, 26, 26));
    const AffineTransform moved(3, 0, 0, 3, 10, 20);
    // The transform maps the location (0, 0) to (10, 20), and the box is offset 13 from that
    // point. It keeps the size 26 despite the scale of 3.
    EXPECT_EQ(landmark.GetDrawnBoundingBox(&moved), Rect(-3, 7, 26, 26));  // the size is not mapped

    // The clone is taken before circling, so it stays uncircled, while the assigned target picks
    // up both the circled state and the location.
    std::unique_ptr<Node> clone(landmark.Clone());
    landmark.SetCircled(true);
    Landmark target;
    target.Assign(landmark);
    EXPECT_TRUE(target.IsCircled());
    EXPECT_EQ(target.GetHandlePoints(), std::vector<Point>{Point(0, 0)});
    EXPECT_FALSE(static_cast<Landmark*>(clone.get())->IsCircled());
}
