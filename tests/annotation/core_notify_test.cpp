// Change notification: masks, delivery up the parent chain, muting,
// suppression, batching, and listeners that come and go during a delivery.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/node.h"

namespace annotation {
namespace {

using coretest::Heard;
using coretest::RecordingListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This mask covers every known change code, so each listener registered with it hears everything
// that reaches its node.
constexpr int kAll = Node::kKnownChangeBits;

// group > child > grandchild
struct Chain {
    Node group{"group"};
    // The child and grandchild are handed to the tree by AddChild and are not deleted by the
    // struct itself.
    Node* child = new Node("child");
    Node* grandchild = new Node("grandchild");
    Chain() {
        EXPECT_TRUE(group.AddChild(child));
        EXPECT_TRUE(child->AddChild(grandchild));
    }
};

TEST(Notification, MaskMustHoldEveryBitOfTheCode) {
    struct Case {
        int mask;
        int code;
        bool heard;
    };
    constexpr int kTransformPair = Node::TransformChanging | Node::TransformChanged;  // 0x3
    // A listener hears a code only when its mask holds every bit of that code. A mask of
    // TransformChanging alone therefore misses the combined code, while the pair mask hears each
    // half and the combination.
    const Case cases[] = {
        {kTransformPair, Node::TransformChanging, true},
        {kTransformPair, Node::TransformChanged, true},
        {kTransformPair, Node::VisibilityChanging, false},
        {Node::TransformChanging, kTransformPair, false},
        {kTransformPair, kTransformPair, true},
        {Node::Deleting, Node::Deleting, true},
        {Node::ShapeChanged, Node::ShapeChanged, true},
        {Node::ContentChanged, Node::ContentChanging, false},
    };
    for (const Case& c : cases) {
        Node node;
        RecordingListener listener;
        node.AddListener(c.mask, &listener);
        node.Notify(c.code);
        // The mask and code are printed in hex on failure, so the failing case can be read against
        // the code bits.
        EXPECT_EQ(listener.heard.size(), c.heard ? 1u : 0u) << std::hex << "mask " << c.mask << " code " << c.code;
        // The query methods follow the same all-bits rule as delivery, so they agree with what was
        // actually heard in each case.
        EXPECT_EQ(node.HasListenerFor(c.code), c.heard);
        EXPECT_EQ(node.HasListener(&listener, c.code), c.heard);
        EXPECT_EQ(node.GetListeners(c.code).size(), c.heard ? 1u : 0u);
    }
}

TEST(Notification, AnAncestorHearsTheNodeWhereTheChangeHappened) {
    Chain chain;
    RecordingListener atGroup, atChild, atGrandchild;
    chain.group.AddListener(kAll, &atGroup);
    chain.child->AddListener(kAll, &atChild);
    chain.grandchild->AddListener(kAll, &atGrandchild);
    chain.grandchild->Notify(Node::ContentChanged);
    for (RecordingListener* l : {&atGroup, &atChild, &atGrandchild}) {
        // Every listener up the chain receives the same entry, which names the grandchild as the
        // changed node and is flagged as not batched.
        EXPECT_THAT(l->heard, ElementsAre(Heard{Node::ContentChanged, chain.grandchild, false}));
    }
    // A change of the group does not go down.
    chain.group.Notify(Node::ContentChanged);
    // A notification of the group reaches the group's listener but not the child's: the child
    // still holds one entry while the group now holds two.
    EXPECT_EQ(atChild.heard.size(), 1u);
    EXPECT_EQ(atGroup.heard.size(), 2u);
}

TEST(Notification, NewChildsOwnListenersDoNotHearItsAddition) {
    Node group;
    auto* child = new Node;
    RecordingListener atGroup, atChild;
    group.AddListener(kAll, &atGroup);
    child->AddListener(kAll, &atChild);
    ASSERT_TRUE(group.AddChild(child));
    // The addition is reported to the group's listeners as ChildAdded with the new child as the
    // node, while the child's own listeners receive nothing.
    EXPECT_THAT(atGroup.heard, ElementsAre(Heard{Node::ChildAdded, child, false}));
    EXPECT_THAT(atChild.heard, IsEmpty());
}

TEST(Notification, MutedNodeSendsOnlyItsDeletion) {
    Chain chain;
    RecordingListener atGroup, atChild;
    chain.group.AddListener(kAll, &atGroup);
    chain.child->AddListener(kAll, &atChild);
    chain.child->MuteNotifications(true);
    chain.child->SetLabel("x");
    chain.child->Notify(Node::ChildAdded);
    // While the child is muted, neither its own listeners nor its ancestors' listeners hear its
    // label change or an explicit Notify.
    EXPECT_THAT(atChild.heard, IsEmpty());
    EXPECT_THAT(atGroup.heard, IsEmpty());
    // The address is kept so it can be compared after Delete; it is not dereferenced afterwards.
    Node* child = chain.child;
    child->Delete();
    // The grandchild's deletion passes the muted child, then the child's own.
    EXPECT_THAT(atGroup.heard,
                ElementsAre(Heard{Node::Deleting, chain.grandchild, false}, Heard{Node::Deleting, child, false}));
}

TEST(Notification, MutedAncestorStopsChangesForItselfAndAbove) {
    Chain chain;
    RecordingListener atGroup, atChild, atGrandchild;
    chain.group.AddListener(kAll, &atGroup);
    chain.child->AddListener(kAll, &atChild);
    chain.grandchild->AddListener(kAll, &atGrandchild);
    chain.child->MuteNotifications(true);
    chain.grandchild->SetLabel("x");
    // The grandchild's own listeners still hear both of its content codes, because the mute on the
    // child acts only from the child upward.
    EXPECT_EQ(atGrandchild.heard.size(), 2u);
    EXPECT_THAT(atChild.heard, IsEmpty());
    EXPECT_THAT(atGroup.heard, IsEmpty());
}

TEST(Notification, SuppressedNodeLetsOnlyStructuralCodesThrough) {
    Chain chain;
    RecordingListener atGroup;
    chain.group.AddListener(kAll, &atGroup);
    chain.child->Suppress(true);
    // Turning suppression on is itself reported to the ancestors as SuppressionChanged.
    EXPECT_THAT(atGroup.heard, ElementsAre(Heard{Node::SuppressionChanged, chain.child, false}));
    atGroup.Clear();
    chain.child->SetLabel("x");       // ContentChanging/ContentChanged (0x4000/0x8000): blocked
    chain.grandchild->SetLabel("y");  // blocked at the suppressed ancestor
    EXPECT_THAT(atGroup.heard, IsEmpty());
    Node* grandchild = chain.grandchild;
    // RemoveChild takes the grandchild out of the tree, and this unique_ptr then destroys it at
    // the end of the test.
    std::unique_ptr<Node> keep(grandchild);
    ASSERT_TRUE(chain.child->RemoveChild(grandchild));  // Unlinked (0x40000) passes
    EXPECT_THAT(atGroup.heard, ElementsAre(Heard{Node::Unlinked, grandchild, false}));
    EXPECT_TRUE(chain.child->IsBlocked(Node::ContentChanged));
    EXPECT_FALSE(chain.child->IsBlocked(Node::SuppressionChanged | Node::Deleting));
    // A combined code is blocked as soon as any of its bits is not let through, so Deleting
    // combined with ContentChanged is blocked while Deleting combined with SuppressionChanged
    // passes.
    EXPECT_TRUE(chain.child->IsBlocked(Node::Deleting | Node::ContentChanged));
}

TEST(Notification, BatchDeliversListsByAscendingCodeAtTheFlush) {
    Chain chain;
    auto* sibling = new Node("sibling");
    ASSERT_TRUE(chain.group.AddChild(sibling));
    RecordingListener atGroup;
    chain.group.AddListener(kAll, &atGroup);
    {
        // The guard starts batching at the group and flushes when it goes out of scope, so nothing
        // reaches the group's listener inside this block.
        Node::BatchGuard batch(chain.group);
        EXPECT_TRUE(chain.group.IsBatching());
        chain.grandchild->SetLabel("a");  // ContentChanging (0x4000), ContentChanged (0x8000)
        sibling->SetLabel("b");           // ContentChanging (0x4000), ContentChanged (0x8000)
        chain.child->Suppress(true);      // SuppressionChanged (0x20000)
        chain.child->Suppress(false);     // SuppressionChanged again: one entry per node and code
        EXPECT_THAT(atGroup.heard, IsEmpty());
    }
    EXPECT_FALSE(chain.group.IsBatching());
    // The flush delivers one list per code, in ascending code order. ContentChanging (0x4000) and
    // ContentChanged (0x8000) each carry two nodes, and SuppressionChanged (0x20000) carries one,
    // because the child appears only once despite changing twice.
    EXPECT_THAT(atGroup.listSizes, ElementsAre(2u, 2u, 1u));
    ASSERT_EQ(atGroup.heard.size(), 5u);
    EXPECT_EQ(atGroup.heard[0].code, Node::ContentChanging);
    EXPECT_EQ(atGroup.heard[1].code, Node::ContentChanging);
    EXPECT_EQ(atGroup.heard[2].code, Node::ContentChanged);
    EXPECT_EQ(atGroup.heard[3].code, Node::ContentChanged);
    // Entries delivered at a flush carry true as their third field, unlike direct deliveries.
    EXPECT_EQ(atGroup.heard[4], (Heard{Node::SuppressionChanged, chain.child, true}));
    // A flush with nothing pending delivers nothing.
    atGroup.Clear();
    // BeginBatch and FlushBatch can also be called directly, without a guard.
    chain.group.BeginBatch();
    chain.group.FlushBatch();
    EXPECT_THAT(atGroup.heard, IsEmpty());
}

TEST(Notification, BatchedChangesContinueAboveAtTheFlush) {
    Node top("top");
    auto* group = new Node("group");
    auto* leaf = new Node("leaf");
    ASSERT_TRUE(top.AddChild(group));
    ASSERT_TRUE(group->AddChild(leaf));
    RecordingListener atTop, atLeaf;
    top.AddListener(kAll, &atTop);
    leaf->AddListener(kAll, &atLeaf);
    group->BeginBatch();
    leaf->SetLabel("x");
    // Batching at the group holds a change back only at the group, so the leaf, below the group,
    // delivers to its own listeners at once.
    EXPECT_EQ(atLeaf.heard.size(), 2u);  // the sender's own listeners hear at once
    EXPECT_THAT(atTop.heard, IsEmpty());
    group->FlushBatch();
    // The group's flush passes the kept entries on to the top, which is not batching, marked as
    // batched.
    EXPECT_THAT(atTop.heard,
                ElementsAre(Heard{Node::ContentChanging, leaf, true}, Heard{Node::ContentChanged, leaf, true}));
}

TEST(Notification, NestedBatchGuardsEndAtTheInnerGuard) {
    Chain chain;
    RecordingListener atGroup;
    chain.group.AddListener(kAll, &atGroup);
    {
        Node::BatchGuard outer(chain.group);
        {
            Node::BatchGuard inner(chain.group);
            chain.child->SetLabel("x");
        }
        // The end of the inner guard already flushed the two label codes and ended the batch, even
        // though the outer guard is still alive.
        EXPECT_EQ(atGroup.heard.size(), 2u);
        chain.child->SetLabel("y");  // no batch any more: at once
        EXPECT_EQ(atGroup.heard.size(), 4u);
    }
    // The outer guard's end finds nothing pending and adds no entries.
    EXPECT_EQ(atGroup.heard.size(), 4u);
}

TEST(Notification, DeletionPassesABatchAtOnceAndLeavesNoPendingNode) {
    Node group("group");
    auto* child = new Node("child");
    auto* grandchild = new Node("grandchild");
    auto* other = new Node("other");
    ASSERT_TRUE(group.AddChild(child));
    ASSERT_TRUE(child->AddChild(grandchild));
    ASSERT_TRUE(group.AddChild(other));
    RecordingListener atGroup;
    group.AddListener(kAll, &atGroup);

    group.BeginBatch();
    child->SetLabel("c");
    grandchild->SetLabel("g");
    other->SetLabel("o");
    // Deleting the child also deletes the grandchild beneath it, and these deletions bypass the
    // open batch.
    child->Delete();
    // The deletions are heard at once, deepest first.
    EXPECT_THAT(atGroup.heard,
                ElementsAre(Heard{Node::Deleting, grandchild, false}, Heard{Node::Deleting, child, false}));
    atGroup.Clear();
    group.FlushBatch();
    // Only the surviving node is delivered; the deleted ones left the pending sets.
    EXPECT_THAT(atGroup.heard,
                ElementsAre(Heard{Node::ContentChanging, other, true}, Heard{Node::ContentChanged, other, true}));
}

TEST(Notification, ListenerDeletingANodeDuringTheFlushRemovesItFromLaterCodes) {
    Node group("group");
    auto* a = new Node("a");
    auto* b = new Node("b");
    ASSERT_TRUE(group.AddChild(a));
    ASSERT_TRUE(group.AddChild(b));
    RecordingListener atGroup;
    group.AddListener(kAll, &atGroup);
    // The listener deletes its victim during the ContentChanging delivery. The victim is cleared
    // before the delete, so any later call in the same delivery does nothing.
    struct Deleter : Listener {
        Node* victim = nullptr;
        void OnNodeChanged(int code, Node*) override {
            if (code == Node::ContentChanging && victim != nullptr) {
                Node* v = victim;
                victim = nullptr;
                v->Delete();
            }
        }
    } deleter;
    deleter.victim = b;
    group.AddListener(Node::ContentChanging, &deleter);

    group.BeginBatch();
    a->SetLabel("x");
    b->SetLabel("y");
    group.FlushBatch();
    // b's ContentChanged (0x8000) was pending when b was deleted during the
    // ContentChanging (0x4000) delivery.
    for (const Heard& h : atGroup.heard) {
        if (h.code == Node::ContentChanged) {
            // Only node a appears under ContentChanged, because node b's pending entry was dropped
            // when b was deleted during the earlier code's delivery.
            EXPECT_EQ(h.node, a);
        }
    }
    // The group keeps only node a, which shows that node b was removed from the tree.
    EXPECT_EQ(group.GetChildCount(), 1u);
}

// top > group > {parent > child > grandchild, other}; `elsewhere` is another tree.
struct Batches {
    Node top{"top"};
    // This separate root gives the moving cases a tree outside the batching top and group.
    Node elsewhere{"elsewhere"};
    Node* group = new Node("group");
    Node* parent = new Node("parent");
    Node* child = new Node("child");
    Node* grandchild = new Node("grandchild");
    Node* other = new Node("other");
    Batches() {
        EXPECT_TRUE(top.AddChild(group));
        EXPECT_TRUE(group->AddChild(parent));
        EXPECT_TRUE(group->AddChild(other));
        EXPECT_TRUE(parent->AddChild(child));
        EXPECT_TRUE(child->AddChild(grandchild));
    }
};

// Records "code id" for each node heard, reading the node as a real listener
// would (a node kept past its lifetime shows under the address sanitizer).
struct NamingListener : Listener {
    std::vector<std::string> heard;
    void OnNodeChanged(int code, Node* changed) override {
        std::ostringstream text;
        // Each entry reads as the code in hex followed by the node's id, for example "4000 other".
        text << std::hex << code << ' ' << changed->GetId();
        heard.push_back(text.str());
    }
};

TEST(Notification, ANodeThatLeavesABatchingGroupTakesItsKeptChangesAlong) {
    // Each way out of the group; a node that is not deleted on its way out is
    // then destroyed by its new owner before either batch is flushed.
    struct Case {
        const char* way;
        void (*leave)(Batches&);
        bool deleted;  // on its way out
        std::vector<std::string> heardAtOnce;
    };
    // Only DeleteChild produces an entry heard at once, which is "80000 child". The other ways out
    // produce no entries while either batch is open, and their later Delete of the child is heard
    // by neither listener.
    const Case cases[] = {
        {"RemoveChild", [](Batches& b) { ASSERT_TRUE(b.parent->RemoveChild(b.child)); }, false, {}},
        {"Detach", [](Batches& b) { b.child->Detach(); }, false, {}},
        {"RemoveChildren", [](Batches& b) { b.parent->RemoveChildren(); }, false, {}},
        {"AddChild elsewhere", [](Batches& b) { ASSERT_TRUE(b.elsewhere.AddChild(b.child)); }, false, {}},
        {"InsertChild elsewhere", [](Batches& b) { ASSERT_TRUE(b.elsewhere.InsertChild(b.child, 0)); }, false, {}},
        {"DeleteChild", [](Batches& b) { ASSERT_TRUE(b.parent->DeleteChild(b.child)); }, true, {"80000 child"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Batches b;
        NamingListener atTop, atGroup;
        b.top.AddListener(kAll, &atTop);
        b.group->AddListener(kAll, &atGroup);
        // Kept at the top: the child's and the other node's label changes.
        b.top.BeginBatch();
        b.child->SetLabel("c");
        b.other->SetLabel("o");
        // Kept at the group as well: the grandchild's, below the node that leaves.
        b.group->BeginBatch();
        b.grandchild->SetLabel("g");
        atGroup.heard.clear();
        // The departing node takes with it the entries kept for itself and for the nodes beneath
        // it, at both batching levels.
        c.leave(b);
        if (!c.deleted) {
            b.child->Delete();
        }
        EXPECT_EQ(atGroup.heard, c.heardAtOnce);
        EXPECT_EQ(atTop.heard, c.heardAtOnce);
        atGroup.heard.clear();
        atTop.heard.clear();
        // The group is flushed before the top; the group's flush delivers nothing, since its only
        // kept entries belonged to the grandchild, which left with the child.
        b.group->FlushBatch();
        b.top.FlushBatch();
        EXPECT_THAT(atGroup.heard, IsEmpty());
        // Only the changes of the node that stayed are delivered, first ContentChanging and then
        // ContentChanged.
        EXPECT_THAT(atTop.heard, ElementsAre("4000 other", "8000 other"));
        // Each of the six ways leaves the parent with no children.
        EXPECT_EQ(b.parent->GetChildCount(), 0u);
    }
}

TEST(Notification, ANodeMovedWithinABatchingGroupIsDeliveredAtTheFlush) {
    Batches b;
    RecordingListener atGroup, atTop;
    b.group->AddListener(kAll, &atGroup);
    b.top.AddListener(kAll, &atTop);
    b.group->BeginBatch();
    b.grandchild->SetLabel("g");
    // Both the old parent and the new one lie inside the batching group, so the move's entries
    // stay pending until the flush.
    ASSERT_TRUE(b.other->AddChild(b.child));  // from parent to other, both in the group
    EXPECT_THAT(atGroup.heard, IsEmpty());
    b.group->FlushBatch();
    // The flush delivers the codes in ascending order, so the grandchild's content codes come
    // before ChildAdded and Unlinked for the moved child.
    EXPECT_THAT(
        atGroup.heard,
        ElementsAre(Heard{Node::ContentChanging, b.grandchild, true}, Heard{Node::ContentChanged, b.grandchild, true},
                    Heard{Node::ChildAdded, b.child, true}, Heard{Node::Unlinked, b.child, true}));
    // The top is not batching, so it receives exactly the lists that the group's flush passed
    // upward.
    EXPECT_EQ(atTop.heard, atGroup.heard);
}

TEST(Notification, FlagGuardRestoresOnlyWhatItChanged) {
    Node node;
    {
        Node::FlagGuard guard(node, Node::FlagMuted, true);
        EXPECT_TRUE(node.IsMuted());
    }
    EXPECT_FALSE(node.IsMuted());
    node.MuteNotifications(true);
    { Node::FlagGuard guard(node, Node::FlagMuted, true); }
    EXPECT_TRUE(node.IsMuted());
    {
        Node::FlagGuard guard(node, Node::FlagMuted | Node::FlagAtomic, false);
        EXPECT_FALSE(node.IsMuted());
    }
    // Not all bits were set before: the guard clears both at its end.
    EXPECT_FALSE(node.IsMuted());
    // Unlike the earlier cases, Muted does not return to its set state once this guard ends.
    EXPECT_FALSE(node.IsAtomic());
}

TEST(Notification, MaskWithoutKnownCodeRegistersNothing) {
    auto node = std::make_unique<Node>();
    {
        RecordingListener listener;
        node->AddListener(0, &listener);
        node->AddListener(0x200000, &listener);  // above the 21 known bits
        EXPECT_FALSE(node->HasListeners());
        // The listener does not keep the node either, so either may go first.
        EXPECT_THAT(listener.GetNodes(), IsEmpty());
        // The node is destroyed before the listener, which must be possible because no
        // registration links them.
        node.reset();
    }
    SUCCEED();
}

TEST(Notification, DestroyingAListenerUnregistersItEverywhere) {
    Chain chain;
    auto listener = std::make_unique<RecordingListener>();
    chain.group.AddListener(kAll, listener.get());
    chain.child->AddListener(Node::ContentChanged, listener.get());
    // Because the second mask replaces the first, the child counts once in the listener's node
    // list, which holds two nodes in all.
    chain.child->AddListener(kAll, listener.get());  // a new mask replaces the entry
    EXPECT_TRUE(chain.child->HasListener(listener.get(), Node::ContentChanging));
    EXPECT_EQ(listener->GetNodes().size(), 2u);
    listener.reset();
    // Destroying the listener removes its entries from both the group and the child.
    EXPECT_FALSE(chain.group.HasListeners());
    EXPECT_FALSE(chain.child->HasListeners());
    // This change is sent after the listener is gone and reaches no listener at all.
    chain.child->SetLabel("nobody hears this");

    RecordingListener other;
    chain.child->AddListener(kAll, &other);
    chain.child->RemoveListener(&other);
    // RemoveListener clears the link on both sides, so the listener keeps no record of the node;
    // RemoveAllListeners does the same below.
    EXPECT_THAT(other.GetNodes(), IsEmpty());
    chain.child->AddListener(kAll, &other);
    chain.child->RemoveAllListeners();
    EXPECT_THAT(other.GetNodes(), IsEmpty());
    EXPECT_FALSE(chain.child->HasListeners());
}

TEST(Notification, DestroyingANodeUnregistersItFromItsListeners) {
    RecordingListener listener;
    {
        Node node;
        node.AddListener(kAll, &listener);
        EXPECT_EQ(listener.GetNodes().size(), 1u);
    }
    // Destroying the node removes it from the listener's node list.
    EXPECT_THAT(listener.GetNodes(), IsEmpty());
}

TEST(Notification, CopyListenersTakesEveryEntryWithItsMask) {
    Node source, target;
    RecordingListener l1, l2;
    source.AddListener(Node::ContentChanged, &l1);
    source.AddListener(kAll, &l2);
    target.CopyListeners(source);
    // Copying a node's listeners onto itself adds nothing, so l1 is still linked to exactly two
    // nodes, the source and the target.
    target.CopyListeners(target);
    EXPECT_TRUE(target.HasListener(&l1, Node::ContentChanged));
    EXPECT_FALSE(target.HasListener(&l1, Node::ContentChanging));
    EXPECT_TRUE(target.HasListener(&l2, Node::Deleting));
    EXPECT_EQ(l1.GetNodes().size(), 2u);
}

TEST(Notification, ListenersRemovedOrAddedDuringADelivery) {
    Node node;
    RecordingListener late;
    std::vector<std::unique_ptr<RecordingListener>> owned;
    owned.push_back(std::make_unique<RecordingListener>());
    owned.push_back(std::make_unique<RecordingListener>());
    RecordingListener* first = owned[0].get();
    RecordingListener* second = owned[1].get();
    // Whichever is called first removes the other and adds `late`.
    bool done = false;
    auto interfere = [&](RecordingListener* self, RecordingListener* other) {
        // The callback holds the other listener by value and the node, late and done by reference.
        // The done flag lets only the first call change the registrations.
        self->onChange = [&node, &late, &done, other](int, Node*) {
            if (done) {
                return;
            }
            done = true;
            node.RemoveListener(other);
            node.AddListener(kAll, &late);
        };
    };
    interfere(first, second);
    interfere(second, first);
    node.AddListener(kAll, first);
    node.AddListener(kAll, second);
    node.Notify(Node::ContentChanged);
    // The owned vector keeps the removed listener alive, yet exactly one of the two is called: the
    // one removed during the delivery is skipped.
    EXPECT_EQ(first->heard.size() + second->heard.size(), 1u);
    // A listener added during a delivery is not called in that delivery, only in the next one.
    EXPECT_THAT(late.heard, IsEmpty());
    node.Notify(Node::ContentChanged);
    EXPECT_EQ(late.heard.size(), 1u);
}

TEST(Notification, ListenerThatDeletesItselfOnDeletion) {
    Node group("group");
    auto* child = new Node("child");
    ASSERT_TRUE(group.AddChild(child));

    struct SelfDeleting : Listener {
        int* calls;
        explicit SelfDeleting(int* c) : calls(c) {}
        void OnNodeChanged(int code, Node*) override {
            if (code == Node::Deleting) {
                ++*calls;
                delete this;  // unregisters from the child and the group
            }
        }
    };
    int calls = 0;
    auto* selfDeleting = new SelfDeleting(&calls);
    // The same listener is registered at the child and at the group, so it could be called once at
    // each level.
    child->AddListener(kAll, selfDeleting);
    group.AddListener(kAll, selfDeleting);
    RecordingListener atChild, atGroup;
    child->AddListener(kAll, &atChild);
    group.AddListener(kAll, &atGroup);

    child->Delete();
    // The listener deletes itself at the child's delivery, which removes its group entry before
    // the group's delivery begins.
    EXPECT_EQ(calls, 1);  // heard at the child, gone before the group's delivery
    // The child was destroyed, and its destruction cleared the child from each listener's node
    // list.
    EXPECT_THAT(atChild.GetNodes(), IsEmpty());
    EXPECT_THAT(atGroup.heard, ElementsAre(Heard{Node::Deleting, child, false}));
    EXPECT_EQ(group.GetListeners(Node::Deleting).size(), 1u);  // only atGroup is left
    EXPECT_FALSE(group.HasChildren());
}

TEST(Notification, DefaultListDeliveryCallsTheSingleOperationPerNode) {
    struct SingleOnly : Listener {
        std::vector<Node*> nodes;
        void OnNodeChanged(int, Node* changed) override { nodes.push_back(changed); }
    } single;
    Node group;
    auto* a = new Node;
    auto* b = new Node;
    ASSERT_TRUE(group.AddChild(a));
    ASSERT_TRUE(group.AddChild(b));
    group.AddListener(Node::Unlinked, &single);
    // The unique_ptrs take the children that RemoveChildren unlinks and destroy them at the end of
    // the test.
    std::unique_ptr<Node> ka(a), kb(b);
    group.RemoveChildren();
    // RemoveChildren reports Unlinked for a and b, and the listener receives them in child order,
    // one call per node.
    EXPECT_THAT(single.nodes, ElementsAre(a, b));
}

}  // namespace
}  // namespace annotation
