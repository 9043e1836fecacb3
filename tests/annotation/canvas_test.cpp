// The canvas: its transform for every quarter turn with and without mirror,
// its setters, and that it shows its content without owning it.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/canvas.h"
#include "annotation/listener.h"
#include "annotation/shape_doubles.h"

using namespace annotation;

namespace {

struct Recorder : Listener {
    struct Entry {
        int code;
        NodeList nodes;
    };
    std::vector<Entry> entries;
    void OnNodeChanged(int code, Node* changed) override { entries.push_back({code, {changed}}); }
    void OnNodesChanged(int code, const NodeList& nodes) override { entries.push_back({code, nodes}); }
};

void ExpectMaps(const Canvas& canvas, const Point& from, const Point& to) {
    const Point mapped = canvas.GetTransform().MapPoint(from);
    EXPECT_NEAR(mapped.x, to.x, 1e-9) << "(" << from.x << ", " << from.y << ") went to (" << mapped.x << ", "
                                      << mapped.y << ")";
    EXPECT_NEAR(mapped.y, to.y, 1e-9) << "(" << from.x << ", " << from.y << ") went to (" << mapped.x << ", "
                                      << mapped.y << ")";
}

}  // namespace

TEST(Canvas, TransformForEveryQuarterTurnWithAndWithoutMirror) {
    // A 100 by 50 image. Turns are clockwise on screen; the mirror acts first,
    // about the vertical centre line.
    struct Case {
        int turns;
        bool mirrored;
        Point origin;  // where (0, 0) goes
        Point sample;  // where (10, 5) goes
        Point far;     // where (100, 50) goes
    };
    const Case cases[] = {
        {0, false, {0, 0}, {10, 5}, {100, 50}},  {0, true, {100, 0}, {90, 5}, {0, 50}},
        {1, false, {50, 0}, {45, 10}, {0, 100}}, {1, true, {50, 100}, {45, 90}, {0, 0}},
        {2, false, {100, 50}, {90, 45}, {0, 0}}, {2, true, {0, 50}, {10, 45}, {100, 0}},
        {3, false, {0, 100}, {5, 90}, {50, 0}},  {3, true, {0, 0}, {5, 10}, {50, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " turns, mirrored " << c.mirrored);
        Canvas canvas;
        canvas.SetSize(Point(100, 50));
        canvas.SetRotation(c.turns);
        canvas.SetMirrored(c.mirrored);
        EXPECT_EQ(canvas.GetRotation(), c.turns);
        EXPECT_EQ(canvas.IsMirrored(), c.mirrored);
        ExpectMaps(canvas, Point(0, 0), c.origin);
        ExpectMaps(canvas, Point(10, 5), c.sample);
        ExpectMaps(canvas, Point(100, 50), c.far);
    }
}

TEST(Canvas, OneQuarterTurnPutsTheFirstPixelInColumn49) {
    Canvas canvas;
    canvas.SetSize(Point(100, 50));
    canvas.SetRotation(1);
    // The corners (0, 0), (100, 0), (100, 50), (0, 50) go to (50, 0), (50, 100), (0, 100), (0, 0),
    ExpectMaps(canvas, Point(100, 0), Point(50, 100));
    ExpectMaps(canvas, Point(0, 50), Point(0, 0));
    // so pixel (0, 0), centred at (0.5, 0.5), is pixel (49, 0) of the turned image.
    ExpectMaps(canvas, Point(0.5, 0.5), Point(49.5, 0.5));
}

TEST(Canvas, ScaleAndOffsetActAfterTheTurn) {
    Canvas canvas;
    canvas.SetSize(Point(100, 50));
    canvas.SetRotation(1);
    canvas.SetScale(Point(2, 3));
    canvas.SetOffset(Point(10, 20));
    ExpectMaps(canvas, Point(0, 0), Point(10 + 2 * 50, 20 + 0));
    ExpectMaps(canvas, Point(100, 50), Point(10 + 0, 20 + 3 * 100));
    EXPECT_EQ(canvas.GetOffset(), Point(10, 20));

    canvas.SetScale(Point(0, 0));  // no scale at all stands for none
    EXPECT_EQ(canvas.GetScale(), Point(1, 1));
    canvas.SetScale(Point(0, 2));  // only both zero are replaced
    EXPECT_EQ(canvas.GetScale(), Point(0, 2));
}

TEST(Canvas, SizeSetsTheCentreOfTheTurns) {
    Canvas canvas;
    EXPECT_EQ(canvas.GetPosition(), Point(0, 0));
    canvas.SetSize(Point(100, 50));
    EXPECT_EQ(canvas.GetSize(), Point(100, 50));
    EXPECT_EQ(canvas.GetPosition(), Point(50, 25));
    // The transform is recomputed from the fields: a new size takes effect.
    canvas.SetRotation(2);
    ExpectMaps(canvas, Point(0, 0), Point(100, 50));
    canvas.SetSize(Point(40, 40));
    ExpectMaps(canvas, Point(0, 0), Point(40, 40));
    // The transform cannot be set from outside.
    canvas.SetTransform(AffineTransform(5, 0, 0, 5, 0, 0));
    ExpectMaps(canvas, Point(0, 0), Point(40, 40));
}

TEST(Canvas, ContentGlobalTransformFollowsTheCanvas) {
    Node content;
    auto* shape = new drawtest::Blob;
    shape->SetTransform(AffineTransform(1, 0, 0, 1, 10, 0));
    ASSERT_TRUE(content.AddChild(shape));
    Canvas canvas(&content);
    canvas.SetSize(Point(100, 50));
    canvas.SetRotation(1);
    // (0, 0) of the shape is (10, 0) of the image, which turns to (50, 10).
    const Point global = shape->ToGlobal(Point(0, 0));
    EXPECT_NEAR(global.x, 50, 1e-9);
    EXPECT_NEAR(global.y, 10, 1e-9);
    canvas.SetMirrored(true);  // (10, 0) mirrors to (90, 0), which turns to (50, 90)
    const Point mirrored = shape->ToGlobal(Point(0, 0));
    EXPECT_NEAR(mirrored.x, 50, 1e-9);
    EXPECT_NEAR(mirrored.y, 90, 1e-9);
    canvas.RemoveChildren();
}

TEST(Canvas, DestroyingTheCanvasUnlinksItsContentWithoutDeletingIt) {
    auto content = std::make_unique<Node>("content");
    auto* child = new drawtest::Blob;
    ASSERT_TRUE(content->AddChild(child));
    Recorder atContent;
    content->AddListener(Node::kKnownChangeBits, &atContent);
    Recorder atCanvas;
    {
        Canvas canvas(content.get());
        EXPECT_EQ(canvas.GetContent(), content.get());
        EXPECT_EQ(content->GetParent(), &canvas);
        canvas.AddListener(Node::Unlinked | Node::Deleting, &atCanvas);
    }
    EXPECT_EQ(content->GetParent(), nullptr);
    ASSERT_EQ(content->GetChildCount(), 1u);
    EXPECT_EQ(content->GetChild(0), child);
    // One list notification of the unlinking, and no deletion anywhere.
    ASSERT_EQ(atCanvas.entries.size(), 1u);
    EXPECT_EQ(atCanvas.entries[0].code, Node::Unlinked);
    EXPECT_EQ(atCanvas.entries[0].nodes, NodeList{content.get()});
    for (const auto& entry : atContent.entries) EXPECT_NE(entry.code, Node::Deleting);
}

TEST(Canvas, SetContentReplacesTheContent) {
    Node first("first"), second("second");
    Canvas canvas;
    EXPECT_EQ(canvas.GetContent(), nullptr);
    EXPECT_FALSE(canvas.SetContent(nullptr));
    EXPECT_TRUE(canvas.SetContent(&first));
    EXPECT_FALSE(canvas.SetContent(&first));  // already its content: stays
    EXPECT_EQ(canvas.GetContent(), &first);
    EXPECT_TRUE(canvas.SetContent(&second));
    EXPECT_EQ(canvas.GetContent(), &second);
    EXPECT_EQ(canvas.GetChildCount(), 1u);
    EXPECT_EQ(first.GetParent(), nullptr);  // unlinked, alive
    canvas.RemoveChildren();
}

TEST(Canvas, BoxIsTheImageWhateverItHolds) {
    Node content;
    ASSERT_TRUE(content.AddChild(new drawtest::Blob));
    dynamic_cast<drawtest::Blob*>(content.GetChild(0))->SetPoint(0, Point(500, 500));
    Canvas canvas(&content);
    canvas.SetSize(Point(100, 50));
    EXPECT_EQ(canvas.GetBoundingBox(), Rect(0, 0, 100, 50));
    EXPECT_EQ(canvas.GetDrawnBoundingBox(), Rect(0, 0, 100, 50));
    const AffineTransform half(0.5, 0, 0, 0.5, 1, 1);
    EXPECT_EQ(canvas.GetBoundingBox(&half), Rect(1, 1, 50, 25));
    canvas.RemoveChildren();
}

TEST(Canvas, IsLeftOutOfCopies) {
    Canvas canvas;
    EXPECT_EQ(canvas.Clone(), nullptr);
    Node tree;
    auto* inner = new Canvas;
    ASSERT_TRUE(inner->AddChild(new drawtest::Blob));
    ASSERT_TRUE(tree.AddChild(new drawtest::Blob));
    ASSERT_TRUE(tree.AddChild(inner));
    std::unique_ptr<Node> copy(tree.Clone());
    ASSERT_EQ(copy->GetChildCount(), 1u);
    EXPECT_NE(dynamic_cast<drawtest::Blob*>(copy->GetChild(0)), nullptr);
    // Assign copies nothing into a canvas.
    canvas.Assign(tree);
    EXPECT_EQ(canvas.GetChildCount(), 0u);
    // The inner canvas unlinks its shape when deleted with the tree; the
    // shape then belongs to nobody, so take it back first.
    std::unique_ptr<Node> shape(inner->GetChild(0));
    inner->RemoveChildren();
}

TEST(CanvasContentGuard, MutesAndPutsTheContentBackUnderItsCanvas) {
    Node content, elsewhere;
    Canvas canvas(&content);
    {
        CanvasContentGuard guard(&content);
        EXPECT_TRUE(content.IsMuted());
        ASSERT_TRUE(elsewhere.AddChild(&content));
        EXPECT_EQ(content.GetParent(), &elsewhere);
    }
    EXPECT_EQ(content.GetParent(), &canvas);
    EXPECT_FALSE(content.IsMuted());

    // A muted node stays muted; a node without a canvas parent stays where it is.
    Node loose;
    loose.MuteNotifications(true);
    {
        CanvasContentGuard guard(&loose);
        ASSERT_TRUE(elsewhere.AddChild(&loose));
    }
    EXPECT_TRUE(loose.IsMuted());
    EXPECT_EQ(loose.GetParent(), &elsewhere);
    elsewhere.RemoveChildren();
    canvas.RemoveChildren();
    CanvasContentGuard nothing(nullptr);
}
