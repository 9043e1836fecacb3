// The node tree: attaching, unlinking, deleting, searching, reordering,
// copying, labels, attributes, style, visibility and suppression, each with the
// notifications it sends.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/node.h"
#include "annotation/state.h"

namespace annotation {
namespace {

using coretest::Dot;
using coretest::Heard;
using coretest::Pred;
using coretest::RecordingListener;
using ::testing::ElementsAre;

// Every known change bit, so listeners added with it hear any notice.
constexpr int kAll = Node::kKnownChangeBits;

// A root with three children a, b, c; b has one child b1. The root owns them.
struct Tree {
    // The root is deleted in the destructor, and its Delete reaches everything still below it. A
    // test that gives a member to a unique_ptr unlinks it from the root first.
    Node* root = new Node("root");
    Node* a = new Node("a");
    Node* b = new Node("b");
    Node* c = new Node("c");
    Node* b1 = new Node("b1");
    Tree() {
        EXPECT_TRUE(root->AddChild(a));
        EXPECT_TRUE(root->AddChild(b));
        EXPECT_TRUE(root->AddChild(c));
        EXPECT_TRUE(b->AddChild(b1));
    }
    ~Tree() { root->Delete(); }
    // Lists the ids of the direct children in child order; the insert and reorder tests check
    // order with it.
    std::vector<std::string> Ids(const Node* n) const {
        std::vector<std::string> ids;
        for (const Node* child : n->GetChildren()) {
            ids.push_back(child->GetId());
        }
        return ids;
    }
};

TEST(NodeTree, ConstructionDefaults) {
    Node node("n1");
    // FlagVisible, FlagSelectable, FlagGeneral1 to 3, FlagGlobalTransformStale
    // and FlagToleranceStale.
    EXPECT_EQ(node.GetFlags(), 0x63D);
    EXPECT_TRUE(node.IsVisible());
    EXPECT_FALSE(node.IsAtomic());
    EXPECT_TRUE(node.IsSelectable());
    EXPECT_FALSE(node.IsMuted());
    EXPECT_EQ(node.GetId(), "n1");
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_TRUE(node.GetTransform().IsIdentity());
    ASSERT_NE(node.GetState(), nullptr);
    EXPECT_EQ(node.GetState()->GetName(), "State");
    EXPECT_EQ(node.GetStyle().GetPenWidth(), -1);
    EXPECT_EQ(node.GetTypeName(), "Node");
    // A plain Node answers AsGroup with itself, unlike Dot, which overrides both forms of AsGroup
    // to return null.
    EXPECT_EQ(node.AsGroup(), &node);
    EXPECT_EQ(node.AsComposite(), nullptr);
    EXPECT_EQ(node.AsDrawable(), nullptr);
}

// Each refused attach returns false and leaves both the tree and the root's listener untouched;
// any unlink or addition below the root would have been heard.
TEST(NodeTree, AttachRefusalsChangeNothing) {
    Tree t;
    RecordingListener heard;
    t.root->AddListener(kAll, &heard);
    EXPECT_FALSE(t.root->AddChild(nullptr));
    EXPECT_FALSE(t.root->AddChild(t.a));        // already a child
    EXPECT_FALSE(t.root->InsertChild(t.a, 0));  // already a child
    EXPECT_FALSE(t.root->AddChild(t.root));     // itself
    EXPECT_FALSE(t.b1->AddChild(t.root));       // an ancestor: would make a cycle
    EXPECT_FALSE(t.b1->InsertChild(t.b, 0));    // the parent
    // A node cannot become its own child either.
    EXPECT_FALSE(t.b->InsertChild(t.b, 0));
    EXPECT_THAT(t.Ids(t.root), ElementsAre("a", "b", "c"));
    EXPECT_EQ(t.b1->GetParent(), t.b);
    EXPECT_EQ(t.root->GetParent(), nullptr);
    EXPECT_TRUE(heard.heard.empty());
}

// Valid indices run from 0 to the child count. After x is appended at 3, the order is a, b, c, x.
// Inserting y at 0 gives y, a, b, c, x. Inserting z at 2 then gives y, a, z, b, c, x. GetChild
// past the end returns null.
TEST(NodeTree, InsertAtIndices) {
    Tree t;
    auto* x = new Node("x");
    auto* y = new Node("y");
    auto* z = new Node("z");
    EXPECT_FALSE(t.root->InsertChild(x, 4));  // one above the count
    EXPECT_EQ(x->GetParent(), nullptr);
    EXPECT_TRUE(t.root->InsertChild(x, 3));  // the count appends
    EXPECT_TRUE(t.root->InsertChild(y, 0));
    EXPECT_TRUE(t.root->InsertChild(z, 2));  // before the child at 2
    EXPECT_THAT(t.Ids(t.root), ElementsAre("y", "a", "z", "b", "c", "x"));
    EXPECT_EQ(t.root->GetChild(5), x);
    EXPECT_EQ(t.root->GetChild(6), nullptr);
}

// The root is an ancestor of both b and a, so it hears the unlink from b and then the addition
// under a, in that order.
TEST(NodeTree, MovingAChildNotifiesOldAndNewParent) {
    Tree t;
    RecordingListener atRoot, atA, atB, atMoved;
    t.root->AddListener(kAll, &atRoot);
    t.a->AddListener(kAll, &atA);
    t.b->AddListener(kAll, &atB);
    t.b1->AddListener(kAll, &atMoved);

    ASSERT_TRUE(t.a->AddChild(t.b1));
    EXPECT_EQ(t.b1->GetParent(), t.a);
    EXPECT_FALSE(t.b->HasChildren());
    // The old parent hears the unlink through the node, the new one the addition.
    EXPECT_THAT(atB.heard, ElementsAre(Heard{Node::Unlinked, t.b1, false}));
    EXPECT_THAT(atA.heard, ElementsAre(Heard{Node::ChildAdded, t.b1, false}));
    // The moved node hears its own unlink but not its arrival.
    EXPECT_THAT(atMoved.heard, ElementsAre(Heard{Node::Unlinked, t.b1, false}));
    EXPECT_THAT(atRoot.heard, ElementsAre(Heard{Node::Unlinked, t.b1, false}, Heard{Node::ChildAdded, t.b1, false}));
}

// RemoveChild accepts only a direct child. The unique_ptr owns b1 because RemoveChild unlinks it
// without deleting it, and the Tree destructor no longer reaches it.
TEST(NodeTree, RemoveChildUnlinksWithoutDeleting) {
    Tree t;
    RecordingListener atRoot, atB1;
    t.root->AddListener(kAll, &atRoot);
    t.b1->AddListener(kAll, &atB1);
    EXPECT_FALSE(t.root->RemoveChild(t.b1));  // a grandchild is not a child
    EXPECT_FALSE(t.root->RemoveChild(nullptr));
    std::unique_ptr<Node> removed(t.b1);
    ASSERT_TRUE(t.b->RemoveChild(t.b1));
    EXPECT_EQ(t.b1->GetParent(), nullptr);
    EXPECT_FALSE(t.b->HasChildren());
    EXPECT_THAT(atB1.heard, ElementsAre(Heard{Node::Unlinked, t.b1, false}));
    EXPECT_THAT(atRoot.heard, ElementsAre(Heard{Node::Unlinked, t.b1, false}));
    // Detach of a node without a parent does nothing.
    t.b1->Detach();
    // Still one notice, so the second detach sent nothing.
    EXPECT_EQ(atRoot.heard.size(), 1u);
}

// All three children are reported in one OnNodesChanged call, each marked as in a list. Once
// unlinked, a, b and c belong to their unique_ptrs, and b1 goes with b.
TEST(NodeTree, RemoveChildrenIsOneListNotificationAndDeletesNone) {
    Tree t;
    RecordingListener atRoot;
    t.root->AddListener(kAll, &atRoot);
    std::unique_ptr<Node> a(t.a), b(t.b), c(t.c);
    t.root->RemoveChildren();
    EXPECT_FALSE(t.root->HasChildren());
    for (Node* n : {t.a, t.b, t.c}) {
        EXPECT_EQ(n->GetParent(), nullptr);
    }
    EXPECT_EQ(t.b1->GetParent(), t.b);  // grandchildren stay with their parents
    EXPECT_THAT(atRoot.listSizes, ElementsAre(3u));
    EXPECT_THAT(atRoot.heard, ElementsAre(Heard{Node::Unlinked, t.a, true}, Heard{Node::Unlinked, t.b, true},
                                          Heard{Node::Unlinked, t.c, true}));
}

// With no children, RemoveChildren still sends one list notice of size 0, heard at the node and at
// its parent, but no single notices. Under a batching ancestor this empty list is dropped, so
// nothing arrives at the flush.
TEST(NodeTree, RemoveChildrenOfNoChildrenIsOneEmptyListNotification) {
    Node top("top");
    auto* empty = new Node("empty");
    ASSERT_TRUE(top.AddChild(empty));
    RecordingListener atTop, atEmpty;
    top.AddListener(kAll, &atTop);
    empty->AddListener(kAll, &atEmpty);
    empty->RemoveChildren();
    EXPECT_THAT(atEmpty.listSizes, ElementsAre(0u));
    EXPECT_THAT(atTop.listSizes, ElementsAre(0u));
    EXPECT_TRUE(atTop.heard.empty());
    // A batching ancestor has nothing to keep for its flush.
    atTop.Clear();
    top.BeginBatch();
    empty->RemoveChildren();
    top.FlushBatch();
    EXPECT_TRUE(atTop.listSizes.empty());
}

// The listener's mask is only Deleting. b leaves the root's child list, and the four notices come
// depth first, each child before its parent and siblings in child order.
TEST(NodeTree, DeletingNotifiesEachDescendantBeforeTheNode) {
    Tree t;
    auto* b2 = new Node("b2");
    auto* b11 = new Node("b11");
    ASSERT_TRUE(t.b->AddChild(b2));
    ASSERT_TRUE(t.b1->AddChild(b11));
    RecordingListener atRoot;
    t.root->AddListener(Node::Deleting, &atRoot);
    t.b->Delete();
    EXPECT_THAT(t.Ids(t.root), ElementsAre("a", "c"));
    ASSERT_EQ(atRoot.heard.size(), 4u);
    // Depth first: b11 before b1, b1 and b2 before b.
    EXPECT_EQ(atRoot.heard[0].node, b11);
    EXPECT_EQ(atRoot.heard[1].node, t.b1);
    EXPECT_EQ(atRoot.heard[2].node, b2);
    EXPECT_EQ(atRoot.heard[3].node, t.b);
    for (const Heard& h : atRoot.heard) {
        EXPECT_EQ(h.code, Node::Deleting);
    }
}

// A listener of a deletion notice that deletes an ancestor of the dying node
// while that node's own deletion is under way further up the stack: the
// ancestor finds its child already being deleted, lets it go to the deletion
// under way and ends; everything is deleted once (the sanitizer build sees
// to that) and nothing is left listed.
TEST(NodeTree, AListenerDeletingAnAncestorOfANodeBeingDeletedEnds) {
    // holder > root > a > c > d; `deleted` is c or d, `heardAt` the node whose
    // notice the listener acts on and `ancestor` what it deletes then.
    struct Case {
        const char* what;
        const char* deleted;
        // The node that carries the listener. With "root", d's notice is still heard as it passes
        // up from below.
        const char* listenAt;
        const char* heardAt;
        const char* ancestor;
        std::vector<std::string> left;  // the ids still below the holder
    };
    // Take the third case: deleting c first sends d's notice, and the listener then deletes root,
    // which holds a, which holds c, already dying; nothing is left under holder. In the fourth
    // case only d is deleted, the listener deletes its parent c, and root and a remain.
    const Case cases[] = {
        {"the grandparent, heard at the dying node", "c", "d", "d", "a", {"root"}},
        {"the grandparent, heard at the top", "c", "root", "d", "a", {"root"}},
        {"the top, heard at the dying node", "c", "d", "d", "root", {}},
        {"the parent of a node deleted alone", "d", "d", "d", "c", {"root", "a"}},
        {"the node being deleted, heard at its child", "c", "d", "d", "c", {"root", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node holder("holder");
        auto* root = new Node("root");
        auto* a = new Node("a");
        auto* child = new Node("c");
        auto* d = new Node("d");
        ASSERT_TRUE(holder.AddChild(root));
        ASSERT_TRUE(root->AddChild(a));
        ASSERT_TRUE(a->AddChild(child));
        ASSERT_TRUE(child->AddChild(d));
        RecordingListener listener;
        bool acted = false;
        // The acted flag makes the listener act once, on the first notice from heardAt, whatever
        // notices the nested Delete sends afterwards.
        listener.onChange = [&](int, Node* changed) {
            if (acted || changed->GetId() != c.heardAt) return;
            acted = true;
            // FindInTreeById searches from holder through its whole subtree, the holder included.
            holder.FindInTreeById(c.ancestor)->Delete();
        };
        holder.FindInTreeById(c.listenAt)->AddListener(Node::Deleting, &listener);
        holder.FindInTreeById(c.deleted)->Delete();
        EXPECT_TRUE(acted);
        std::vector<std::string> left;
        // Each level has one child, so following child 0 downward lists everything left below
        // holder.
        for (const Node* n = holder.GetChild(0); n != nullptr; n = n->GetChild(0)) left.push_back(n->GetId());
        EXPECT_EQ(left, c.left);
    }
}

// While a wide group is deleted, each child's notice is heard with the
// children after it still listed, in order, and the list shrinks by one each
// time; the child list gives up its first element without moving the rest,
// and its listed part stays that of a plain list through every operation.
TEST(NodeTree, AWideGroupIsDeletedFromTheFirstChildWithTheRestListed) {
    // At each Deleting notice, the children still listed must be made[checked..end]. So the dying
    // child is still first, still found by GetChild(0), and still found by FindById under its
    // index id.
    constexpr int kChildren = 1000;
    auto* root = new Node("root");
    std::vector<Node*> made;
    for (int i = 0; i < kChildren; ++i) {
        made.push_back(new Node(std::to_string(i)));
        ASSERT_TRUE(root->AddChild(made.back()));
    }
    RecordingListener listener;
    std::size_t checked = 0;
    listener.onChange = [&](int, Node* changed) {
        const NodeList listed = root->GetChildren();
        // At the third notice, checked is 2, so the expected list is made[2] to made[999] and its
        // front is node "2".
        const std::vector<Node*> expected(made.begin() + static_cast<std::ptrdiff_t>(checked), made.end());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(changed, expected.front());
        EXPECT_EQ(root->GetChild(0), changed);
        EXPECT_EQ(root->FindById(std::to_string(checked)), changed);
        ++checked;
    };
    root->AddListener(Node::Deleting, &listener);
    // DeleteChildren deletes from the first child onward. The root itself is on the heap, so it is
    // deleted separately afterwards.
    root->DeleteChildren();
    EXPECT_EQ(checked, made.size());
    EXPECT_FALSE(root->HasChildren());
    root->Delete();
}

// A ChildList is compared with a std::vector model over 5000 pseudo-random steps. r picks the
// step: 0 to 2 push_back, which is also forced when the model is empty so that the erases have
// something to take; 3 and 4 erase the front; 5 inserts anywhere; 6 erases anywhere; 7 inserts at
// the front.
TEST(NodeTree, TheChildListKeepsTheOrderOfAPlainList) {
    ChildList list;
    std::vector<Node*> model;
    // Nodes are picked from a pool of 64, so the same pointer may be listed more than once.
    std::vector<Node> nodes(64);
    unsigned seed = 7;
    for (int step = 0; step < 5000; ++step) {
        // A linear congruential step from a fixed seed makes the sequence the same on every run,
        // so a failure reproduces. Different bit ranges of seed choose the step, the node and the
        // position.
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) % 8;
        Node* node = &nodes[(seed >> 8) % nodes.size()];
        if (r < 3 || model.empty()) {
            list.push_back(node);
            model.push_back(node);
        } else if (r < 5) {
            list.erase(list.begin());
            model.erase(model.begin());
        } else if (r == 5) {
            // The position ranges over 0 to the size inclusive, so inserting at the end is
            // covered.
            const std::size_t at = (seed >> 4) % (model.size() + 1);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), node);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), node);
        } else if (r == 6) {
            // The model is not empty here, since r values from 3 up are reached only then, so the
            // modulus is never 0.
            const std::size_t at = (seed >> 4) % model.size();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            list.insert(list.begin(), node);
            model.insert(model.begin(), node);
        }
        ASSERT_EQ(list.size(), model.size());
        // After every step the list is checked through its conversion to NodeList, reverse
        // iteration, front, back and indexing.
        ASSERT_EQ(NodeList(list), model);
        ASSERT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend()));
        if (!model.empty()) {
            ASSERT_EQ(list.front(), model.front());
            ASSERT_EQ(list.back(), model.back());
            ASSERT_EQ(list[model.size() / 2], model[model.size() / 2]);
        }
    }
}

// DeleteChild accepts only a direct child. DeleteIf then deletes the node "drop" under c, because
// no node above it matches, and afterwards deletes a for its label.
TEST(NodeTree, DeleteChildAndDeleteIf) {
    Tree t;
    EXPECT_FALSE(t.root->DeleteChild(nullptr));
    EXPECT_FALSE(t.root->DeleteChild(t.b1));  // not a direct child
    auto* c1 = new Node("drop");
    ASSERT_TRUE(t.c->AddChild(c1));
    t.a->SetLabel("drop");
    // Matching nodes are deleted and not searched; others are searched below.
    EXPECT_TRUE(t.root->DeleteIf(NodeIdIs("drop")));
    EXPECT_THAT(t.Ids(t.root), ElementsAre("a", "b", "c"));
    EXPECT_FALSE(t.c->HasChildren());
    EXPECT_TRUE(t.root->DeleteIf(NodeLabelIs("drop")));
    EXPECT_THAT(t.Ids(t.root), ElementsAre("b", "c"));
    // Nothing matches, so DeleteIf reports false.
    EXPECT_FALSE(t.root->DeleteIf(NodeIdIs("none")));
    EXPECT_TRUE(t.root->DeleteChild(t.c));
    EXPECT_THAT(t.Ids(t.root), ElementsAre("b"));
}

// Contains and IsAncestorOf count the node itself, while IsDescendantOf does not. IsParentOf and
// IsChild look only one level down.
TEST(NodeTree, AncestryQueries) {
    Tree t;
    EXPECT_TRUE(t.root->Contains(t.b1));
    EXPECT_TRUE(t.root->Contains(t.root));
    EXPECT_FALSE(t.a->Contains(t.b1));
    EXPECT_TRUE(t.b->IsAncestorOf(t.b1));
    EXPECT_TRUE(t.b->IsAncestorOf(t.b));
    EXPECT_TRUE(t.b->IsParentOf(t.b1));
    EXPECT_FALSE(t.root->IsParentOf(t.b1));
    EXPECT_TRUE(t.b1->IsDescendantOf(t.root));
    EXPECT_FALSE(t.b1->IsDescendantOf(t.b1));
    EXPECT_TRUE(t.root->IsChild(t.c));
    EXPECT_FALSE(t.root->IsChild(t.b1));

    // An empty input gives null, and one node gives itself. Order and duplicates do not matter, an
    // input may itself be the answer (b1 with b gives b), and a node from another tree gives null.
    EXPECT_EQ(CommonAncestor({}), nullptr);
    EXPECT_EQ(CommonAncestor({t.b1}), t.b1);
    EXPECT_EQ(CommonAncestor({t.b1, t.a}), t.root);
    EXPECT_EQ(CommonAncestor({t.a, t.b1}), t.root);
    EXPECT_EQ(CommonAncestor({t.b1, t.b}), t.b);
    EXPECT_EQ(CommonAncestor({t.b, t.b1, t.b1}), t.b);
    Node stranger;
    EXPECT_EQ(CommonAncestor({t.b1, &stranger}), nullptr);
}

// FindById and FindByLabel look only at direct children and return the first match in child order.
// The InTree forms include the node itself and its whole subtree.
TEST(NodeTree, Searches) {
    Tree t;
    t.b1->SetLabel("label");
    auto* second = new Node("a");  // a second child with id "a", later in the list
    ASSERT_TRUE(t.root->AddChild(second));

    EXPECT_EQ(t.root->FindById("a"), t.a);         // the first direct child
    EXPECT_EQ(t.root->FindById("b1"), nullptr);    // not a grandchild
    EXPECT_EQ(t.root->FindById("root"), nullptr);  // not the node itself
    EXPECT_EQ(t.root->FindByLabel("label"), nullptr);
    EXPECT_EQ(t.b->FindByLabel("label"), t.b1);

    EXPECT_EQ(t.root->FindInTreeById("root"), t.root);
    EXPECT_EQ(t.root->FindInTreeById("b1"), t.b1);
    EXPECT_EQ(t.root->FindInTreeById("a"), second);  // searched from the last child
    EXPECT_EQ(t.root->FindInTreeByLabel("label"), t.b1);
    EXPECT_EQ(t.root->FindInTreeById("B1"), nullptr);  // with case

    EXPECT_EQ(t.root->FindChildIf(NodeIdIs("c")), t.c);
    EXPECT_TRUE(t.root->AnyMatch(NodeLabelIs("label")));
    EXPECT_FALSE(t.a->AnyMatch(NodeLabelIs("label")));

    // A match is collected without its subtree; the rest from the last child on.
    t.b1->SetId("x");
    t.c->SetId("x");
    auto* c1 = new Node("x");
    ASSERT_TRUE(t.c->AddChild(c1));
    Pred idX([](const Node& n) { return n.GetId() == "x"; });
    // The nodes with id x are b1, c and c's new child. Searching from the last child finds c
    // first, so its child is skipped; b's subtree then yields b1.
    EXPECT_THAT(t.root->CollectIf(idX), ElementsAre(t.c, t.b1));
}

// A new node's label is already empty, so setting it sends nothing. A label change sends a
// Changing and a Changed notice. An attribute change sends only ContentChanged, a new key counts
// as a change even with an empty value, and repeating the same value is silent.
TEST(NodeTree, LabelAndAttributesNotifyOnlyOnChange) {
    Node node;
    RecordingListener heard;
    node.AddListener(kAll, &heard);
    node.SetLabel("");
    EXPECT_TRUE(heard.heard.empty());
    node.SetLabel("tooth");
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::ContentChanging, Node::ContentChanged));
    EXPECT_EQ(node.GetDescription(), wxString("tooth"));
    heard.Clear();

    EXPECT_EQ(node.GetAttribute("missing"), "");
    node.SetAttribute("k", "");  // a new key with an empty value is inserted
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::ContentChanged));
    EXPECT_EQ(node.GetAttributes().count("k"), 1u);
    node.SetAttribute("k", "");
    EXPECT_EQ(heard.heard.size(), 1u);
    node.SetAttribute("k", "v");
    EXPECT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(node.GetAttribute("k"), "v");

    // The handler receives each key and value through OnAttribute; 'B' sorts before 'a' here.
    struct Collect : Node::AttributeHandler {
        std::vector<std::string> seen;
        void OnAttribute(const std::string& key, const std::string& value) override {
            seen.push_back(key + "=" + value);
        }
    } collect;
    node.SetAttribute("B", "2");
    node.SetAttribute("a", "1");
    node.ForEachAttribute(collect);
    EXPECT_THAT(collect.seen, ElementsAre("B=2", "a=1", "k=v"));  // byte-wise key order
}

// A valid UTF-8 label must decode to the same wxString as FromUTF8. For the second byte string,
// the test asks only that some description comes out.
TEST(NodeTree, DescriptionKeepsUtf8Labels) {
    Node node;
    node.SetLabel("Z\xC3\xA4hne");
    EXPECT_EQ(node.GetDescription(), wxString::FromUTF8("Z\xC3\xA4hne"));
    node.SetLabel("Z\xE4hne");  // not UTF-8: still shown
    EXPECT_FALSE(node.GetDescription().empty());
}

// op is a member function called on the moved node. suppressed holds the sibling indices
// suppressed before the move, and notifies says whether the OrderChanging and OrderChanged pair is
// expected.
struct ReorderCase {
    const char* name;
    const char* moved;
    void (Node::*op)();
    std::vector<int> suppressed;  // indices of suppressed siblings
    std::vector<std::string> expected;
    bool notifies;
};

TEST(NodeTree, Reordering) {
    // Suppressed siblings are skipped when counting a step. With b suppressed, c moving backward
    // passes b and a and lands first. With a suppressed, b has no unsuppressed sibling before it,
    // so nothing moves and nothing is heard.
    const std::vector<ReorderCase> cases = {
        {"to back", "c", &Node::SendToBack, {}, {"c", "a", "b", "d"}, true},
        {"to back when first", "a", &Node::SendToBack, {}, {"a", "b", "c", "d"}, false},
        {"to front", "b", &Node::BringToFront, {}, {"a", "c", "d", "b"}, true},
        {"to front when last", "d", &Node::BringToFront, {}, {"a", "b", "c", "d"}, false},
        {"backward", "c", &Node::SendBackward, {}, {"a", "c", "b", "d"}, true},
        {"backward over suppressed", "c", &Node::SendBackward, {1}, {"c", "a", "b", "d"}, true},
        {"backward blocked by suppressed first", "b", &Node::SendBackward, {0}, {"a", "b", "c", "d"}, false},
        {"backward when first", "a", &Node::SendBackward, {}, {"a", "b", "c", "d"}, false},
        {"forward", "a", &Node::BringForward, {}, {"b", "a", "c", "d"}, true},
        {"forward over suppressed", "a", &Node::BringForward, {1, 2}, {"b", "c", "d", "a"}, true},
        {"forward followed only by suppressed", "b", &Node::BringForward, {2, 3}, {"a", "b", "c", "d"}, false},
        {"forward when last", "d", &Node::BringForward, {}, {"a", "b", "c", "d"}, false},
    };
    for (const ReorderCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        Node root;
        for (const char* id : {"a", "b", "c", "d"}) {
            ASSERT_TRUE(root.AddChild(new Node(id)));
        }
        for (int index : rc.suppressed) {
            root.GetChild(index)->Suppress(true);
        }
        Node* moved = root.FindById(rc.moved);
        RecordingListener heard;
        root.AddListener(kAll, &heard);
        (moved->*rc.op)();
        std::vector<std::string> ids;
        for (const Node* child : root.GetChildren()) {
            ids.push_back(child->GetId());
        }
        EXPECT_EQ(ids, rc.expected);
        if (rc.notifies) {
            EXPECT_THAT(heard.heard,
                        ElementsAre(Heard{Node::OrderChanging, moved, false}, Heard{Node::OrderChanged, moved, false}));
        } else {
            EXPECT_TRUE(heard.heard.empty());
        }
    }
    Node lonely;
    lonely.SendToBack();
    lonely.BringForward();  // no parent: nothing
}

// The clone keeps the id, label, attributes and transform. It gets its own State object of the
// same class and value, no parent and no listeners. b1 is cloned too, and its copy is parented to
// the clone.
TEST(NodeTree, CopyKeepsIdsAndClonesTheSubtree) {
    Tree t;
    t.b->SetLabel("group");
    t.b->SetAttribute("k", "v");
    t.b->SetState(new StateNSR);
    t.b->Select(true);
    t.b->SetTransform(AffineTransform(2, 0, 0, 2, 5, 5));
    RecordingListener heard;
    t.b->AddListener(kAll, &heard);

    std::unique_ptr<Node> copy(t.b->Clone());
    EXPECT_EQ(copy->GetId(), "b");
    EXPECT_EQ(copy->GetLabel(), "group");
    EXPECT_EQ(copy->GetAttribute("k"), "v");
    EXPECT_EQ(copy->GetTransform(), t.b->GetTransform());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_FALSE(copy->HasListeners());
    EXPECT_NE(copy->GetState(), t.b->GetState());
    EXPECT_EQ(copy->GetState()->GetName(), "StateNSR");
    EXPECT_EQ(copy->GetState()->GetValue(), 1);
    ASSERT_EQ(copy->GetChildCount(), 1u);
    Node* b1copy = copy->GetChild(0);
    EXPECT_NE(b1copy, t.b1);
    EXPECT_EQ(b1copy->GetId(), "b1");
    EXPECT_EQ(b1copy->GetParent(), copy.get());
    // The copy's growth reaches no listener of the original.
    EXPECT_TRUE(heard.heard.empty());
}

// Assign takes the source's label but keeps b's own id and child b1, and appends a clone of the
// source's child after it. Assigning a node to itself changes nothing.
TEST(NodeTree, AssignKeepsIdAndExistingChildren) {
    Tree t;
    Node source("source");
    source.SetLabel("from source");
    ASSERT_TRUE(source.AddChild(new Node("s1")));
    RecordingListener heard;
    t.b->AddListener(kAll, &heard);
    t.b->Assign(source);
    EXPECT_EQ(t.b->GetId(), "b");
    EXPECT_EQ(t.b->GetLabel(), "from source");
    ASSERT_EQ(t.b->GetChildCount(), 2u);
    EXPECT_EQ(t.b->GetChild(0), t.b1);
    EXPECT_EQ(t.b->GetChild(1)->GetId(), "s1");
    EXPECT_NE(t.b->GetChild(1), source.GetChild(0));
    // Only the attachment of the clone is heard; Assign itself sends nothing.
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::ChildAdded));
    t.b->Assign(*t.b);  // itself: nothing
    EXPECT_EQ(t.b->GetChildCount(), 2u);
}

// The labels are swapped but the ids are not, and each side hears one Changing and Changed pair.
// Exchanging a node with itself sends nothing, so A's count stays at 2.
TEST(NodeTree, ExchangeSwapsValuesBetweenContentNotifications) {
    Node a("a"), b("b");
    a.SetLabel("first");
    b.SetLabel("second");
    RecordingListener atA, atB;
    a.AddListener(kAll, &atA);
    b.AddListener(kAll, &atB);
    a.Exchange(b);
    EXPECT_EQ(a.GetLabel(), "second");
    EXPECT_EQ(b.GetLabel(), "first");
    EXPECT_EQ(a.GetId(), "a");
    EXPECT_THAT(atA.Codes(), ElementsAre(Node::ContentChanging, Node::ContentChanged));
    EXPECT_THAT(atB.Codes(), ElementsAre(Node::ContentChanging, Node::ContentChanged));
    a.Exchange(a);
    EXPECT_EQ(atA.heard.size(), 2u);
}

// SetStyle caps the pen width at 20 (25 becomes 20) with no floor, while SetPenWidth clamps to 1
// through 20 (0 becomes 1, 99 becomes 20). Setting the width already in use sends nothing, which
// leaves two pairs. SetPenColour compares alpha as well.
TEST(NodeTree, StyleLimitsAndNotifications) {
    Node node;
    RecordingListener heard;
    node.AddListener(kAll, &heard);

    Style wide;
    wide.pen = wxPen(*wxRED, 25);
    node.SetStyle(wide);
    EXPECT_EQ(node.GetStyle().GetPenWidth(), 20);
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::StyleChanging, Node::StyleChanged));

    Style thin;
    thin.pen = wxPen(*wxRED, 0);
    node.SetStyle(thin);
    EXPECT_EQ(node.GetStyle().GetPenWidth(), 0);  // no lower bound here

    heard.Clear();
    node.SetPenWidth(0);
    EXPECT_EQ(node.GetStyle().GetPenWidth(), 1);
    node.SetPenWidth(1);  // unchanged: nothing
    node.SetPenWidth(99);
    EXPECT_EQ(node.GetStyle().GetPenWidth(), 20);
    EXPECT_THAT(heard.Codes(),
                ElementsAre(Node::StyleChanging, Node::StyleChanged, Node::StyleChanging, Node::StyleChanged));

    heard.Clear();
    node.SetPenColour(wxColour(255, 0, 0));  // the pen is already red
    EXPECT_TRUE(heard.heard.empty());
    node.SetPenColour(wxColour(255, 0, 0, 128));  // only alpha differs
    EXPECT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(node.GetStyle().GetPenColour().Alpha(), 128);

    // A node whose pen is the toolkit's default one takes a colour too.
    Node plain;
    plain.SetPenColour(*wxBLUE);
    EXPECT_EQ(plain.GetStyle().GetPenColour(), *wxBLUE);
    node.SetStyle(node.GetStyle());  // its own style: still a notified no-op
    EXPECT_EQ(node.GetStyle().GetPenWidth(), 20);
}

// SetVisible with false as its second argument changes the flag without a notice. IsVisibleInTree
// takes hidden ancestors into account, while IsVisible reads only the node's own flag.
TEST(NodeTree, VisibilityAndVisibleInTree) {
    Tree t;
    RecordingListener heard;
    t.root->AddListener(kAll, &heard);
    t.b->SetVisible(true);  // unchanged
    EXPECT_TRUE(heard.heard.empty());
    t.b->SetVisible(false, false);  // silently
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_FALSE(t.b1->IsVisibleInTree());
    EXPECT_TRUE(t.b1->IsVisible());
    t.b->SetVisible(true);
    EXPECT_THAT(heard.heard,
                ElementsAre(Heard{Node::VisibilityChanging, t.b, false}, Heard{Node::VisibilityChanged, t.b, false}));
    EXPECT_TRUE(t.b1->IsVisibleInTree());
}

// Suppression is counted: two Suppress(true) calls need two Suppress(false) calls to undo. Only
// going in and coming out send SuppressionChanged, and a selected node is reset to 0 before the
// first of these.
TEST(NodeTree, SuppressionCountsAndNotifiesOnlyStateChanges) {
    Node root;
    auto* node = new Node("n");
    ASSERT_TRUE(root.AddChild(node));
    node->SetState(new StateNS);
    node->Select(true);
    RecordingListener heard;
    root.AddListener(kAll, &heard);

    node->Suppress(true);
    EXPECT_TRUE(node->IsSuppressed());
    EXPECT_FALSE(node->IsShown());
    EXPECT_FALSE(node->IsInteractive());
    // Deselected first (its state changed), then the suppression.
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::StateChanged, Node::SuppressionChanged));
    EXPECT_EQ(node->GetState()->GetValue(), 0);

    heard.Clear();
    node->Suppress(true);  // count 2: no change of state
    node->Suppress(false);
    EXPECT_TRUE(node->IsSuppressed());
    EXPECT_TRUE(heard.heard.empty());
    node->Suppress(false);
    EXPECT_FALSE(node->IsSuppressed());
    EXPECT_THAT(heard.Codes(), ElementsAre(Node::SuppressionChanged));
}

// Both matches, b1 and c, are suppressed, while b is not. Their notices are held and delivered
// together at the flush, and the batch has ended by the time SuppressIf returns.
TEST(NodeTree, SuppressIfIsOneBatch) {
    Tree t;
    t.b1->SetLabel("hide");
    t.c->SetLabel("hide");
    RecordingListener atRoot;
    t.root->AddListener(kAll, &atRoot);
    t.root->SuppressIf(NodeLabelIs("hide"));
    EXPECT_TRUE(t.b1->IsSuppressed());
    EXPECT_TRUE(t.c->IsSuppressed());
    EXPECT_FALSE(t.b->IsSuppressed());
    // Both suppressions arrive together, as one list, at the flush.
    EXPECT_THAT(atRoot.listSizes, ElementsAre(2u));
    ASSERT_EQ(atRoot.heard.size(), 2u);
    EXPECT_EQ(atRoot.heard[0].code, Node::SuppressionChanged);
    EXPECT_TRUE(atRoot.heard[0].inList);
    EXPECT_FALSE(t.root->IsBatching());
}

// Each flag setter returns the flag's previous value. Has is true only if every given bit is set,
// so after SetSelectable(false) the pair Visible and Selectable fails while Visible and Atomic
// holds.
TEST(NodeTree, FlagSettersAnswerThePreviousValue) {
    Node node;
    EXPECT_FALSE(node.SetAtomic(true));
    EXPECT_TRUE(node.SetAtomic(true));
    EXPECT_TRUE(node.SetSelectable(false));
    EXPECT_FALSE(node.IsSelectable());
    EXPECT_TRUE(node.SetGeneral1(false));
    EXPECT_TRUE(node.SetGeneral2(false));
    EXPECT_TRUE(node.SetGeneral3(false));
    EXPECT_FALSE(node.IsGeneral1() || node.IsGeneral2() || node.IsGeneral3());
    EXPECT_FALSE(node.MuteNotifications(true));
    EXPECT_TRUE(node.MuteNotifications(false));
    EXPECT_TRUE(node.Has(Node::FlagVisible | Node::FlagAtomic));
    EXPECT_FALSE(node.Has(Node::FlagVisible | Node::FlagSelectable));
}

}  // namespace
}  // namespace annotation
