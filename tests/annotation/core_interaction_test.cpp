// Node geometry and interaction: transforms and conversions, bounding boxes,
// hit tolerance, hit tests, picking, collection, handles and handle drags.

#include <cmath>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/node.h"

namespace annotation {
namespace {

using coretest::Dot;
using coretest::Heard;
using coretest::Pred;
using coretest::RecordingListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every listener registered with this mask hears each change code the node knows, so the recorded
// code sequences show the full notification order.
constexpr int kAll = Node::kKnownChangeBits;
constexpr double kPi = 3.141592653589793;

// Each coordinate is compared within 1e-9, which absorbs rounding from composed transforms and
// from rotations by kPi/2.
void ExpectPoint(const Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// root > group (scaled by 2) > dot with one handle at (10, 10) and a pen of width 2.
struct ScaledScene {
    Node root{"root"};
    // The raw pointers are handed to the tree by AddChild in the constructor, and the scene never
    // deletes them itself.
    Node* group = new Node("group");
    Dot* dot = new Dot({Point(10, 10)}, "dot");
    ScaledScene() {
        EXPECT_TRUE(root.AddChild(group));
        EXPECT_TRUE(group->AddChild(dot));
        // After this scaling, one local unit of the dot is two global units, so its handle at (10,
        // 10) lies at (20, 20) globally and three global units of tolerance shrink to 1.5 local
        // units.
        group->Scale(2, 2);
        // Half of this pen width adds 1 local unit to the tolerance, giving 2.5 local units in
        // total.
        dot->SetPenWidth(2);
    }
};

TEST(NodeGeometry, GlobalTransformComposesNodeThenAncestors) {
    Node root;
    auto* group = new Node;
    auto* leaf = new Node;
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(leaf));
    root.SetTransform(AffineTransform(1, 0, 0, 1, 100, 0));
    group->SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
    leaf->SetTransform(AffineTransform(1, 0, 0, 1, 5, 5));
    // (1, 1) -> leaf (6, 6) -> group (12, 12) -> root (112, 12)
    ExpectPoint(leaf->ToGlobal(Point(1, 1)), 112, 12);
    // ToLocal inverts the whole chain, so it takes the global result back to the starting point.
    ExpectPoint(leaf->ToLocal(Point(112, 12)), 1, 1);
    ExpectPoint(leaf->LocalToParent(Point(1, 1)), 6, 6);
    ExpectPoint(leaf->ParentToLocal(Point(6, 6)), 1, 1);
    // Distance conversions use only the linear part of each transform, so (1, 1) is doubled by the
    // group, and the translations of the leaf and the root are dropped.
    ExpectPoint(leaf->ToGlobalDistance(Point(1, 1)), 2, 2);  // no translation
    ExpectPoint(leaf->ToLocalDistance(Point(2, 2)), 1, 1);
    ExpectPoint(group->LocalToParentDistance(Point(1, 0)), 2, 0);
    ExpectPoint(group->ParentToLocalDistance(Point(2, 0)), 1, 0);
    // A length is scaled the same way as a distance: 3 local units become 6 under the group's
    // factor of 2.
    EXPECT_NEAR(leaf->ToGlobalLength(3), 6, 1e-12);
    EXPECT_NEAR(leaf->ToLocalLength(6), 3, 1e-12);
    EXPECT_NEAR(group->LocalToParentLength(3), 6, 1e-12);
    EXPECT_NEAR(group->ParentToLocalLength(6), 3, 1e-12);
    // The result follows later changes at once.
    group->SetTransform(AffineTransform::Identity());
    // With the group reset, (1, 1) goes to (6, 6) at the leaf, stays (6, 6) at the group and
    // becomes (106, 6) at the root, so no global transform from before the change is reused.
    ExpectPoint(leaf->ToGlobal(Point(1, 1)), 106, 6);
}

TEST(NodeGeometry, TransformOperationsNotifyAroundTheChange) {
    Node parent;
    auto* node = new Node;
    ASSERT_TRUE(parent.AddChild(node));
    RecordingListener heard;
    node->AddListener(kAll, &heard);
    // At TransformChanged (0x2) a listener already gets the new global transform.
    std::vector<Point> seenAtChange;
    // During each TransformChanged delivery, the callback converts (1, 0) to global coordinates,
    // which records the transform as the listener sees it at that moment.
    heard.onChange = [&](int code, Node* n) {
        if (code == Node::TransformChanged) {
            seenAtChange.push_back(n->ToGlobal(Point(1, 0)));
        }
    };
    node->SetTransform(AffineTransform(1, 0, 0, 1, 10, 0));
    node->Translate(Point(0, 5));
    node->Scale(3, 3);
    node->Rotate(kPi / 2);
    // Each of the four operations sends TransformChanging (1) before its change and
    // TransformChanged (2) after it.
    EXPECT_THAT(heard.Codes(), ElementsAre(1, 2, 1, 2, 1, 2, 1, 2));
    ASSERT_EQ(seenAtChange.size(), 4u);
    // The pure translation by 10 takes (1, 0) to (11, 0).
    ExpectPoint(seenAtChange[0], 11, 0);
    ExpectPoint(seenAtChange[1], 11, 5);  // the translation acts before the transform
    ExpectPoint(seenAtChange[2], 13, 5);  // so does the scaling
    // The local point (1, 0) is scaled to (3, 0), turned a quarter to (0, 3) and then moved by the
    // translation (10, 5), which gives (10, 8).
    ExpectPoint(seenAtChange[3], 10, 8);  // turned about the position (0, 0)
}

TEST(NodeGeometry, RotationTurnsAboutThePosition) {
    Node node;
    node.SetPosition(Point(10, 0));
    node.Rotate(kPi / 2);
    // The local point (20, 0) lies 10 units from the position (10, 0); a quarter turn carries that
    // offset to (0, 10), giving (10, 10), while the position itself maps to itself.
    ExpectPoint(node.LocalToParent(Point(20, 0)), 10, 10);
    ExpectPoint(node.LocalToParent(Point(10, 0)), 10, 0);

    Node other;
    // RotateAbout moves the position to the given pivot. The origin lies (-5, -5) from the pivot,
    // and a half turn carries it to (+5, +5), which is (10, 10).
    other.RotateAbout(kPi, Point(5, 5));
    EXPECT_EQ(other.GetPosition(), Point(5, 5));
    ExpectPoint(other.LocalToParent(Point(0, 0)), 10, 10);
}

TEST(NodeGeometry, HitToleranceIsThreeGlobalUnitsPlusHalfThePen) {
    ScaledScene scene;
    // Under the group's scale of 2, the three global units become 1.5 local units, and half the
    // pen width of 2 adds 1.
    EXPECT_NEAR(scene.dot->GetHitTolerance(), 1.5 + 1.0, 1e-12);
    // The dot's tolerance follows a change of its ancestor's transform: with identity, three
    // global units are three local units.
    scene.group->SetTransform(AffineTransform::Identity());
    EXPECT_NEAR(scene.dot->GetHitTolerance(), 3.0 + 1.0, 1e-12);
    scene.dot->SetPenWidth(6);
    EXPECT_NEAR(scene.dot->GetHitTolerance(), 3.0 + 3.0, 1e-12);
}

TEST(NodeGeometry, HitTestUnderAScaledTransform) {
    ScaledScene scene;
    // The handle lies at (20, 20) globally; the tolerance is 2.5 local = 5 global units.
    struct Case {
        Point global;
        bool hit;
    };
    // The tolerance is a Euclidean distance that includes its edge. (25, 20) lies exactly 5 away
    // and is a hit. (23.5, 23.5) lies about 4.95 away and is a hit, while (23.6, 23.6) lies about
    // 5.09 away and misses.
    const Case cases[] = {
        {Point(20, 20), true},      {Point(25, 20), true},     {Point(20, 15), true},  {Point(25.1, 20), false},
        {Point(23.6, 23.6), false}, {Point(23.5, 23.5), true}, {Point(40, 40), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene.root.HitTestGlobal(c.global), c.hit) << c.global.x << "," << c.global.y;
        // Neither the root nor the group is atomic, so a pick returns the dot itself rather than
        // an ancestor.
        EXPECT_EQ(scene.root.PickGlobal(c.global), c.hit ? scene.dot : nullptr);
        // The dot has a single handle, so a hit reports index 0 and a miss reports -1.
        EXPECT_EQ(scene.dot->HitTestHandleGlobal(c.global), c.hit ? 0 : -1);
    }
    // The root has an identity transform, so the root's coordinates passed to the group equal the
    // global ones.
    EXPECT_TRUE(scene.group->HitTestFromParent(Point(25, 20)));
    // In the group's own space the handle sits at (10, 10), and (12.5, 10) lies exactly the 2.5
    // local units of tolerance away.
    EXPECT_TRUE(scene.group->HitTest(Point(12.5, 10)));
}

TEST(NodeGeometry, HiddenOrSuppressedNodesAreNeverHit) {
    enum Mode { kHidden, kSuppressed, kGroupHidden, kGroupSuppressed };
    for (Mode mode : {kHidden, kSuppressed, kGroupHidden, kGroupSuppressed}) {
        SCOPED_TRACE(mode);
        // A fresh scene is built for each mode, so the flags set in one mode do not carry over
        // into the next.
        ScaledScene scene;
        switch (mode) {
            case kHidden:
                scene.dot->SetVisible(false);
                break;
            case kSuppressed:
                scene.dot->Suppress(true);
                break;
            case kGroupHidden:
                scene.group->SetVisible(false);
                break;
            case kGroupSuppressed:
                scene.group->Suppress(true);
                break;
        }
        EXPECT_FALSE(scene.root.HitTestGlobal(Point(20, 20)));
        EXPECT_EQ(scene.root.PickGlobal(Point(20, 20)), nullptr);
        NodeList at;
        scene.root.CollectAtGlobal(at, Point(20, 20));
        EXPECT_THAT(at, IsEmpty());
        NodeList inRect;
        scene.root.CollectInRect(inRect, Rect(0, 0, 100, 100));
        EXPECT_THAT(inRect, IsEmpty());
        // The dot's own handle queries are checked only when the dot itself is hidden or
        // suppressed; when only the group is, they are left unchecked.
        if (mode == kHidden || mode == kSuppressed) {
            EXPECT_EQ(scene.dot->HitTestHandle(Point(10, 10)), -1);
            EXPECT_THAT(scene.dot->GetHandlesInRect(Rect(0, 0, 100, 100)), IsEmpty());
        }
    }
}

TEST(NodeGeometry, PickingFindsTheTopmostAcceptedNode) {
    Node root;
    auto* below = new Dot({Point(5, 5)}, "below");
    auto* above = new Dot({Point(5, 5)}, "above");
    ASSERT_TRUE(root.AddChild(below));
    ASSERT_TRUE(root.AddChild(above));
    // The child added later lies above the earlier one, and the pick returns the topmost match.
    EXPECT_EQ(root.PickGlobal(Point(5, 5)), above);
    Pred notAbove([](const Node& n) { return n.GetId() != "above"; });
    // The predicate rejects the top node, so the pick falls through to the node beneath it at the
    // same point.
    EXPECT_EQ(root.PickGlobal(Point(5, 5), &notAbove), below);
    NodeList all;
    root.CollectAtGlobal(all, Point(5, 5));
    // The collected nodes are listed topmost first, the reverse of the order in which they were
    // added.
    EXPECT_THAT(all, ElementsAre(above, below));
    NodeList some;
    // The root has no transform, so the local point given to CollectAt is also the global point.
    root.CollectAt(some, Point(5, 5), &notAbove);
    EXPECT_THAT(some, ElementsAre(below));
}

TEST(NodeGeometry, AnAtomicGroupIsPickedWholeOnlyWhenAccepted) {
    Node root;
    auto* piece = new Node("piece");
    piece->SetAtomic(true);
    auto* part = new Dot({Point(5, 5)}, "part");
    ASSERT_TRUE(piece->AddChild(part));
    ASSERT_TRUE(root.AddChild(piece));
    // The atomic group is returned in place of its child, because picking stops at an atomic node
    // that is accepted.
    EXPECT_EQ(root.PickGlobal(Point(5, 5)), piece);
    Pred dotsOnly([](const Node& n) { return n.GetId() == "part"; });
    // The predicate rejects the atomic group but accepts its child, so the pick descends and
    // returns the child.
    EXPECT_EQ(root.PickGlobal(Point(5, 5), &dotsOnly), part);
    EXPECT_EQ(root.PickGlobal(Point(50, 50)), nullptr);
}

TEST(NodeGeometry, RubberBandCollectsAtomicNodesInsideTheRectangle) {
    Node root;
    auto* group = new Node;  // not atomic: passes the rectangle on
    group->Translate(Point(10, 0));
    auto* inside = new Dot({Point(0, 0), Point(10, 10)}, "inside");  // global (10,0)-(20,10)
    auto* across = new Dot({Point(0, 0), Point(30, 10)}, "across");  // global (10,0)-(40,10)
    auto* edge = new Dot({Point(-10, 0), Point(10, 20)}, "edge");    // global (0,0)-(20,20)
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(inside));
    ASSERT_TRUE(group->AddChild(across));
    ASSERT_TRUE(group->AddChild(edge));
    NodeList list;
    // Each box is measured in global coordinates after the group's shift of 10. The box of
    // "across" reaches x = 40, past the rectangle's right side at 20, so it is left out. The box
    // of "edge" exactly fills the rectangle and is kept.
    root.CollectInRect(list, Rect(0, 0, 20, 20));  // edges count as inside
    // As in CollectAtGlobal, the nodes come topmost first, so "edge", added last, comes first.
    EXPECT_THAT(list, ElementsAre(edge, inside));
}

TEST(NodeGeometry, BoundingBoxes) {
    Node empty;
    // A node with no content and no children yields a zero rectangle at the origin.
    EXPECT_EQ(empty.GetBoundingBox(), Rect(0, 0, 0, 0));

    Node root;
    auto* group = new Node;
    auto* a = new Dot({Point(0, 0), Point(10, 5)});
    auto* b = new Dot({Point(0, 0), Point(2, 2)});
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(a));
    ASSERT_TRUE(group->AddChild(b));
    b->Translate(Point(20, 20));
    group->Scale(2, 2);
    root.Translate(Point(1, 1));
    // In the group's own space: the children under their own transforms.
    EXPECT_EQ(group->GetBoundingBox(), Rect(0, 0, 22, 22));
    // The group's scaling of 2 doubles the size in the parent's space to 44 by 44, and the root's
    // shift of (1, 1) moves only the global box.
    EXPECT_EQ(group->GetParentBoundingBox(), Rect(0, 0, 44, 44));
    EXPECT_EQ(group->GetGlobalBoundingBox(), Rect(1, 1, 44, 44));
    EXPECT_EQ(group->GetParentDrawnBoundingBox(), Rect(0, 0, 44, 44));
    EXPECT_EQ(group->GetGlobalDrawnBoundingBox(), Rect(1, 1, 44, 44));
    const AffineTransform shift(1, 0, 0, 1, 100, 0);
    // Passing a transform yields the local box mapped by that transform, so the shift moves x from
    // 0 to 100.
    EXPECT_EQ(group->GetBoundingBox(&shift), Rect(100, 0, 22, 22));
}

TEST(NodeGeometry, HandleQueries) {
    Node root;
    auto* dot = new Dot({Point(0, 0), Point(1, 0), Point(10, 10)});
    ASSERT_TRUE(root.AddChild(dot));
    // The root has no transform, so the tolerance is 3 global units plus half the pen width of 2,
    // which is 4.
    dot->SetPenWidth(2);  // tolerance 4
    EXPECT_EQ(dot->GetHandleCount(), 3);
    EXPECT_EQ(dot->GetHandle(2), Point(10, 10));
    // An index past the end and a negative index both yield (0, 0).
    EXPECT_EQ(dot->GetHandle(3), Point(0, 0));
    EXPECT_EQ(dot->GetHandle(-1), Point(0, 0));
    // (0.5, 0) is within 4 of both handle 0 and handle 1, and the lower index is reported.
    EXPECT_EQ(dot->HitTestHandle(Point(0.5, 0)), 0);  // the first of two near handles
    EXPECT_EQ(dot->HitTestHandle(Point(14, 10)), 2);  // exactly at the tolerance
    EXPECT_EQ(dot->HitTestHandle(Point(14.01, 10)), -1);
    // The root is the identity, so the parent's point (10, 13) lies 3 from handle 2 and is a hit.
    EXPECT_EQ(dot->HitTestHandleFromParent(Point(10, 13)), 2);

    root.Translate(Point(5, 5));  // handles at (5,5), (6,5), (15,15) globally
    // Rect(5, 5, 10, 10) covers x and y from 5 up to but not including 15, so the handle at (15,
    // 15) is left out.
    EXPECT_THAT(dot->GetHandlesInRect(Rect(5, 5, 10, 10)), ElementsAre(0, 1));  // right/bottom edge excluded
    EXPECT_THAT(dot->GetHandlesInRect(Rect(5, 5, 10.5, 10.5)), ElementsAre(0, 1, 2));
    // The left edge at 5.5 excludes the handle at (5, 5), while the handle at (6, 5) on the top
    // edge is kept.
    EXPECT_THAT(dot->GetHandlesInRect(Rect(5.5, 5, 10, 10)), ElementsAre(1));
}

TEST(NodeGeometry, DragHandlesIsOneMutedChange) {
    Dot dot({Point(0, 0), Point(1, 1)});
    RecordingListener heard;
    dot.AddListener(kAll, &heard);
    // The offset is added to each listed handle: (0, 0) becomes (2, 3) and (1, 1) becomes (3, 4).
    // The result gives each requested index in order, with -1 for the index 5 that has no handle.
    EXPECT_THAT(dot.DragHandles({1, 5, 0}, Point(2, 3)), ElementsAre(1, -1, 0));
    EXPECT_EQ(dot.GetHandle(0), Point(2, 3));
    EXPECT_EQ(dot.GetHandle(1), Point(3, 4));
    // The single moves' own notifications are swallowed by the mute.
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::HandlesDragging, Node::HandlesDragged));
    // The mute lasts only for the drag, and the node's muted state afterwards is false again.
    EXPECT_FALSE(dot.IsMuted());

    heard.Clear();
    // An empty list moves nothing, yet it still sends the HandlesDragging and HandlesDragged pair.
    EXPECT_THAT(dot.DragHandles({}, Point(1, 1)), IsEmpty());
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::HandlesDragging, Node::HandlesDragged));

    Node plain;
    // A plain node has no handles, so a single drag and every entry of a list drag report -1.
    EXPECT_EQ(plain.DragHandle(0, Point(1, 1)), -1);
    EXPECT_THAT(plain.DragHandles({0}, Point(1, 1)), ElementsAre(-1));
}

TEST(NodeGeometry, InvalidationMarksTheWholeSubtree) {
    Node root;
    auto* child = new Node;
    ASSERT_TRUE(root.AddChild(child));
    // Both flags are cleared first by hand, so that any flag seen afterwards must have been set by
    // the invalidation call.
    root.Set(Node::FlagGlobalTransformStale | Node::FlagToleranceStale, false);
    child->Set(Node::FlagGlobalTransformStale | Node::FlagToleranceStale, false);
    root.InvalidateTolerance();
    EXPECT_TRUE(child->Has(Node::FlagToleranceStale));
    // InvalidateTolerance marks only the tolerance as stale down the subtree and leaves the global
    // transform flag alone.
    EXPECT_FALSE(child->Has(Node::FlagGlobalTransformStale));
    root.InvalidateGeometry();
    EXPECT_TRUE(child->Has(Node::FlagGlobalTransformStale));
}

}  // namespace
}  // namespace annotation
