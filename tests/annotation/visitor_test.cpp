// The visitor: which visit each node class reaches, how the defaults forward,
// how groups, canvases and composites walk their children, and the calibration
// setter over a tree.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/visitor.h"
#include "annotation/visitor_shapes.h"

using namespace annotation;

namespace {

// Records every visit it receives, then lets the default run (which may forward).
class TraceVisitor : public Visitor {
public:
    // The visit names in the order they were received. A labelled node appears as "Class:label"
    // and Leave as a plain marker.
    std::vector<std::string> trace;

    // Each override notes the visit and then runs the base visit, so a trace shows the whole chain
    // of default forwarding. For example, a StraightLine gives "StraightLine" then "Line".
    void VisitComposite(Composite& n) override { Note("Composite", n), Visitor::VisitComposite(n); }
    void VisitText(Text& n) override { Note("Text", n), Visitor::VisitText(n); }
    void VisitSpareMeasurement(MeasurementLine& n) override {
        Note("SpareMeasurement", n), Visitor::VisitSpareMeasurement(n);
    }
    void VisitMeasurementPolyLine(MeasurementPolyLine& n) override {
        Note("MeasurementPolyLine", n), Visitor::VisitMeasurementPolyLine(n);
    }
    void VisitMeasurementOrthoLine(MeasurementOrthoLine& n) override {
        Note("MeasurementOrthoLine", n), Visitor::VisitMeasurementOrthoLine(n);
    }
    void VisitMeasurementAngle(MeasurementAngle& n) override {
        Note("MeasurementAngle", n), Visitor::VisitMeasurementAngle(n);
    }
    void VisitMeasurementLine(MeasurementLine& n) override {
        Note("MeasurementLine", n), Visitor::VisitMeasurementLine(n);
    }
    void VisitImplant(Implant& n) override { Note("Implant", n), Visitor::VisitImplant(n); }
    void VisitMandibularCanal(MandibularCanal& n) override {
        Note("MandibularCanal", n), Visitor::VisitMandibularCanal(n);
    }
    void VisitSpline(Spline& n) override { Note("Spline", n), Visitor::VisitSpline(n); }
    void VisitLandmark(Landmark& n) override { Note("Landmark", n), Visitor::VisitLandmark(n); }
    void VisitOrthoLine(OrthoLine& n) override { Note("OrthoLine", n), Visitor::VisitOrthoLine(n); }
    void VisitFreehand(Freehand& n) override { Note("Freehand", n), Visitor::VisitFreehand(n); }
    void VisitArrowLine(ArrowLine& n) override { Note("ArrowLine", n), Visitor::VisitArrowLine(n); }
    void VisitStraightLine(StraightLine& n) override { Note("StraightLine", n), Visitor::VisitStraightLine(n); }
    void VisitSpareShape(Drawable& n) override { Note("SpareShape", n), Visitor::VisitSpareShape(n); }
    void VisitPolyLine(PolyLine& n) override { Note("PolyLine", n), Visitor::VisitPolyLine(n); }
    void VisitAngle(Angle& n) override { Note("Angle", n), Visitor::VisitAngle(n); }
    void VisitEllipse(Ellipse& n) override { Note("Ellipse", n), Visitor::VisitEllipse(n); }
    void VisitCircle(Circle& n) override { Note("Circle", n), Visitor::VisitCircle(n); }
    void VisitRectangle(Rectangle& n) override { Note("Rectangle", n), Visitor::VisitRectangle(n); }
    void VisitLine(Line& n) override { Note("Line", n), Visitor::VisitLine(n); }
    void VisitDrawable(Drawable& n) override { Note("Drawable", n), Visitor::VisitDrawable(n); }
    void VisitCanvas(Canvas& n) override { Note("Canvas", n), Visitor::VisitCanvas(n); }
    void VisitNode(Node& n) override { Note("Node", n), Visitor::VisitNode(n); }
    void Leave() override { trace.push_back("Leave"); }

private:
    void Note(const char* what, Node& node) {
        // An empty label leaves just the class word, as in the unlabelled cases of the class
        // table.
        trace.push_back(node.GetLabel().empty() ? what : std::string(what) + ":" + node.GetLabel());
    }
};

using Trace = std::vector<std::string>;

// Each call uses a fresh visitor, so traces of separate nodes never mix.
Trace TraceOf(Node& node) {
    TraceVisitor visitor;
    node.Accept(visitor);
    return visitor.trace;
}

template <class T>
T* Labelled(T* node, const std::string& label) {
    node->SetLabel(label);
    return node;
}

}  // namespace

TEST(Visitor, EachClassReachesItsVisitAndTheDefaultsForward) {
    struct Case {
        std::function<Node*()> make;
        Trace expected;
    };
    // Freehand stops at its own visit although it derives from PolyLine. OrthoLine, Landmark,
    // Spline, MandibularCanal and Implant forward to Drawable. Node, Composite and Canvas each end
    // with Leave even with no children.
    const Case cases[] = {
        {[] { return new Text; }, {"Text"}},
        {[] { return new Line; }, {"Line"}},
        {[] { return new StraightLine; }, {"StraightLine", "Line"}},
        {[] { return new ArrowLine; }, {"ArrowLine", "Line"}},
        {[] { return new MeasurementLine; }, {"MeasurementLine", "StraightLine", "Line"}},
        {[] { return new PolyLine; }, {"PolyLine"}},
        {[] { return new MeasurementPolyLine; }, {"MeasurementPolyLine", "PolyLine"}},
        {[] { return new Freehand; }, {"Freehand"}},  // no forwarding, although a polyline
        {[] { return new OrthoLine; }, {"OrthoLine", "Drawable"}},
        {[] { return new MeasurementOrthoLine; }, {"MeasurementOrthoLine", "OrthoLine", "Drawable"}},
        {[] { return new Angle; }, {"Angle"}},
        {[] { return new MeasurementAngle; }, {"MeasurementAngle", "Angle"}},
        {[] { return new Circle; }, {"Circle"}},
        {[] { return new Ellipse; }, {"Ellipse"}},
        {[] { return new Rectangle; }, {"Rectangle"}},
        {[] { return new Landmark; }, {"Landmark", "Drawable"}},
        {[] { return new Spline; }, {"Spline", "Drawable"}},
        {[] { return new MandibularCanal; }, {"MandibularCanal", "Drawable"}},
        {[] { return new Implant; }, {"Implant", "Drawable"}},
        {[] { return new drawtest::Blob; }, {"Drawable"}},
        {[] { return new Node; }, {"Node", "Leave"}},
        {[] { return new Composite; }, {"Composite", "Leave"}},
        {[] { return new Canvas; }, {"Canvas", "Leave"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Node> node(c.make());
        // The first expected name marks the failing case. The unique_ptr deletes each node after
        // its check.
        EXPECT_EQ(TraceOf(*node), c.expected) << c.expected.front();
    }
    // The spare measurement visit is reached by no class; it forwards all the way.
    MeasurementLine measured;
    TraceVisitor visitor;
    // No class dispatches to this visit, so it is called directly to follow its forwarding down to
    // Line.
    visitor.VisitSpareMeasurement(measured);
    EXPECT_EQ(visitor.trace, (Trace{"SpareMeasurement", "MeasurementLine", "StraightLine", "Line"}));
}

TEST(Visitor, AVisitorOfDrawablesAloneSeesTheFamiliesThatForwardThere) {
    struct DrawableCounter : Visitor {
        int drawables = 0;
        // Only VisitDrawable is overridden. Every other visit keeps its default, so the count
        // shows which classes forward to Drawable.
        void VisitDrawable(Drawable&) override { ++drawables; }
    };
    Node root;
    for (Node* n : std::initializer_list<Node*>{new Implant, new Landmark, new Spline, new MandibularCanal,
                                                new OrthoLine, new MeasurementOrthoLine}) {
        ASSERT_TRUE(root.AddChild(n));
    }
    DrawableCounter reached;
    root.Accept(reached);
    // All six nodes reach VisitDrawable. The root Node's own visit is not counted, since it does
    // not forward there.
    EXPECT_EQ(reached.drawables, 6);

    Node others;
    for (Node* n : std::initializer_list<Node*>{new Circle, new Freehand, new Text, new MeasurementLine}) {
        ASSERT_TRUE(others.AddChild(n));
    }
    DrawableCounter notReached;
    others.Accept(notReached);
    // None of the four forwards to VisitDrawable, so the count stays 0.
    EXPECT_EQ(notReached.drawables, 0);
}

TEST(Visitor, GroupsWalkTheirChildrenInOrderAndLeaveAfterThem) {
    Node root;
    auto* group = Labelled(new Node, "g");
    ASSERT_TRUE(group->AddChild(Labelled(new Circle, "c1")));
    ASSERT_TRUE(group->AddChild(Labelled(new Text, "t")));
    ASSERT_TRUE(root.AddChild(group));
    auto* composite = Labelled(new Composite, "k");
    ASSERT_TRUE(composite->AddChild(Labelled(new Line, "l")));
    ASSERT_TRUE(root.AddChild(composite));
    ASSERT_TRUE(root.AddChild(Labelled(new Circle, "c2")));
    // The walk is depth first in insertion order. Each group and composite records Leave after its
    // last child, and the root's Leave comes last.
    EXPECT_EQ(TraceOf(root), (Trace{"Node", "Node:g", "Circle:c1", "Text:t", "Leave", "Composite:k", "Line:l", "Leave",
                                    "Circle:c2", "Leave"}));
}

TEST(Visitor, RefusingChildrenSeesOnlyTheRootAndDoesNotLeave) {
    struct Shallow : TraceVisitor {
        // With children refused, only the root's visit is recorded, and not even Leave follows it.
        bool ShouldVisitChildren(Node&) override { return false; }
    };
    std::unique_ptr<Node> roots[] = {std::make_unique<Node>(), std::make_unique<Composite>(),
                                     std::make_unique<Canvas>()};
    for (auto& root : roots) {
        std::unique_ptr<Node> child(new Circle);
        // The circle is lent to the parent while the unique_ptr still owns it.
        ASSERT_TRUE(root->AddChild(child.get()));
        Shallow visitor;
        root->Accept(visitor);
        EXPECT_EQ(visitor.trace.size(), 1u) << visitor.trace.back();
        // The child is detached before the unique_ptr deletes it.
        root->RemoveChildren();  // the canvas does not own it either
    }
}

TEST(Visitor, StopFlagEndsAGroupButNotACanvasOrComposite) {
    struct Stopper : TraceVisitor {
        void VisitCircle(Circle& n) override {
            TraceVisitor::VisitCircle(n);
            // The stop flag is set right after the first circle is recorded.
            stop = true;
        }
    };
    auto fill = [](Node& parent) {
        ASSERT_TRUE(parent.AddChild(Labelled(new Circle, "first")));
        ASSERT_TRUE(parent.AddChild(Labelled(new Line, "second")));
        ASSERT_TRUE(parent.AddChild(Labelled(new Text, "third")));
    };
    Node group;
    fill(group);
    Stopper inGroup;
    group.Accept(inGroup);
    // The group stops walking after the circle but still records its Leave.
    EXPECT_EQ(inGroup.trace, (Trace{"Node", "Circle:first", "Leave"}));

    Composite composite;
    fill(composite);
    Stopper inComposite;
    composite.Accept(inComposite);
    EXPECT_EQ(inComposite.trace, (Trace{"Composite", "Circle:first", "Line:second", "Text:third", "Leave"}));

    Node content;
    Canvas canvas(&content);
    // The canvas's first child is the content group, which is walked as "Node" then "Leave" before
    // the shapes.
    fill(canvas);  // the canvas holds the content group and the three shapes
    Stopper inCanvas;
    canvas.Accept(inCanvas);
    EXPECT_EQ(inCanvas.trace, (Trace{"Canvas", "Node", "Leave", "Circle:first", "Line:second", "Text:third", "Leave"}));
    // The canvas owns none of what it shows.
    const NodeList shown = canvas.GetChildren();
    canvas.RemoveChildren();
    for (std::size_t i = 1; i < shown.size(); ++i) delete shown[i];
}

TEST(Visitor, SuppressedNodesAndTheirSubtreesAreNotVisited) {
    Node root;
    auto* hiddenGroup = Labelled(new Node, "hidden");
    ASSERT_TRUE(hiddenGroup->AddChild(new Circle));
    ASSERT_TRUE(root.AddChild(hiddenGroup));
    auto* hiddenComposite = Labelled(new Composite, "hiddenK");
    ASSERT_TRUE(hiddenComposite->AddChild(new Circle));
    ASSERT_TRUE(root.AddChild(hiddenComposite));
    auto* hiddenShape = Labelled(new MeasurementLine, "hiddenM");
    ASSERT_TRUE(root.AddChild(hiddenShape));
    ASSERT_TRUE(root.AddChild(Labelled(new Circle, "shown")));
    hiddenGroup->Suppress(true);
    hiddenComposite->Suppress(true);
    hiddenShape->Suppress(true);
    // Suppressed nodes and their subtrees are skipped entirely, with no Leave for them.
    EXPECT_EQ(TraceOf(root), (Trace{"Node", "Circle:shown", "Leave"}));

    Canvas canvas;
    canvas.Suppress(true);
    // A suppressed canvas records nothing at all, not even its own visit or Leave.
    EXPECT_TRUE(TraceOf(canvas).empty());
    canvas.Suppress(false);
}

TEST(CalibrationSetter, HandsItsCalibrationToEveryMeasuringShapeNotSuppressed) {
    Node root;
    auto* line = new MeasurementLine("", Point(0, 0), Point(30, 40));
    auto* poly = new MeasurementPolyLine;
    auto* ortho = new MeasurementOrthoLine;
    auto* angle = new MeasurementAngle;
    auto* implant = new Implant;
    auto* hidden = new MeasurementLine;
    auto* group = new Node;
    auto* composite = new Composite;
    ASSERT_TRUE(root.AddChild(line));
    ASSERT_TRUE(root.AddChild(group));
    ASSERT_TRUE(group->AddChild(poly));
    ASSERT_TRUE(group->AddChild(hidden));
    ASSERT_TRUE(root.AddChild(composite));
    ASSERT_TRUE(composite->AddChild(ortho));
    ASSERT_TRUE(composite->AddChild(angle));
    Canvas canvas(&root);
    // The implant hangs on the canvas beside the root, so the setter must cross the canvas, a
    // group and a composite to reach every measurement.
    ASSERT_TRUE(canvas.AddChild(implant));
    hidden->SetCalibration(Calibration(0.5, 0.5));
    hidden->Suppress(true);

    CalibrationSetter setter(Calibration(0.1, 0.2));
    EXPECT_DOUBLE_EQ(setter.GetCalibration().x, 0.1);
    canvas.Accept(setter);
    for (Measurement* m : std::initializer_list<Measurement*>{line, poly, ortho, angle, implant}) {
        EXPECT_DOUBLE_EQ(m->GetCalibration().x, 0.1);
        EXPECT_DOUBLE_EQ(m->GetCalibration().y, 0.2);
    }
    // The calibration reaches the values: 30, 40 pixels at 0.1, 0.2 mm.
    EXPECT_NEAR(line->GetValue(true), std::hypot(3.0, 8.0), 1e-12);
    // The suppressed line keeps the one it had.
    EXPECT_DOUBLE_EQ(hidden->GetCalibration().x, 0.5);
    // The canvas does not own the implant, so the implant is detached and deleted by hand. The
    // root owns the rest.
    canvas.RemoveChildren();
    delete implant;
}

TEST(Calibration, IsInForceOnlyWithBothValuesPositive) {
    // A default Calibration holds x 0 and y -1. It is in force only when both values are positive,
    // so a zero or a negative value in either one keeps it out.
    EXPECT_FALSE(Calibration().IsInForce());
    EXPECT_DOUBLE_EQ(Calibration().x, 0.0);
    EXPECT_DOUBLE_EQ(Calibration().y, -1.0);
    EXPECT_FALSE(Calibration(-1.0, -1.0).IsInForce());
    EXPECT_FALSE(Calibration(0.1, 0.0).IsInForce());
    EXPECT_TRUE(Calibration(0.1, 0.2).IsInForce());
}
