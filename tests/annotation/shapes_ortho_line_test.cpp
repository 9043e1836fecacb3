// The perpendicular line: its foot and marker, following its reference
// through moves, drags, visibility and suppression, and the lifetime of the
// pair in every order of deletion and unlinking (run under the address
// sanitizer, these are the tests that catch a line left pointing at a
// reference that is gone).

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/plane_geometry.h"
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes_test_support.h"

using namespace annotation;
using shapetest::ExpectPoint;
using shapetest::Pen;
using shapetest::RenderOnto;
using shapetest::Strokes;

namespace {

// A group holding a reference line from (0, 0) to (100, 0) and a perpendicular
// line from (50, 50), attached to it.
struct Pair {
    // The tree is held in a unique_ptr so a case can destroy the whole tree with reset(); the case
    // loop then checks root before counting its children.
    std::unique_ptr<Node> root = std::make_unique<Node>();
    StraightLine* reference = new StraightLine("ref", Point(0, 0), Point(100, 0));
    OrthoLine* line = new OrthoLine(Point(50, 50), Point(50, 50));

    // lineFirst decides the child order, so that each deletion case runs both with the line listed
    // before its reference and after it.
    explicit Pair(bool lineFirst = false) {
        reference->SetStyle(Pen(1));
        line->SetStyle(Pen(1));
        if (lineFirst) {
            EXPECT_TRUE(root->AddChild(line));
        }
        EXPECT_TRUE(root->AddChild(reference));
        if (!lineFirst) {
            EXPECT_TRUE(root->AddChild(line));
        }
        // The line is attached only after both nodes are in the tree. Its start (50, 50) dropped
        // onto the reference along y = 0 gives the foot (50, 0), which the first test checks.
        reference->AttachPerpendicular(line);
    }
};

// A function-local static lets NoteHandle, a plain function pointer with no captures, collect
// points. Callers clear it before each use.
std::vector<Point>& DrawnHandles() {
    static std::vector<Point> points;
    return points;
}

// Matches the handle-drawing callback's signature and keeps only the position of each handle it is
// asked to draw.
void NoteHandle(DrawingContext&, const Point& point, const Style&) { DrawnHandles().push_back(point); }

}  // namespace

TEST(OrthoLine, FootAndMarkerOnTheReference) {
    Pair pair;
    EXPECT_EQ(pair.line->GetTypeWord(), "ortholine");
    EXPECT_EQ(pair.line->GetReference(), pair.reference);
    ExpectPoint(pair.line->GetFoot(), Point(50, 0));
    EXPECT_EQ(pair.line->GetHandlePoints(), (std::vector<Point>{Point(50, 50), Point(50, 0)}));
    // Marker size: 5 device pixels in local units plus the pen width.
    EXPECT_DOUBLE_EQ(pair.line->GetMarkerSize(), 6.0);
    // The marker runs 6 units up from the foot toward the start, to (50, 6), then 6 units along
    // the reference. That gives the corner (56, 6) and the far end (56, 0).
    EXPECT_TRUE(pair.line->UpdateMarker());
    ExpectPoint(pair.line->GetMarkerPoint0(), Point(50, 6));
    ExpectPoint(pair.line->GetMarkerCorner(), Point(56, 6));
    ExpectPoint(pair.line->GetMarkerPoint2(), Point(56, 0));

    drawtest::RecordingContext gc;
    RenderOnto(*pair.line, gc);
    auto strokes = Strokes(gc);
    // Three strokes are drawn: the segment itself from start to foot, then two marker strokes,
    // told apart here by where they end.
    ASSERT_EQ(strokes.size(), 3u);
    ExpectPoint(strokes[0].from, Point(50, 50));
    ExpectPoint(strokes[0].to, Point(50, 0));
    ExpectPoint(strokes[1].to, Point(50, 6));
    ExpectPoint(strokes[2].to, Point(56, 0));
    // The segment and the marker span x 50..56 and y 0..50. Adding 8 on every side gives Rect(42,
    // -8, 22, 66).
    EXPECT_EQ(pair.line->GetDrawnBoundingBox(), Rect(50 - 8, -8, 6 + 16, 50 + 16));

    // Closer to the reference than the marker is long: no marker.
    pair.line->SetStart(Point(50, 3));
    // The start is now only 3 from the reference, which is less than the 6-unit marker.
    // UpdateMarker returns false and only the segment is stroked.
    ExpectPoint(pair.line->GetFoot(), Point(50, 0));
    EXPECT_FALSE(pair.line->UpdateMarker());
    drawtest::RecordingContext shortGc;
    RenderOnto(*pair.line, shortGc);
    EXPECT_EQ(Strokes(shortGc).size(), 1u);
}

TEST(OrthoLine, WithoutAReferenceItIsNotShownButIsHit) {
    OrthoLine line(Point(10, 10), Point(10, 40));
    EXPECT_EQ(line.GetReference(), nullptr);
    EXPECT_FALSE(line.IsShown());
    // Hit testing ignores the missing reference: (11, 25) lies one unit off the segment from (10,
    // 10) to (10, 40) and still counts as a hit.
    EXPECT_TRUE(line.HitTest(Point(11, 25)));
    EXPECT_FALSE(line.UpdateMarker());
    line.SetStart(Point(20, 10));  // no reference: the foot stays
    ExpectPoint(line.GetFoot(), Point(10, 40));
    drawtest::RecordingContext gc;
    RenderOnto(line, gc);
    // Not shown means nothing is drawn at all, not even the segment.
    EXPECT_TRUE(gc.ops.empty());
}

TEST(OrthoLine, OnlyTheStartIsAHandle) {
    Pair pair;
    // Handle 0 is the start and handle 1 is the foot. A point one unit from the start finds handle
    // 0, while the foot itself answers -1.
    EXPECT_EQ(pair.line->HitTestHandle(Point(51, 50)), 0);
    EXPECT_EQ(pair.line->HitTestHandle(Point(50, 0)), -1);
    pair.line->SetHandlesEnabled(false);
    EXPECT_EQ(pair.line->HitTestHandle(Point(50, 50)), 0);  // the flag is not asked

    coretest::RecordingListener listener;
    // The listener uses a wide mask so that any kind of notice, not only content ones, would show
    // up in Codes().
    pair.line->AddListener(0xFFFFF, &listener);
    // DragHandle takes an offset and returns the handle index. For the foot it still sends the
    // content pair but leaves the foot where the reference puts it.
    EXPECT_EQ(pair.line->DragHandle(1, Point(10, 10)), 1);  // the foot cannot be dragged
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Node::ContentChanging, Node::ContentChanged}));
    ExpectPoint(pair.line->GetFoot(), Point(50, 0));
    // The start moves by the offset (10, 0) from (50, 50) to (60, 50), and the foot is recomputed
    // straight below it.
    pair.line->DragHandle(0, Point(10, 0));
    ExpectPoint(pair.line->GetStart(), Point(60, 50));
    ExpectPoint(pair.line->GetFoot(), Point(60, 0));

    drawtest::RecordingContext gc;
    DrawingContext context(&gc);
    DrawnHandles().clear();
    pair.line->DrawHandles(context, &NoteHandle);
    // A null callback draws nothing and does not fail. Only the start, moved to (60, 50), was
    // drawn by the first call.
    pair.line->DrawHandles(context, nullptr);
    EXPECT_EQ(DrawnHandles(), std::vector<Point>{Point(60, 50)});
}

TEST(OrthoLine, FollowsEveryMoveOfItsReference) {
    struct Case {
        std::string what;
        std::function<void(StraightLine&)> move;
        Point foot;
    };
    // Worked example for "end dragged": the end moves by (0, 50) to (100, 50). Projecting (50, 50)
    // onto the direction (100, 50) gives t = 7500 / 12500 = 0.6, which is the foot (60, 30).
    const Case cases[] = {
        {"end dragged", [](StraightLine& r) { r.DragHandle(1, Point(0, 50)); }, Point(60, 30)},
        {"handles dragged", [](StraightLine& r) { r.DragHandles({1}, Point(0, 50)); }, Point(60, 30)},
        {"ends set", [](StraightLine& r) { r.SetEnds(Point(0, 10), Point(100, 10)); }, Point(50, 10)},
        {"point set", [](StraightLine& r) { r.SetPoint(0, Point(0, 20)); }, Point(42.307692, 11.538462)},
        {"translated", [](StraightLine& r) { r.Translate(Point(0, 30)); }, Point(50, 30)},
        {"transform set", [](StraightLine& r) { r.SetTransform(AffineTransform(0, 1, -1, 0, 100, 0)); },
         Point(100, 50)},  // turned upright about (100, 0)
    };
    // Each case builds a fresh pair so moves do not add up. The foot and handle 1 must agree, and
    // at least one ContentChanged must reach the line, not only the reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        coretest::RecordingListener listener;
        pair.line->AddListener(Node::ContentChanged, &listener);
        c.move(*pair.reference);
        ExpectPoint(pair.line->GetFoot(), c.foot, 1e-5);
        ExpectPoint(pair.line->GetHandle(1), c.foot, 1e-5);
        EXPECT_FALSE(listener.heard.empty());
    }
}

TEST(OrthoLine, MovingTheLineKeepsItsFootOnTheReference) {
    Pair pair;
    // Translate changes the line's own transform. The foot is recomputed in local space so that in
    // the group it sits straight below the moved start.
    pair.line->Translate(Point(20, 10));  // the start lands at (70, 60) in the group
    ExpectPoint(pair.line->LocalToParent(pair.line->GetFoot()), Point(70, 0));
    // This replaces the earlier translation: the start now lands at (0, 50) in the group, and the
    // foot at (0, 0).
    pair.line->SetTransform(AffineTransform(1, 0, 0, 1, -50, 0));
    ExpectPoint(pair.line->LocalToParent(pair.line->GetFoot()), Point(0, 0));
}

TEST(OrthoLine, FootIsPerpendicularInTheSpaceBothLinesShare) {
    // Reference and line sit in different groups: the reference's turned and
    // moved, the line's scaled unevenly. The foot must be the foot in the
    // common group's space.
    Node root;
    auto* groupA = new Node;
    groupA->Rotate(0.5);
    groupA->Translate(Point(30, -20));
    auto* groupB = new Node;
    groupB->SetTransform(AffineTransform(2, 0, 0, 0.5, 7, 9));
    ASSERT_TRUE(root.AddChild(groupA));
    ASSERT_TRUE(root.AddChild(groupB));
    auto* reference = new StraightLine("", Point(0, 0), Point(100, 0));
    auto* line = new OrthoLine(Point(40, 120), Point(40, 120));
    ASSERT_TRUE(groupA->AddChild(reference));
    ASSERT_TRUE(groupB->AddChild(line));
    reference->AttachPerpendicular(line);

    // All four points are compared in global coordinates, so the checks hold whatever each group's
    // transform is.
    const Point start = line->ToGlobal(line->GetStart());
    const Point foot = line->ToGlobal(line->GetFoot());
    const Point a = reference->ToGlobal(reference->GetStart());
    const Point b = reference->ToGlobal(reference->GetEnd());
    // On the reference line, and the segment at a right angle to it.
    EXPECT_NEAR(DistanceToLine(foot, a, b), 0.0, 1e-9);
    EXPECT_NEAR((start.x - foot.x) * (b.x - a.x) + (start.y - foot.y) * (b.y - a.y), 0.0, 1e-6);
    // The foot also matches the geometry library's own PerpendicularFoot of the global start on
    // the global reference.
    ExpectPoint(foot, PerpendicularFoot(a, b, start), 1e-9);

    // Moving the reference's group is a change the reference does not send;
    // moving the reference itself is.
    reference->Translate(Point(0, 10));
    // The reference's end points are read again after its own Translate, so the check shows the
    // foot was recomputed from the new position.
    const Point movedA = reference->ToGlobal(reference->GetStart());
    const Point movedB = reference->ToGlobal(reference->GetEnd());
    EXPECT_NEAR(DistanceToLine(line->ToGlobal(line->GetFoot()), movedA, movedB), 0.0, 1e-9);
    // The marker's far end lies on the reference too, in the line's space.
    ASSERT_TRUE(line->UpdateMarker());
    EXPECT_NEAR(DistanceToLine(line->ToGlobal(line->GetMarkerPoint2()), movedA, movedB), 0.0, 1e-9);
}

TEST(OrthoLine, VisibilityAndSuppressionFollowTheReference) {
    Pair pair;
    coretest::RecordingListener listener;
    pair.line->AddListener(0xFFFFF, &listener);
    EXPECT_TRUE(pair.line->IsShown());
    pair.reference->SetVisible(false);
    EXPECT_FALSE(pair.line->IsShown());
    // Hiding the reference reaches the line as one VisibilityChanged notice and nothing else.
    EXPECT_EQ(listener.Codes(), std::vector<int>{Node::VisibilityChanged});
    pair.reference->SetVisible(true);
    EXPECT_TRUE(pair.line->IsShown());
    pair.root->SetVisible(false);  // the reference's tree: hidden as well
    EXPECT_FALSE(pair.line->IsShown());
    pair.root->SetVisible(true);

    // Suppression of the reference is counted on the line. After release, the count is back to
    // zero and not left raised.
    pair.reference->Suppress(true);
    EXPECT_TRUE(pair.line->IsSuppressed());
    pair.reference->Suppress(false);
    EXPECT_FALSE(pair.line->IsSuppressed());
    EXPECT_EQ(pair.line->GetSuppressionCount(), 0);

    // Attached to a reference that is suppressed already: suppressed at once,
    // released with it, and never counted below zero.
    StraightLine* other = new StraightLine("", Point(0, 0), Point(0, 100));
    ASSERT_TRUE(pair.root->AddChild(other));
    other->Suppress(true);
    // Switching to a reference that is already suppressed counts that suppression at once.
    // Releasing the new reference then brings the count to zero.
    pair.line->SetReference(other);
    EXPECT_TRUE(pair.line->IsSuppressed());
    other->Suppress(false);
    EXPECT_FALSE(pair.line->IsSuppressed());
    EXPECT_EQ(pair.line->GetSuppressionCount(), 0);
    // The new reference is the vertical line x = 0, so the start (50, 50) drops to the foot (0,
    // 50).
    ExpectPoint(pair.line->GetFoot(), Point(0, 50));
}

TEST(OrthoLine, LifetimeInEveryOrder) {
    struct Case {
        std::string what;
        bool lineFirst;
        // Acts on the pair; answers whether the line is expected to be gone.
        std::function<void(Pair&)> act;
        // The number of children the root should still hold after the action. It is checked only
        // while the tree still exists.
        std::size_t childrenLeft;
    };
    const Case cases[] = {
        {"reference deleted", false, [](Pair& p) { p.reference->Delete(); }, 0},
        {"reference deleted, line listed first", true, [](Pair& p) { p.reference->Delete(); }, 0},
        {"line deleted, then the reference", false,
         [](Pair& p) {
             p.line->Delete();
             // Deleting the line removes its listener from the reference, so the later delete of
             // the reference has nothing left to notify.
             EXPECT_FALSE(p.reference->HasListeners());
             p.reference->Delete();
         },
         0},
        {"children deleted, reference first", false, [](Pair& p) { p.root->DeleteChildren(); }, 0},
        {"children deleted, line first", true, [](Pair& p) { p.root->DeleteChildren(); }, 0},
        {"both deleted by a test", false,
         [](Pair& p) { p.root->DeleteIf(coretest::Pred([](const Node&) { return true; })); }, 0},
        {"reference deleted by a test", true, [](Pair& p) { p.root->DeleteIf(NodeIdIs("ref")); }, 0},
        {"tree destroyed", false, [](Pair& p) { p.root.reset(); }, 0},
        {"tree destroyed, line first", true, [](Pair& p) { p.root.reset(); }, 0},
        {"reference removed: the line leaves too and forgets it", false,
         [](Pair& p) {
             Node* reference = p.reference;
             OrthoLine* line = p.line;
             // Removing the reference from the root takes the line out with it and clears the
             // line's reference, as the next checks show.
             ASSERT_TRUE(p.root->RemoveChild(reference));
             EXPECT_EQ(line->GetParent(), nullptr);
             EXPECT_EQ(line->GetReference(), nullptr);
             EXPECT_FALSE(reference->HasListeners());
             // Both nodes are now outside any tree, so each is deleted directly. The line can
             // still change its start without a reference to ask.
             reference->Delete();
             line->SetStart(Point(1, 1));  // no reference to ask
             line->Delete();
         },
         0},
        {"reference moved to another group", false,
         [](Pair& p) {
             Node* reference = p.reference;
             OrthoLine* line = p.line;
             auto* other = new Node;
             ASSERT_TRUE(p.root->AddChild(other));
             ASSERT_TRUE(other->AddChild(reference));  // unlinks it from the root first
             // The line left the root together with its reference. It is no longer in the tree, so
             // it is deleted here, and the root keeps only the new group.
             EXPECT_EQ(line->GetParent(), nullptr);
             delete line;
         },
         1},
        {"reference destroyed without a word", false,
         [](Pair& p) {
             Node* reference = p.reference;
             ASSERT_TRUE(p.root->RemoveChild(reference));  // the line leaves with it
             OrthoLine* line = p.line;
             // The line goes back into the root alone. The root then holds just this line, which
             // gives the expected count of 1.
             ASSERT_TRUE(p.root->AddChild(line));
             auto* orphan = new StraightLine("", Point(0, 0), Point(10, 10));
             line->SetReference(orphan);
             delete orphan;  // no parent: no deletion notice
             EXPECT_EQ(line->GetReference(), nullptr);
             EXPECT_FALSE(line->IsShown());
             line->SetStart(Point(5, 0));
             EXPECT_FALSE(line->UpdateMarker());
             // The first reference was removed from the tree, so it is deleted by itself and the
             // root keeps the line.
             reference->Delete();
         },
         1},
        {"clone follows the same reference and goes with it", false,
         [](Pair& p) {
             // The clone follows the same reference, so the same drag as in the move cases puts
             // its foot at (60, 30). Deleting the reference then removes both the clone and the
             // line.
             auto* clone = static_cast<OrthoLine*>(p.line->Clone());
             ASSERT_TRUE(p.root->AddChild(clone));
             EXPECT_EQ(clone->GetReference(), p.reference);
             p.reference->DragHandle(1, Point(0, 50));
             ExpectPoint(clone->GetFoot(), Point(60, 30));
             p.reference->Delete();
         },
         0},
        {"copy held outside the tree only loses its reference", false,
         [](Pair& p) {
             // Neither copy is a child of the root. Deleting the reference removes only the line
             // in the tree, while the copies just lose their reference.
             std::unique_ptr<OrthoLine> held(static_cast<OrthoLine*>(p.line->Clone()));
             OrthoLine onStack(Point(1, 1));
             onStack.Assign(*p.line);
             EXPECT_EQ(onStack.GetReference(), p.reference);
             p.reference->Delete();
             EXPECT_EQ(held->GetReference(), nullptr);
             EXPECT_EQ(onStack.GetReference(), nullptr);
             EXPECT_FALSE(held->IsShown());
         },
         0},
        {"assigned from a line of another reference", false,
         [](Pair& p) {
             auto* otherReference = new StraightLine("", Point(0, 0), Point(0, 100));
             auto* otherLine = new OrthoLine(Point(30, 30), Point(30, 30));
             ASSERT_TRUE(p.root->AddChild(otherReference));
             ASSERT_TRUE(p.root->AddChild(otherLine));
             otherReference->AttachPerpendicular(otherLine);
             p.line->Assign(*otherLine);
             EXPECT_EQ(p.line->GetReference(), otherReference);
             // After Assign, p.line follows otherReference. Deleting the old reference therefore
             // leaves otherReference, otherLine and p.line: 3 children.
             p.reference->Delete();  // the old reference no longer has the line
             EXPECT_EQ(p.root->GetChildCount(), 3u);
             otherReference->Delete();  // both lines go with the new one
         },
         0},
        {"given another reference", false,
         [](Pair& p) {
             auto* otherReference = new StraightLine("", Point(0, 0), Point(0, 100));
             ASSERT_TRUE(p.root->AddChild(otherReference));
             p.line->SetReference(otherReference);
             ExpectPoint(p.line->GetFoot(), Point(0, 50));
             EXPECT_FALSE(p.reference->HasListeners());
             p.reference->Delete();
             // The old reference is gone, and the line stays with its new reference: 2 children.
             EXPECT_EQ(p.root->GetChildCount(), 2u);
             otherReference->Delete();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh pair in its own child order. A case may have reset root,
        // in which case the child count is skipped.
        Pair pair(c.lineFirst);
        c.act(pair);
        if (pair.root) {
            EXPECT_EQ(pair.root->GetChildCount(), c.childrenLeft);
        }
    }
}

TEST(OrthoLine, ReferencesInDifferentGroupsDeleteTheirLines) {
    Node root;
    auto* groupA = new Node;
    auto* groupB = new Node;
    ASSERT_TRUE(root.AddChild(groupA));
    ASSERT_TRUE(root.AddChild(groupB));
    auto* reference = new StraightLine("", Point(0, 0), Point(100, 0));
    ASSERT_TRUE(groupA->AddChild(reference));
    for (int i = 0; i < 3; ++i) {
        auto* line = new OrthoLine(Point(10.0 * i, 40), Point(10.0 * i, 40));
        ASSERT_TRUE(groupB->AddChild(line));
        // All three lines follow a reference in another group, so deleting groupA must reach into
        // groupB.
        reference->AttachPerpendicular(line);
    }
    coretest::RecordingListener listener;
    root.AddListener(Node::Deleting, &listener);
    groupA->Delete();
    EXPECT_EQ(groupB->GetChildCount(), 0u);
    EXPECT_EQ(listener.heard.size(), 5u);  // the group, the reference and three lines
}

TEST(OrthoLine, LinesReferringToEachOtherDoNotAnswerEachOtherForEver) {
    Node root;
    auto* first = new OrthoLine(Point(0, 0), Point(0, 10));
    auto* second = new OrthoLine(Point(10, 0), Point(10, 10));
    ASSERT_TRUE(root.AddChild(first));
    ASSERT_TRUE(root.AddChild(second));
    // Each line is the other's reference. A change to either one sets off an update in the other,
    // and these updates must end.
    first->SetReference(second);
    second->SetReference(first);
    first->SetStart(Point(5, 5));
    second->Translate(Point(1, 1));
    first->SetReference(first);  // itself: no reference at all
    EXPECT_EQ(first->GetReference(), nullptr);
    // Deleting both lines at once must not keep them deleting each other.
    root.DeleteChildren();
}

// Two lines that are each other's reference: deleting one deletes the other
// from inside its own deletion notice, whose listener in turn deletes the
// first again. Each goes exactly once, whatever starts it, and the tree's
// listener hears each deletion once (under the address sanitizer a node used
// after it is gone fails here).
TEST(OrthoLine, LinesThatAreEachOthersReferenceGoTogether) {
    struct Case {
        std::string what;
        std::function<void(Node& group, OrthoLine& first, OrthoLine& second)> act;
    };
    const Case cases[] = {
        {"the first deleted",
         [](Node&, OrthoLine& first, OrthoLine&) {
             first.Delete();
         }},
        {"the second deleted",
         [](Node&, OrthoLine&, OrthoLine& second) {
             second.Delete();
         }},
        {"the first deleted by its parent",
         [](Node& group, OrthoLine& first, OrthoLine&) {
             ASSERT_TRUE(group.DeleteChild(&first));
         }},
        {"the children deleted",
         [](Node& group, OrthoLine&, OrthoLine&) {
             group.DeleteChildren();
         }},
        {"deleted by a test",
         [](Node& group, OrthoLine&, OrthoLine&) {
             group.DeleteIf(coretest::Pred([](const Node&) { return true; }));
         }},
        {"their group deleted",
         [](Node& group, OrthoLine&, OrthoLine&) {
             group.Delete();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root;
        auto* group = new Node;
        ASSERT_TRUE(root.AddChild(group));
        auto* first = new OrthoLine(Point(0, 0), Point(0, 10));
        auto* second = new OrthoLine(Point(10, 0), Point(10, 10));
        ASSERT_TRUE(group->AddChild(first));
        ASSERT_TRUE(group->AddChild(second));
        first->SetReference(second);
        second->SetReference(first);
        ASSERT_EQ(first->GetReference(), second);
        ASSERT_EQ(second->GetReference(), first);
        coretest::RecordingListener listener;
        // The listener sits on the root and hears Deleting notices from anywhere below it.
        root.AddListener(Node::Deleting, &listener);
        c.act(*group, *first, *second);
        // Each line must be heard deleting exactly once. Hearing it twice or not at all fails
        // here.
        for (const Node* line : {static_cast<Node*>(first), static_cast<Node*>(second)}) {
            EXPECT_EQ(std::count_if(listener.heard.begin(), listener.heard.end(),
                                    [&](const coretest::Heard& h) { return h.node == line; }),
                      1);
        }
        // When the group itself was deleted the root is empty and the group pointer is gone, so
        // its children are counted only if the group remains.
        const bool groupGone = root.GetChildCount() == 0;
        if (!groupGone) {
            EXPECT_EQ(group->GetChildCount(), 0u);
        }
    }
}
