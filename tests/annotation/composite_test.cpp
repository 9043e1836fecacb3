// The composite: one annotation made of several, with muted children, handles
// numbered across its children, whole-piece selection, picking and collection,
// and ungrouping that keeps everything in place on screen.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/composite.h"
#include "annotation/listener.h"
#include "annotation/shape_doubles.h"

using namespace annotation;

namespace {

struct Recorder : Listener {
    std::vector<std::pair<int, Node*>> heard;
    void OnNodeChanged(int code, Node* changed) override { heard.emplace_back(code, changed); }
    int Count(int code) const {
        int n = 0;
        for (const auto& entry : heard) n += entry.first == code ? 1 : 0;
        return n;
    }
};

// A shape that moves its handle by the vector and answers the index.
class Movable : public PointsDouble<Movable> {
public:
    using PointsDouble::PointsDouble;
    int DragHandle(int index, const Point& vector) override {
        if (index < 0 || index >= GetPointCount()) return -1;
        handles_[index] = Point(handles_[index].x + vector.x, handles_[index].y + vector.y);
        return index;
    }
    // Hit within three units of a handle point.
    bool HitTest(const Point& local) const override {
        if (!IsInteractive()) return false;
        for (const Point& handle : handles_) {
            if (handle.IsNear(local, 3.0)) return true;
        }
        return false;
    }
};

Movable* TwoPoints() { return new Movable({Point(0, 0), Point(10, 0)}); }
Movable* ThreePoints() { return new Movable({Point(20, 20), Point(30, 20), Point(30, 30)}); }

}  // namespace

TEST(Composite, IsAtomicAndAttachesOnlyAtTheEnd) {
    Composite composite;
    EXPECT_TRUE(composite.IsAtomic());
    EXPECT_TRUE(composite.GetId().empty());
    EXPECT_EQ(composite.AsComposite(), &composite);
    EXPECT_EQ(composite.AsGroup(), nullptr);
    EXPECT_EQ(composite.AsDrawable(), nullptr);
    std::unique_ptr<Node> loose(TwoPoints());
    EXPECT_FALSE(composite.InsertChild(loose.get(), 0));
    EXPECT_FALSE(composite.HasChildren());
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_FALSE(composite.AddChild(nullptr));
}

TEST(Composite, ChildrenAreMutedAndTheCompositeSpeaksForThem) {
    Node root;
    auto* composite = new Composite;
    ASSERT_TRUE(root.AddChild(composite));
    Recorder atRoot;
    root.AddListener(Node::kKnownChangeBits, &atRoot);

    auto* child = TwoPoints();
    Recorder atChild;
    child->AddListener(Node::ContentChanging | Node::ContentChanged, &atChild);
    ASSERT_TRUE(composite->AddChild(child));
    EXPECT_TRUE(child->IsMuted());
    atRoot.heard.clear();

    child->SetLabel("renamed");  // muted: heard by nobody
    EXPECT_TRUE(atChild.heard.empty());
    EXPECT_TRUE(atRoot.heard.empty());

    // A handle drag is announced by the composite, to its ancestors and to the
    // listeners it took over from the child.
    composite->DragHandle(1, Point(1, 1));
    EXPECT_EQ(atRoot.Count(Node::ContentChanging), 1);
    EXPECT_EQ(atRoot.Count(Node::ContentChanged), 1);
    ASSERT_EQ(atChild.heard.size(), 2u);
    EXPECT_EQ(atChild.heard[0], std::make_pair(int{Node::ContentChanging}, static_cast<Node*>(composite)));
    EXPECT_EQ(atChild.heard[1], std::make_pair(int{Node::ContentChanged}, static_cast<Node*>(composite)));
    EXPECT_TRUE(composite->HasListener(&atChild, Node::ContentChanging));
}

TEST(Composite, HandlesAreNumberedAcrossTheChildren) {
    Composite composite;
    ASSERT_TRUE(composite.AddChild(TwoPoints()));
    ASSERT_TRUE(composite.AddChild(ThreePoints()));
    EXPECT_EQ(composite.GetHandleCount(), 5);
    EXPECT_EQ(composite.GetHandle(3), Point(30, 20));  // the second child's handle 1
    EXPECT_EQ(composite.GetHandle(1), Point(10, 0));
    EXPECT_EQ(composite.GetHandle(5), Point(0, 0));
    EXPECT_EQ(composite.GetHandle(-1), Point(0, 0));

    // A rectangle over the first child's handle 1 and the second child's handle 0.
    EXPECT_EQ(composite.GetHandlesInRect(Rect(5, -5, 20, 30)), (std::vector<int>{1, 2}));
    EXPECT_EQ(composite.HitTestHandle(Point(30.5, 30)), 4);
    EXPECT_EQ(composite.HitTestHandle(Point(0, 1)), 0);
    EXPECT_EQ(composite.HitTestHandle(Point(50, 50)), -1);

    composite.SetVisible(false, false);
    EXPECT_EQ(composite.HitTestHandle(Point(0, 1)), -1);
    EXPECT_TRUE(composite.GetHandlesInRect(Rect(-100, -100, 200, 200)).empty());
}

TEST(Composite, DraggingAHandleMovesTheCoveringChildAndRecentres) {
    Composite composite;
    ASSERT_TRUE(composite.AddChild(TwoPoints()));
    auto* second = ThreePoints();
    second->SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));  // its space is half the composite's
    ASSERT_TRUE(composite.AddChild(second));
    Recorder heard;
    composite.AddListener(Node::kKnownChangeBits, &heard);

    // Beyond the handles: answered unchanged, nothing moves, nothing is sent.
    EXPECT_EQ(composite.DragHandle(7, Point(4, 4)), 7);
    EXPECT_TRUE(heard.heard.empty());

    EXPECT_EQ(composite.DragHandle(3, Point(4, 6)), 3);
    EXPECT_EQ(second->GetHandle(1), Point(32, 23));  // the vector halved in the child's space
    EXPECT_EQ(heard.Count(Node::ContentChanging), 1);
    EXPECT_EQ(heard.Count(Node::ContentChanged), 1);
    // The position is the centre of the content's box: x 0..64, y 0..60.
    EXPECT_EQ(composite.GetPosition(), Point(32, 30));

    // Several handles at once: one announcement pair, the answers in order.
    heard.heard.clear();
    EXPECT_EQ(composite.DragHandles({0, 4}, Point(1, 0)), (std::vector<int>{0, 4}));
    EXPECT_EQ(heard.Count(Node::HandlesDragging), 1);
    EXPECT_EQ(heard.Count(Node::ContentChanging), 0);  // muted while the single handles move
}

TEST(Composite, PositionFollowsTheContentAndStateIsTakenOver) {
    Composite composite;
    EXPECT_EQ(composite.GetState()->GetName(), "State");
    auto* first = TwoPoints();
    first->SetState(new StateNSR);
    ASSERT_TRUE(composite.AddChild(first));
    EXPECT_EQ(composite.GetPosition(), Point(5, 0));
    // The child's state class differs from the composite's: the composite takes
    // a clone, and every child gets a clone of that.
    EXPECT_EQ(composite.GetState()->GetName(), "StateNSR");
    EXPECT_EQ(first->GetState()->GetName(), "StateNSR");
    // A child with yet another class: the composite takes that one over, and
    // hands it to every child, the earlier one included.
    auto* second = ThreePoints();
    second->SetState(new StateNS);
    ASSERT_TRUE(composite.AddChild(second));
    EXPECT_EQ(composite.GetPosition(), Point(15, 15));
    EXPECT_EQ(composite.GetState()->GetName(), "StateNS");
    EXPECT_EQ(first->GetState()->GetName(), "StateNS");
    EXPECT_EQ(second->GetState()->GetName(), "StateNS");
    EXPECT_NE(first->GetState(), second->GetState());
}

TEST(Composite, SelectionGoesThroughTheChildren) {
    Composite empty;
    EXPECT_FALSE(empty.Select(true));

    Composite composite;
    ASSERT_TRUE(composite.AddChild(TwoPoints()));
    ASSERT_TRUE(composite.AddChild(ThreePoints()));
    composite.SetState(new StateNS);  // a clone for every child
    for (Node* child : composite.GetChildren()) EXPECT_EQ(child->GetState()->GetName(), "StateNS");
    Recorder heard;
    composite.AddListener(Node::StateChanged, &heard);

    EXPECT_TRUE(composite.Select(true));
    EXPECT_EQ(composite.GetState()->GetValue(), 1);
    for (Node* child : composite.GetChildren()) EXPECT_EQ(child->GetState()->GetValue(), 1);
    EXPECT_EQ(heard.Count(Node::StateChanged), 1);
    EXPECT_TRUE(composite.Select(false));
    EXPECT_EQ(composite.GetState()->GetValue(), 0);
    EXPECT_FALSE(composite.Select(false));  // no child changed
    EXPECT_EQ(heard.Count(Node::StateChanged), 2);

    composite.SetSelectable(false);
    EXPECT_FALSE(composite.Select(true));
    EXPECT_EQ(composite.GetState()->GetValue(), 0);
}

TEST(Composite, StyleReachesEveryChild) {
    Composite composite;
    ASSERT_TRUE(composite.AddChild(TwoPoints()));
    ASSERT_TRUE(composite.AddChild(ThreePoints()));
    Style style;
    style.pen = wxPen(*wxBLUE, 4);
    composite.SetStyle(style);
    EXPECT_EQ(composite.GetStyle().GetPenWidth(), 4);
    for (Node* child : composite.GetChildren()) {
        EXPECT_EQ(child->GetStyle().GetPenWidth(), 4);
        EXPECT_EQ(child->GetStyle().GetPenColour(), *wxBLUE);
    }
}

TEST(Composite, IsPickedAndCollectedAsAWholeWhenThePredicateAcceptsIt) {
    Node root;
    auto* composite = new Composite;
    auto* first = TwoPoints();
    first->SetLabel("first");
    ASSERT_TRUE(composite->AddChild(first));
    ASSERT_TRUE(composite->AddChild(ThreePoints()));
    ASSERT_TRUE(root.AddChild(composite));

    // A hit on a child picks the whole composite, unless the predicate rejects
    // composites: then the composite is searched and the child is picked.
    EXPECT_EQ(root.Pick(Point(10, 1)), composite);
    struct NotComposite : NodePred {
        bool Matches(const Node& node) const override { return node.AsComposite() == nullptr; }
    };
    NotComposite rejectComposites;
    EXPECT_EQ(root.Pick(Point(10, 1), &rejectComposites), first);
    EXPECT_EQ(root.Pick(Point(50, 50)), nullptr);

    NodeList collected;
    root.CollectInRect(collected, Rect(-1, -1, 40, 40));
    EXPECT_EQ(collected, NodeList{composite});
    collected.clear();
    root.CollectInRect(collected, Rect(-1, -1, 15, 15));  // only the first child inside
    EXPECT_TRUE(collected.empty());
    composite->Suppress(true);
    root.CollectInRect(collected, Rect(-100, -100, 400, 400));
    EXPECT_TRUE(collected.empty());
}

TEST(Composite, UngroupKeepsTheChildrenInPlaceAtTheEndOfTheParent) {
    Composite alone;
    ASSERT_TRUE(alone.AddChild(TwoPoints()));
    alone.Ungroup();  // no parent: nothing
    EXPECT_EQ(alone.GetChildCount(), 1u);

    Node root;
    auto* before = new Node("before");
    ASSERT_TRUE(root.AddChild(before));
    auto* composite = new Composite;
    ASSERT_TRUE(root.AddChild(composite));
    ASSERT_TRUE(root.AddChild(new Node("after")));
    auto* first = TwoPoints();
    auto* second = ThreePoints();
    second->SetTransform(AffineTransform(2, 0, 0, 2, 0, 0));
    ASSERT_TRUE(composite->AddChild(first));
    ASSERT_TRUE(composite->AddChild(second));
    composite->SetState(new StateNS);
    composite->Select(true);
    composite->SetTransform(AffineTransform(1, 0, 0, 1, 100, 50));
    Recorder old;
    composite->AddListener(Node::kKnownChangeBits, &old);
    const Point firstOnScreen = first->ToGlobal(Point(10, 0));
    const Point secondOnScreen = second->ToGlobal(Point(30, 30));

    composite->Ungroup();
    EXPECT_FALSE(composite->HasChildren());
    EXPECT_EQ(composite->GetParent(), &root);
    ASSERT_EQ(root.GetChildCount(), 5u);
    EXPECT_EQ(root.GetChild(3), first);
    EXPECT_EQ(root.GetChild(4), second);
    EXPECT_EQ(first->ToGlobal(Point(10, 0)), firstOnScreen);
    EXPECT_EQ(second->ToGlobal(Point(30, 30)), secondOnScreen);
    for (Node* child : {static_cast<Node*>(first), static_cast<Node*>(second)}) {
        EXPECT_FALSE(child->IsMuted());
        EXPECT_EQ(child->GetState()->GetValue(), 0);
    }
    EXPECT_FALSE(composite->HasListeners());
}

TEST(Composite, CopiesAndAssignment) {
    Composite composite;
    composite.SetLabel("pair");
    ASSERT_TRUE(composite.AddChild(TwoPoints()));
    ASSERT_TRUE(composite.AddChild(ThreePoints()));
    std::unique_ptr<Node> copy(composite.Clone());
    ASSERT_NE(copy->AsComposite(), nullptr);
    EXPECT_EQ(copy->GetLabel(), "pair");
    EXPECT_EQ(copy->GetChildCount(), 2u);
    EXPECT_EQ(copy->GetHandleCount(), 5);

    // Assignment takes only from another composite.
    Composite target;
    Node group;
    group.SetLabel("group");
    target.Assign(group);
    EXPECT_TRUE(target.GetLabel().empty());
    target.Assign(composite);
    EXPECT_EQ(target.GetLabel(), "pair");
    EXPECT_EQ(target.GetChildCount(), 2u);
    target.Assign(target);
    EXPECT_EQ(target.GetChildCount(), 2u);
}
