// Interaction states and the node's selection operations.

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/node.h"
#include "annotation/state.h"

namespace annotation {
namespace {

using coretest::Dot;
using coretest::Heard;
using coretest::RecordingListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every known change bit, so a listener added with this mask hears any notice the node sends; the
// tests that expect silence rely on that.
constexpr int kAll = Node::kKnownChangeBits;

// The table drives each State class through its cycle. For StateNR, which starts at 0 and advances
// to 2, 0, 2, each advance reports true because the value moved. For the base State, every advance
// stays at 0 and reports false.
TEST(InteractionState, AdvanceAndResetPerClass) {
    struct Case {
        std::unique_ptr<State> state;
        const char* name;
        int initial;
        std::vector<int> advances;  // values after each advance from the initial one
        int afterReset;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<State>(), "State", 0, {0, 0}, 0});
    cases.push_back({std::make_unique<StateNR>(), "StateNR", 0, {2, 0, 2}, 0});
    cases.push_back({std::make_unique<StateNS>(), "StateNS", 0, {1, 0, 1}, 0});
    cases.push_back({std::make_unique<StateNSR>(), "StateNSR", 0, {1, 2, 0, 1}, 0});
    // StateS starts at 1, and neither advance nor reset moves it, so every report here is false.
    cases.push_back({std::make_unique<StateS>(), "StateS", 1, {1, 1}, 1});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state->GetName(), c.name);
        EXPECT_EQ(c.state->GetValue(), c.initial);
        EXPECT_EQ(c.state->GetPrevious(), 0);
        int before = c.initial;
        for (int expected : c.advances) {
            // The report must say whether the value moved, and the previous value must be the one
            // before this advance. For example, StateNSR's second advance goes from 1 to 2 with
            // previous 1.
            EXPECT_EQ(c.state->AdvanceAndReport(), expected != before);
            EXPECT_EQ(c.state->GetValue(), expected);
            EXPECT_EQ(c.state->GetPrevious(), before);
            before = expected;
        }
        // The reset is compared with the last advanced value. StateNR ends at 2, so resetting to 0
        // reports true. State ends at 0, so its reset reports false.
        EXPECT_EQ(c.state->ResetAndReport(), c.afterReset != before);
        EXPECT_EQ(c.state->GetValue(), c.afterReset);
    }
}

// Two advances follow StateNSR's cycle 0, 1, 2. The clone must keep the value, the previous value
// and the name, and must go on cycling from 2 back to 0.
TEST(InteractionState, CloneKeepsClassValuePreviousAndName) {
    StateNSR state;
    state.AdvanceAndReport();
    state.AdvanceAndReport();  // value 2, previous 1
    std::unique_ptr<State> clone(state.Clone());
    EXPECT_EQ(clone->GetValue(), 2);
    EXPECT_EQ(clone->GetPrevious(), 1);
    EXPECT_EQ(clone->GetName(), "StateNSR");
    clone->Advance();  // still cycles as a StateNSR
    EXPECT_EQ(clone->GetValue(), 0);

    StateNS renamed;
    // The name set on the object, not the class name, is what the clone carries.
    renamed.SetName("custom");
    EXPECT_EQ(std::unique_ptr<State>(renamed.Clone())->GetName(), "custom");
}

// A default Node holds the base State, whose value never moves, so Select reports false either way
// and no notice is sent.
TEST(InteractionState, SelectOnABaseStateChangesNothing) {
    Node node;
    RecordingListener heard;
    node.AddListener(kAll, &heard);
    EXPECT_FALSE(node.Select(true));
    EXPECT_FALSE(node.Select(false));
    EXPECT_THAT(heard.heard, IsEmpty());
}

// Select(true) advances the state rather than setting it, so a second Select(true) takes StateNS
// from 1 back to 0. Select(false) at 0 reports false, which leaves exactly two StateChanged
// notices.
TEST(InteractionState, SelectingAdvancesAndNotifies) {
    Node node;
    node.SetState(new StateNS);
    RecordingListener heard;
    node.AddListener(kAll, &heard);
    EXPECT_TRUE(node.Select(true));
    EXPECT_EQ(node.GetState()->GetValue(), 1);
    EXPECT_TRUE(node.Select(true));  // selecting again toggles back
    EXPECT_EQ(node.GetState()->GetValue(), 0);
    EXPECT_FALSE(node.Select(false));  // already 0
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::StateChanged, Node::StateChanged));

    // Once the node is not selectable, Select(true) is refused and the value stays at 0.
    node.SetSelectable(false);
    EXPECT_FALSE(node.Select(true));
    EXPECT_EQ(node.GetState()->GetValue(), 0);

    // StateS is fixed at 1, so selecting it changes nothing and reports false.
    Node fixed;
    fixed.SetState(new StateS);
    EXPECT_FALSE(fixed.Select(true));
    EXPECT_EQ(fixed.GetState()->GetValue(), 1);
}

// The listener is added after Select, so the selection's own notice is not counted. SetState first
// resets the old StateNSR from 1 to 0, then sends the replacement pair.
TEST(InteractionState, SetStateDeselectsThenReplaces) {
    Node node;
    node.SetState(new StateNSR);
    node.Select(true);
    RecordingListener heard;
    node.AddListener(kAll, &heard);
    State* replacement = new StateNR;
    node.SetState(replacement);
    EXPECT_EQ(node.GetState(), replacement);
    // The old state was reset (StateChanged, 0x20) before the replacement pair.
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::StateChanged, Node::StateReplacing, Node::StateChanged));

    heard.Clear();
    // A null state is replaced by a fresh base State. The StateNR being dropped sits at 0, so its
    // reset changes nothing and no StateChanged comes before the pair.
    node.SetState(nullptr);
    ASSERT_NE(node.GetState(), nullptr);
    EXPECT_EQ(node.GetState()->GetName(), "State");
    EXPECT_EQ(node.GetState()->GetValue(), 0);
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::StateReplacing, Node::StateChanged));

    node.SetState(node.GetState());  // the same object is kept, not deleted
    EXPECT_EQ(node.GetState()->GetName(), "State");
}

// Three Dots are selected. The root's listener must receive one list notice holding two nodes
// (other and nested), not separate notices. The plain Node "group" passes the request down to
// nested.
TEST(InteractionState, DeselectAllExceptIsOneBatch) {
    Node root;
    auto* group = new Node("group");
    auto* keep = new Dot({}, "keep");
    auto* other = new Dot({}, "other");
    auto* nested = new Dot({}, "nested");
    ASSERT_TRUE(root.AddChild(keep));
    ASSERT_TRUE(root.AddChild(other));
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(nested));
    // The casts give the initializer list a single element type, Node*.
    for (Node* n : {static_cast<Node*>(keep), static_cast<Node*>(other), static_cast<Node*>(nested)}) {
        n->SetState(new StateNS);
        n->Select(true);
    }
    RecordingListener atRoot;
    root.AddListener(kAll, &atRoot);
    root.DeselectAllExcept(keep);
    EXPECT_EQ(keep->GetState()->GetValue(), 1);
    EXPECT_EQ(other->GetState()->GetValue(), 0);
    EXPECT_EQ(nested->GetState()->GetValue(), 0);  // plain groups pass the request on
    EXPECT_THAT(atRoot.listSizes, ElementsAre(2u));
}

// The comparison objects are functors called with a node; StateS gives the value 1.
TEST(InteractionState, ComparisonObjects) {
    Node node;
    node.SetState(new StateS);
    EXPECT_TRUE(StateValueIs(1)(node));
    EXPECT_FALSE(StateValueIs(0)(node));
    EXPECT_TRUE(StateValueIsNot(0)(node));
    EXPECT_TRUE(SelectableIs(true)(node));
    node.SetSelectable(false);
    EXPECT_TRUE(SelectableIs(false)(node));
}

}  // namespace
}  // namespace annotation
