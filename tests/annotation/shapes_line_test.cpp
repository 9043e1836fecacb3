// Lines, straight lines with extensions and arrows: drawing, the arrow head,
// hit tests, drags, boxes, copies and the notifications of each change.

#include <memory>

#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/line.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes_test_support.h"

using namespace annotation;
using shapetest::ExpectPoint;
using shapetest::Pen;
using shapetest::RenderOnto;
using shapetest::Strokes;

// The two ends are the handles, in order, and the position is their midpoint: (0,0) and (100,40)
// give (50,20). A plain Line has an empty type word, while a StraightLine reports "line" and an
// ArrowLine "arrow".
TEST(Line, EndsAreItsHandlesAndItsPositionTheirCentre) {
    StraightLine line("a", Point(0, 0), Point(100, 40));
    EXPECT_EQ(line.GetTypeWord(), "line");
    EXPECT_EQ(line.GetHandlePoints(), (std::vector<Point>{Point(0, 0), Point(100, 40)}));
    ExpectPoint(line.GetPosition(), Point(50, 20));
    EXPECT_EQ(Line("b").GetTypeWord(), "");
    EXPECT_EQ(ArrowLine("c").GetTypeWord(), "arrow");

    coretest::RecordingListener listener;
    line.AddListener(0xFFFFF, &listener);
    // A handle drag moves that end by an offset rather than to a point: (100,40) plus (5,5) gives
    // (105,45), the position follows to (52.5,22.5), and the call returns the handle index. It
    // sends one ContentChanging/ContentChanged pair.
    EXPECT_EQ(line.DragHandle(1, Point(5, 5)), 1);
    ExpectPoint(line.GetStart(), Point(0, 0));
    ExpectPoint(line.GetEnd(), Point(105, 45));
    ExpectPoint(line.GetPosition(), Point(52.5, 22.5));
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::ContentChanging, Node::ContentChanged}));

    listener.Clear();
    // Handle 2 does not exist, yet the call still returns 2. Together with the out-of-range
    // SetPoint below, it changes nothing and sends nothing.
    EXPECT_EQ(line.DragHandle(2, Point(5, 5)), 2);  // no such handle
    line.SetPoint(7, Point(1, 1));
    EXPECT_TRUE(listener.heard.empty());
    // Unlike DragHandle, SetPoint places the end at the given point itself, and it sends the same
    // pair of two codes.
    line.SetPoint(0, Point(-5, 0));
    ExpectPoint(line.GetPoint(0), Point(-5, 0));
    EXPECT_EQ(listener.Codes().size(), 2u);
}

TEST(Line, CoincidingEndsDrawACrossOfThreeDevicePixels) {
    Line line("", Point(10, 10), Point(10, 10));
    line.SetStyle(Pen(1));
    line.SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
    drawtest::RecordingContext gc;
    RenderOnto(line, gc);
    const auto strokes = Strokes(gc);
    // Equal ends are drawn as a cross of two strokes, the horizontal one first. The point (10,10)
    // at a scale of 2 lands on device (20,20), and 1 local unit reaches 2 device pixels to each
    // side, so the strokes run from 18 to 22.
    ASSERT_EQ(strokes.size(), 2u);
    // Half sizes of 3 device pixels at a scale of 2: 1 local unit (truncated).
    ExpectPoint(strokes[0].from, Point(18, 20));
    ExpectPoint(strokes[0].to, Point(22, 20));
    ExpectPoint(strokes[1].from, Point(20, 18));
    ExpectPoint(strokes[1].to, Point(20, 22));

    // It is hit only within the tolerance of that point.
    EXPECT_TRUE(line.HitTest(Point(10.5, 10)));
    // The probes are in local units: 0.5 from the point hits, 2.5 from it misses.
    EXPECT_FALSE(line.HitTest(Point(12.5, 10)));
}

TEST(Line, HitZoneIsTheSegmentOnly) {
    struct Case {
        Point at;
        bool hit;
    };
    StraightLine line("", Point(0, 0), Point(100, 0));
    // The tolerance grows with the pen width, so a pen of 2 gives the 4 that the cases below test
    // against.
    line.SetStyle(Pen(2));  // tolerance 3 + 1
    line.SetExtendedLength1(50);
    // A point 4 before the start still hits. (110,0) lies on the 50-unit extension past the end
    // but is 10 beyond the segment, so it misses: the extensions are drawn but never hit.
    const Case cases[] = {{{50, 3.9}, true},
                          {{50, 4.1}, false},
                          {{103, 0}, true},
                          {{110, 0}, false},  // extension
                          {{-4, 0}, true}};
    for (const Case& c : cases) EXPECT_EQ(line.HitTest(c.at), c.hit) << c.at.x << ", " << c.at.y;
    // An invisible line is hit nowhere, not even on its segment.
    line.SetVisible(false);
    EXPECT_FALSE(line.HitTest(Point(50, 0)));
}

TEST(StraightLine, ExtensionsAreDashedAndThePenEndsSolid) {
    struct Case {
        double length0, length1;
        std::vector<std::pair<Point, Point>> extensions;
    };
    // Extension 0 runs back from the start and extension 1 runs on from the end, each by its own
    // length. A zero or negative length adds no stroke.
    const Case cases[] = {
        {20, 0, {{Point(0, 0), Point(-20, 0)}}},
        {0, 15, {{Point(100, 0), Point(115, 0)}}},
        {5, 5, {{Point(0, 0), Point(-5, 0)}, {Point(100, 0), Point(105, 0)}}},
        {-10, 0, {}},  // a negative length draws nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length0 << ", " << c.length1);
        StraightLine line("", Point(0, 0), Point(100, 0));
        Style dashed = Pen(1, *wxBLUE);
        dashed.pen.SetStyle(wxPENSTYLE_DOT);
        line.SetStyle(dashed);
        line.SetExtendedLength0(c.length0);
        line.SetExtendedLength1(c.length1);
        drawtest::RecordingContext gc;
        DrawingContext context(&gc);
        context.SetStyle(line.GetStyle());
        line.Draw(context);
        const auto strokes = Strokes(gc);
        // One stroke for the line, then one for each positive length, in the order extension 0
        // then extension 1.
        ASSERT_EQ(strokes.size(), 1 + c.extensions.size());
        EXPECT_EQ(strokes[0].penStyle, wxPENSTYLE_DOT);  // the line in the node's pen
        for (std::size_t i = 0; i < c.extensions.size(); ++i) {
            ExpectPoint(strokes[i + 1].from, c.extensions[i].first);
            ExpectPoint(strokes[i + 1].to, c.extensions[i].second);
            // Extensions ignore the node's dotted pen style and use short dashes, but keep its
            // colour.
            EXPECT_EQ(strokes[i + 1].penStyle, wxPENSTYLE_SHORT_DASH);
            EXPECT_EQ(strokes[i + 1].colour, *wxBLUE);
        }
        // After drawing, the context's pen is solid: neither the node's dotted style nor the
        // dashed style of the extensions is left behind.
        EXPECT_EQ(context.GetStyle().pen.GetStyle(), wxPENSTYLE_SOLID);
    }
}

TEST(StraightLine, LengthsNotifyOnceAndWidenTheDrawnBox) {
    StraightLine line("", Point(0, 0), Point(100, 0));
    line.SetStyle(Pen(1));
    coretest::RecordingListener listener;
    line.AddListener(0xFFFFF, &listener);
    line.SetExtendedLength0(20);
    // A new extension length sends ContentChanging alone, without a matching ContentChanged.
    EXPECT_EQ(listener.Codes(), std::vector<int>{Node::ContentChanging});
    ExpectPoint(line.GetExtendedEnd0(), Point(-20, 0));
    ExpectPoint(line.GetExtendedEnd1(), Point(100, 0));
    // The drawable's box (margin 8) joined with the extension ends, grown by
    // the margin once more.
    EXPECT_EQ(line.GetDrawnBoundingBox(), Rect(-28, -16, 144, 32));
    const AffineTransform doubled(2, 0, 0, 2, 0, 0);
    // Under doubling, the segment spans 0 to 200 and the extension end sits at -40. The margin of
    // 8 is not scaled, so x runs from -48 to 216.
    EXPECT_EQ(line.GetDrawnBoundingBox(&doubled), Rect(-48, -16, 264, 32));
    EXPECT_EQ(line.GetExtensionStyle().pen.GetStyle(), wxPENSTYLE_SHORT_DASH);
}

TEST(StraightLine, CopiesAndAssignmentsCarryTheLengths) {
    StraightLine line("id", Point(1, 2), Point(3, 4));
    line.SetExtendedLength0(7);
    line.SetExtendedLength1(9);
    std::unique_ptr<Node> clone(line.Clone());
    auto* copy = dynamic_cast<StraightLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), "id");
    EXPECT_DOUBLE_EQ(copy->GetExtendedLength1(), 9);
    ExpectPoint(copy->GetEnd(), Point(3, 4));

    StraightLine target;
    target.Assign(line);
    EXPECT_DOUBLE_EQ(target.GetExtendedLength0(), 7);
    ExpectPoint(target.GetStart(), Point(1, 2));
    // Assignment recomputes the position from the new ends: (1,2) and (3,4) give (2,3).
    ExpectPoint(target.GetPosition(), Point(2, 3));

    // From another class of line: nothing.
    ArrowLine arrow("", Point(50, 50), Point(60, 60));
    target.Assign(arrow);
    ExpectPoint(target.GetStart(), Point(1, 2));
    Line plain;
    plain.Assign(arrow);  // an arrow is a line: its ends are taken
    ExpectPoint(plain.GetEnd(), Point(60, 60));
}

TEST(ArrowLine, HeadFollowsTheEndsAndThePenWidth) {
    struct Case {
        int penWidth;
        Point first, second;
    };
    // The head points sit behind the tip at (100,0), symmetric about the line. A wider pen puts
    // them further back and further out: 19 back and 7 out for width 1, 39 and 15 for width 3.
    const Case cases[] = {{1, {81, 7}, {81, -7}}, {3, {61, 15}, {61, -15}}, {2, {74, 10}, {74, -10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pen width " << c.penWidth);
        ArrowLine arrow;
        arrow.SetStyle(Pen(c.penWidth));
        arrow.SetEnds(Point(0, 0), Point(100, 0));
        ExpectPoint(arrow.GetHeadPoint1(), c.first);
        ExpectPoint(arrow.GetHeadPoint2(), c.second);
        drawtest::RecordingContext gc;
        RenderOnto(arrow, gc);
        const auto strokes = Strokes(gc);
        // Three strokes: the shaft, then one from the tip to each head point.
        ASSERT_EQ(strokes.size(), 3u);
        ExpectPoint(strokes[1].from, Point(100, 0));
        ExpectPoint(strokes[1].to, c.first);
        ExpectPoint(strokes[2].to, c.second);
    }

    // A vertical arrow, its end dragged, and an end set as a point: the head
    // stays at the tip.
    ArrowLine arrow("", Point(0, 0), Point(0, 100));
    arrow.SetStyle(Pen(1));
    // The head is computed explicitly here, after the pen is set, before its points are read.
    arrow.UpdateHead();
    ExpectPoint(arrow.GetHeadPoint1(), Point(7, 81));
    // The drag moves the tip by (0,100) to (0,200), and the head keeps its offset from it.
    arrow.DragHandle(1, Point(0, 100));
    ExpectPoint(arrow.GetHeadPoint1(), Point(7, 181));
    arrow.SetPoint(1, Point(0, 50));
    ExpectPoint(arrow.GetHeadPoint2(), Point(-7, 31));
    // A width set on its own moves the head too.
    arrow.SetPenWidth(3);
    ExpectPoint(arrow.GetHeadPoint1(), Point(15, 11));
    // The head widens x to ±15, and the box around (-15,0)–(15,50) is grown by 10 on each side.
    EXPECT_EQ(arrow.GetDrawnBoundingBox(), Rect(-15 - 10, -10, 30 + 20, 50 + 20));

    // The head factors wait for the next change.
    arrow.SetHeadFactors(6, 2);
    // New head factors leave the head where it is until the ends are set again. The recomputed
    // head then sits 21 back and 9 out.
    ExpectPoint(arrow.GetHeadPoint1(), Point(15, 11));
    arrow.SetEnds(Point(0, 0), Point(0, 50));
    ExpectPoint(arrow.GetHeadPoint1(), Point(9, 29));
}

TEST(ArrowLine, ANewPenWidthIsOneStyleChangeAroundTheMovedHead) {
    ArrowLine arrow("", Point(0, 0), Point(100, 0));
    arrow.SetStyle(Pen(1));
    coretest::RecordingListener listener;
    Point headWhenChanged;
    // The head is recorded at the moment StyleChanged arrives, which shows it has already moved
    // when listeners hear the change.
    listener.onChange = [&](int code, Node*) {
        if (code == Node::StyleChanged) headWhenChanged = arrow.GetHeadPoint1();
    };
    arrow.AddListener(0xFFFFF, &listener);

    arrow.SetStyle(Pen(1, *wxRED));  // the colour alone: the node's own pair
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::StyleChanging, Node::StyleChanged}));
    listener.Clear();
    arrow.SetStyle(Pen(3, *wxRED));
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::StyleChanging, Node::StyleChanged}));
    // A new width is still a single StyleChanging/StyleChanged pair, and by StyleChanged the head
    // is at its width-3 place (61,15).
    ExpectPoint(headWhenChanged, Point(61, 15));
    EXPECT_FALSE(arrow.IsMuted());

    // A muted arrow stays muted.
    listener.Clear();
    // While muted, a new style sends nothing and leaves the arrow muted, yet the head still moves
    // to its width-2 place.
    arrow.MuteNotifications(true);
    arrow.SetStyle(Pen(2));
    EXPECT_TRUE(arrow.IsMuted());
    EXPECT_TRUE(listener.heard.empty());
    ExpectPoint(arrow.GetHeadPoint1(), Point(74, 10));
}

TEST(ArrowLine, CopiesKeepTheirHeadAndAssignmentTakesItAsItIs) {
    ArrowLine arrow("", Point(0, 0), Point(100, 0));
    arrow.SetStyle(Pen(1));
    // Setting the same ends again recomputes the head from them and the width-1 pen before the
    // clone is taken.
    arrow.SetEnds(Point(0, 0), Point(100, 0));
    std::unique_ptr<Node> clone(arrow.Clone());
    auto* copy = dynamic_cast<ArrowLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectPoint(copy->GetHeadPoint1(), Point(81, 7));

    ArrowLine target("", Point(5, 5), Point(6, 6));
    // Assignment from another arrow takes its ends and its head as they are, with no recomputation
    // from the target's own pen.
    target.Assign(arrow);
    ExpectPoint(target.GetEnd(), Point(100, 0));
    ExpectPoint(target.GetHeadPoint2(), Point(81, -7));
    StraightLine straight("", Point(7, 7), Point(8, 8));
    // An assignment from a line that is not an arrow leaves the target unchanged.
    target.Assign(straight);  // not an arrow: nothing
    ExpectPoint(target.GetEnd(), Point(100, 0));
}
