// The defaults record, generated node ids, the style makers, the handle
// drawers and the drawing walk of groups.

#include <regex>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/core_test_support.h"
#include "annotation/defaults.h"
#include "annotation/drawing_context.h"
#include "annotation/drawing_recorder.h"
#include "annotation/node.h"

namespace annotation {
namespace {

using coretest::Dot;
using drawtest::Op;
using drawtest::RecordingContext;
using ::testing::ElementsAre;

bool IsUuidText(const std::string& id) {
    static const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(id, kUuid);
}

// A fresh record is compared field by field. The length and diameter are checked only through
// their product with the pixel size (18 and 6.4), so changing the pixel size without also changing
// those two fails here.
TEST(DefaultsRecord, EveryFieldHasItsValue) {
    Defaults defaults;
    EXPECT_EQ(defaults.GetFirstNumber(), 12.0);
    EXPECT_EQ(defaults.GetSecondNumber(), 4.0);
    EXPECT_EQ(defaults.GetThirdNumber(), 0.0);  // set by the constructor too, not left undefined
    EXPECT_EQ(defaults.GetFourthNumber(), 2.0);
    // The generator and style makers are compared as function pointers, so the record must hold
    // the free functions themselves.
    EXPECT_EQ(defaults.GetIdGenerator(), &GenerateId);
    EXPECT_EQ(defaults.GetSelectionStyleMaker(), &MakeSelectionStyle);
    EXPECT_EQ(defaults.GetHandleStyleMaker(), &MakeHandleStyle);
    EXPECT_EQ(defaults.GetDefaultPixelSize(), 0.08189);
    EXPECT_NEAR(defaults.GetDefaultLength() * defaults.GetDefaultPixelSize(), 18.0, 1e-12);
    EXPECT_NEAR(defaults.GetDefaultDiameter() * defaults.GetDefaultPixelSize(), 6.4, 1e-12);
    EXPECT_EQ(defaults.GetFirstStyle().GetPenWidth(), -1);
    EXPECT_TRUE(defaults.GetSecondStyle().font.IsOk());
    // The third and fourth numbers have setters, and the values read back unchanged.
    defaults.SetThirdNumber(7.5);
    defaults.SetFourthNumber(1.5);
    EXPECT_EQ(defaults.GetThirdNumber(), 7.5);
    EXPECT_EQ(defaults.GetFourthNumber(), 1.5);
}

// Returns a constant, so an id taken from a record using it shows up as "fixed" and can be told
// apart from a generated one.
std::string FixedId() { return "fixed"; }

// Between them, the two null calls show that SetIdGenerator never clears the generator, so NewId
// always has a function to call.
TEST(DefaultsRecord, IdGeneratorReplacement) {
    Defaults defaults;
    defaults.SetIdGenerator(nullptr);  // a fresh record keeps GenerateId
    EXPECT_EQ(defaults.GetIdGenerator(), &GenerateId);
    defaults.SetIdGenerator(&FixedId);
    EXPECT_EQ(defaults.NewId(), "fixed");
    defaults.SetIdGenerator(nullptr);  // null keeps the given one
    EXPECT_EQ(defaults.GetIdGenerator(), &FixedId);
}

// 36 characters are 32 hex digits plus four hyphens, the length IsUuidText also demands.
TEST(NodeIds, GeneratedIdsAreDistinctVersion4Uuids) {
    const std::string a = GenerateId();
    const std::string b = GenerateId();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_TRUE(IsUuidText(a)) << a;
    EXPECT_TRUE(IsUuidText(b)) << b;
    EXPECT_NE(a, b);
}

// Each thread appends only to its own ids[t], and the outer vector is never resized, so the
// threads share no written data. The lists are read only after every join.
TEST(NodeIds, EachThreadGeneratesItsOwnDistinctIds) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ids[t].push_back(GenerateId());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The 4 * 200 = 800 ids go into one set, so any duplicate, within a thread or across threads,
    // leaves the size below 800.
    std::set<std::string> all;
    for (const auto& list : ids) {
        for (const std::string& id : list) {
            EXPECT_TRUE(IsUuidText(id)) << id;
            all.insert(id);
        }
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

// AddChild gives each child the shared record and generates an id only when the child's id is
// empty. That is why "keep-me" survives and fresh gets a UUID.
TEST(NodeIds, AttachingGivesTheRecordAndAMissingId) {
    Node group;
    auto* fresh = new Node;
    auto* named = new Node("keep-me");
    ASSERT_TRUE(group.AddChild(fresh));
    ASSERT_TRUE(group.AddChild(named));
    EXPECT_EQ(group.GetDefaults(), &Defaults::Shared());
    EXPECT_EQ(fresh->GetDefaults(), &Defaults::Shared());
    EXPECT_TRUE(IsUuidText(fresh->GetId())) << fresh->GetId();
    EXPECT_EQ(named->GetId(), "keep-me");
    EXPECT_EQ(group.GetId(), "");  // the group itself is not attached anywhere

    // A clone attached beside its source keeps the source's id.
    Node* clone = fresh->Clone();
    // The clone's id is not empty, so attaching does not replace it, and two siblings end up with
    // the same id.
    ASSERT_TRUE(group.AddChild(clone));
    EXPECT_EQ(clone->GetId(), fresh->GetId());
}

// The root is built with its own record using FixedId. Leaf is attached while branch is still
// loose, so its id comes from the shared record's generator. Then attaching branch under root
// passes the record down, and branch, whose id is still empty, gets "fixed".
TEST(NodeIds, ATreeRecordReachesEveryAttachedNode) {
    Defaults record;
    record.SetIdGenerator(&FixedId);
    Node root("root", &record);
    auto* branch = new Node;
    auto* leaf = new Node;
    ASSERT_TRUE(branch->AddChild(leaf));  // under the shared record first: a generated id
    const std::string leafId = leaf->GetId();
    ASSERT_TRUE(root.AddChild(branch));
    EXPECT_EQ(branch->GetDefaults(), &record);
    EXPECT_EQ(leaf->GetDefaults(), &record);
    EXPECT_EQ(branch->GetId(), "fixed");
    EXPECT_EQ(leaf->GetId(), leafId);

    // A subtree that already carries the record is not visited again.
    leaf->SetId("");
    // After Detach, branch still carries the record. So re-adding it does not walk into leaf, and
    // leaf's cleared id is not refilled.
    branch->Detach();
    ASSERT_TRUE(root.AddChild(branch));
    EXPECT_EQ(leaf->GetId(), "");
    // The unique_ptr holds leaf while it sits outside the tree, and release hands it to root
    // again.
    std::unique_ptr<Node> detached(leaf);
    ASSERT_TRUE(branch->RemoveChild(leaf));
    ASSERT_TRUE(root.AddChild(detached.release()));
    EXPECT_EQ(leaf->GetId(), "");  // its pointer is already the record
}

// The selection style inverts each pen channel and forces full alpha, width 1 and no fill. For
// example, (10, 20, 30, 40) becomes (255-10, 255-20, 255-30, 255) = (245, 235, 225, 255). The
// handle style ignores its input: a green pen of width 1 and a solid green brush.
TEST(StyleMakers, SelectionAndHandleStyles) {
    Style style;
    style.pen = wxPen(wxColour(10, 20, 30, 40), 7);
    style.brush = wxBrush(*wxBLUE);
    const Style selection = MakeSelectionStyle(style);
    EXPECT_EQ(selection.GetPenColour(), wxColour(245, 235, 225, 255));
    EXPECT_EQ(selection.GetPenWidth(), 1);
    EXPECT_FALSE(selection.HasFill());
    EXPECT_EQ(style.GetPenWidth(), 7);  // the given style is untouched

    const Style handle = MakeHandleStyle(style);
    EXPECT_EQ(handle.GetPenColour(), wxColour(0, 255, 0));
    EXPECT_EQ(handle.GetPenWidth(), 1);
    EXPECT_EQ(handle.brush.GetColour(), wxColour(0, 255, 0));
    EXPECT_EQ(handle.brush.GetStyle(), wxBRUSHSTYLE_SOLID);

    // A style with the toolkit's default pen inverts black.
    EXPECT_EQ(MakeSelectionStyle(Style()).GetPenColour(), wxColour(255, 255, 255, 255));
}

// The box of the drawn outline: line ends, and curves sampled along their
// length (their control points lie outside the figure).
Rect FigureBox(const Op& op) {
    // Current starts at (0, 0), which is the start used when the first segment is already a curve.
    std::vector<Point> outline;
    Point current;
    for (const drawtest::Segment& segment : op.path) {
        // A cubic curve stores two control points and its end, and starts at the current point. It
        // is sampled 65 times, t = 0, 1/64, ..., 1, in Bernstein form, so only points on the curve
        // reach the box.
        if (segment.kind == drawtest::Segment::kCurve && segment.points.size() == 3) {
            const Point& c1 = segment.points[0];
            const Point& c2 = segment.points[1];
            const Point& end = segment.points[2];
            for (int i = 0; i <= 64; ++i) {
                const double t = i / 64.0;
                const double u = 1 - t;
                outline.emplace_back(
                    u * u * u * current.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                    u * u * u * current.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y);
            }
        }
        // Every segment with points moves the current point to its last point and adds that point,
        // so move and line segments contribute their end only.
        if (!segment.points.empty()) {
            current = segment.points.back();
            outline.push_back(current);
        }
    }
    return BoundingRect(outline);
}

// The default tolerance suits exact line corners. Callers loosen it for curved figures.
void ExpectRect(const Rect& r, double x, double y, double w, double h, double tolerance = 1e-9) {
    EXPECT_NEAR(r.x, x, tolerance);
    EXPECT_NEAR(r.y, y, tolerance);
    EXPECT_NEAR(r.width, w, tolerance);
    EXPECT_NEAR(r.height, h, tolerance);
}

// The context scales by 2, so the 5-pixel half size becomes 2.5 local units. The square is centred
// on the point: 2 * 10 = 20, box 15..25. The round and grey figures sit one local unit up and
// left: 2 * 9 = 18, box 13..23. The style's pen width of 3 never reaches the figure, which is
// always drawn with a pen of width 1.
TEST(HandleDrawing, FiguresAreTenDevicePixelsUnderAScaledContext) {
    Style style;
    style.pen = wxPen(*wxRED, 3);
    struct Case {
        HandleDrawer drawer;
        const char* name;
        double offset;  // the figure's centre relative to the point, in local units
        wxColour pen;
        bool filled;
    };
    const Case cases[] = {
        {&DrawSquareHandle, "square", 0.0, wxColour(0, 255, 255), false},
        {&DrawRoundHandle, "round", -1.0, wxColour(0, 255, 0), true},
        {&DrawGreyHandle, "grey", -1.0, wxColour(125, 125, 125), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.Scale(2, 2);
        c.drawer(dc, Point(10, 10), style);
        const std::vector<Op> figures = gc.Figures();
        ASSERT_EQ(figures.size(), 1u);
        // 5 by 5 local units: 10 by 10 device pixels around 2 * (point + offset).
        const double centre = 2 * (10 + c.offset);
        // Curves approximate the circle to within the backend's tolerance.
        ExpectRect(FigureBox(figures[0]), centre - 5, centre - 5, 10, 10, c.drawer == &DrawRoundHandle ? 0.05 : 1e-9);
        EXPECT_TRUE(figures[0].pen.set);
        EXPECT_EQ(figures[0].pen.colour.GetRGB(), c.pen.GetRGB());
        EXPECT_EQ(figures[0].pen.width, 1.0);
        EXPECT_EQ(figures[0].brush.set, c.filled);
        // The context keeps the drawer's style.
        EXPECT_EQ(dc.GetStyle().GetPenWidth(), 1);
    }
}

// The x scale is zero, infinite or NaN while y stays 1. No drawer may emit a figure under any of
// these scales.
TEST(HandleDrawing, NothingIsDrawnUnderAnUnusableScale) {
    for (double scale : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        for (HandleDrawer drawer : {&DrawSquareHandle, &DrawRoundHandle, &DrawGreyHandle}) {
            RecordingContext gc;
            DrawingContext dc(&gc);
            dc.SetTransform(AffineTransform(scale, 0, 0, 1, 0, 0));
            drawer(dc, Point(3, 3), Style());
            EXPECT_TRUE(gc.Figures().empty()) << scale;
        }
    }
}

// Only state values 1 and 2 have drawers. Every other value, negative ones included, gives null,
// so a caller must check before calling.
TEST(HandleDrawing, HandleTableByStateValue) {
    EXPECT_EQ(HandleDrawerForState(0), nullptr);
    EXPECT_EQ(HandleDrawerForState(1), &DrawSquareHandle);
    EXPECT_EQ(HandleDrawerForState(2), &DrawRoundHandle);
    EXPECT_EQ(HandleDrawerForState(3), nullptr);
    EXPECT_EQ(HandleDrawerForState(-1), nullptr);
    EXPECT_EQ(kHandleHalfSize, 5.0);
    EXPECT_EQ(kHandlePenWidth, 1.0);
}

// For the line point (0, 0), the group's Translate acts first: (0 + 5) * 2 = 10. The point (1, 0)
// gives (1 + 5) * 2 = 12. The root then adds 100 to y. The hidden and suppressed children produce
// no figure.
TEST(GroupDrawing, RenderWalksShownChildrenUnderTheirTransforms) {
    Node root;
    auto* group = new Node;
    auto* line = new Dot({Point(0, 0), Point(1, 0)});
    auto* hidden = new Dot({Point(0, 0), Point(0, 1)});
    auto* suppressed = new Dot({Point(0, 0), Point(0, 2)});
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(line));
    ASSERT_TRUE(group->AddChild(hidden));
    ASSERT_TRUE(group->AddChild(suppressed));
    hidden->SetVisible(false);
    suppressed->Suppress(true);
    group->Scale(2, 2);
    group->Translate(Point(5, 0));  // acts first: (x + 5) * 2
    root.Translate(Point(0, 100));

    RecordingContext gc;
    DrawingContext dc(&gc);
    root.Render(dc);
    const std::vector<Op> figures = gc.Figures();
    ASSERT_EQ(figures.size(), 1u);
    const std::vector<Point> points = figures[0].Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], Point(10, 100));
    EXPECT_EQ(points[1], Point(12, 100));
    // Balanced push and pop, and an identity transform at the end, show that every node undoes its
    // transform on the context after drawing.
    EXPECT_EQ(gc.Count(Op::kPush), gc.Count(Op::kPop));
    EXPECT_TRUE(dc.GetTransform().IsIdentity());

    // Nothing at all for a hidden root.
    RecordingContext none;
    DrawingContext noneDc(&none);
    root.SetVisible(false);
    root.Render(noneDc);
    EXPECT_TRUE(none.ops.empty());
}

// Depth counts from the root: the group is level 1 and x and y are level 2. Only y, at level 2
// with the matching id, is drawn. It is drawn under the group's scale of 3, so (0, 1) becomes (0,
// 3), while the root's translation is not applied.
TEST(GroupDrawing, RenderByIdDrawsOnlyThatLevel) {
    Node root;
    auto* group = new Node("target");  // same id one level higher: not drawn
    auto* x = new Dot({Point(0, 0), Point(1, 0)}, "other");
    auto* y = new Dot({Point(0, 0), Point(0, 1)}, "target");
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(x));
    ASSERT_TRUE(group->AddChild(y));
    group->Scale(3, 3);
    root.Translate(Point(50, 50));  // the root's own transform is the caller's

    RecordingContext gc;
    DrawingContext dc(&gc);
    root.RenderById(dc, 2, "target");
    const std::vector<Op> figures = gc.Figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_THAT(figures[0].Points(), ElementsAre(Point(0, 0), Point(0, 3)));
    EXPECT_EQ(gc.Count(Op::kPush), gc.Count(Op::kPop));

    RecordingContext gc0;
    DrawingContext dc0(&gc0);
    y->RenderById(dc0, 0, "target");  // depth 0: the node itself, without its transform
    ASSERT_EQ(gc0.Figures().size(), 1u);
    // The id does not match, so nothing is added to the one earlier figure.
    y->RenderById(dc0, 0, "else");
    EXPECT_EQ(gc0.Figures().size(), 1u);
}

// A null drawer draws nothing. Otherwise there is one figure per handle. The third handle at (40,
// 0), under an unscaled context, gives the box 35..45 by -5..5.
TEST(GroupDrawing, DrawHandlesCallsTheDrawerPerHandle) {
    Dot dot({Point(0, 0), Point(20, 0), Point(40, 0)});
    RecordingContext gc;
    DrawingContext dc(&gc);
    dot.DrawHandles(dc, nullptr);
    EXPECT_TRUE(gc.ops.empty());
    dot.DrawHandles(dc, &DrawSquareHandle);
    const std::vector<Op> figures = gc.Figures();
    ASSERT_EQ(figures.size(), 3u);
    ExpectRect(FigureBox(figures[2]), 35, -5, 10, 10);
}

}  // namespace
}  // namespace annotation
