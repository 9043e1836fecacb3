// The writer: which elements and attributes each node gives, in which order,
// and what it leaves out.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "annotation/canvas.h"
#include "annotation/composite.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/shapes/bezier_path.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/line.h"
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/xml/document.h"
#include "annotation/xml/writer.h"
#include "annotation/xml_test_support.h"

namespace annotation {
namespace {

// Used below to check that no non-finite number reaches the written text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The writer's first element printed on one line; "" when nothing was written.
std::string WriteCompact(Node& node, double width = 640, double height = 480) {
    // The canvas size given here lands as width and height on the first group element written.
    Writer writer(width, height);
    node.Accept(writer);
    // The unique_ptr deletes the built element when the function returns. A null root means the
    // traversal wrote nothing, for which the function gives "".
    std::unique_ptr<TiXmlElement> root(writer.GetRootElement());
    if (!root) return "";
    TiXmlPrinter printer;
    // Stream printing adds no indentation or line breaks, which is why every expected string below
    // is one line.
    printer.SetStreamPrinting();
    root->Accept(&printer);
    return printer.Str();
}

// A black pen of width 1, no fill: the style attributes every graphic gets.
Style Black() {
    Style style;
    style.SetPenColour(*wxBLACK);
    style.SetPenWidth(1);
    return style;
}
// The text that Black() gives, spliced into the expected strings: the colour as #RRGGBB hex and
// the width as an integer, with no fill attribute.
const std::string kStyle = "pencolor=\"#000000\" penwidth=\"1\"";

// Returns its argument, so construction, styling and AddChild fit in one expression.
template <class T>
T* Styled(T* node) {
    node->SetStyle(Black());
    return node;
}

// Each case fills a fresh top group without an id and writes it with the 640 by 480 canvas. The
// whole printed string is compared, so attribute order counts: id, transform, visible, label, then
// width and height.
TEST(AnnotationWriter, ElementsOfGroupsAndShapes) {
    struct Case {
        const char* name;
        std::function<void(Node&)> build;  // fills a group without id
        std::string expected;
    };
    const Case cases[] = {
        {"empty group", [](Node&) {}, "<group width=\"640\" height=\"480\" />"},
        {"group attributes only when set",
         [](Node& g) {
             g.SetId("g");
             g.SetLabel("jaw");
             g.SetVisible(false);
             // Only non-default values are written: visible appears only as "false". The
             // translation 0.000015 prints in exponent form as 1.5e-05.
             g.SetTransform(AffineTransform(2, 0, 0, 0.5, 0.000015, -0.25));
         },
         "<group id=\"g\" transform=\"2,0,0,0.5,1.5e-05,-0.25\" visible=\"false\" label=\"jaw\" width=\"640\" "
         "height=\"480\" />"},
        {"custom attributes in key order",
         [](Node& g) {
             // Set in the order b, then a, so the expected a-before-b output shows the writer
             // sorts attribute elements by key.
             g.SetAttribute("b", "2");
             g.SetAttribute("a", "1");
         },
         "<group width=\"640\" height=\"480\"><attribute key=\"a\" value=\"1\" /><attribute key=\"b\" value=\"2\" "
         "/></group>"},
        {"composite between groups",
         [](Node& g) {
             // A composite gets its own element inside the inner group. The circle added after it
             // checks that the writer closes the composite and goes on in the inner group.
             auto* inner = new Node("inner");
             auto* composite = Styled(new Composite);
             composite->SetId("c");
             ASSERT_TRUE(composite->AddChild(Styled(new StraightLine("l", Point(1, 2), Point(3, 4)))));
             ASSERT_TRUE(inner->AddChild(composite));
             ASSERT_TRUE(inner->AddChild(Styled(new Circle("after", Point(5, 6), 1.0))));
             ASSERT_TRUE(g.AddChild(inner));
         },
         "<group width=\"640\" height=\"480\"><group id=\"inner\"><composite id=\"c\" " + kStyle +
             "><graphic type=\"line\" id=\"l\" " + kStyle +
             "><point x=\"1\" y=\"2\" /><point x=\"3\" y=\"4\" /></graphic></composite><graphic type=\"circle\" "
             "radius=\"1\" id=\"after\" " +
             kStyle + "><point x=\"5\" y=\"6\" /></graphic></group></group>"},
        {"circle radius is its magnitude, before the id",
         [](Node& g) { ASSERT_TRUE(g.AddChild(Styled(new Circle("c", Point(0, 0), -4.0)))); },
         "<group width=\"640\" height=\"480\"><graphic type=\"circle\" radius=\"4\" id=\"c\" " + kStyle +
             "><point x=\"0\" y=\"0\" /></graphic></group>"},
        {"measured line and angle",
         [](Node& g) {
             // A measurement adds measurable="true" after the style attributes. The angle's
             // supplementary flag is written as "1", not "true".
             ASSERT_TRUE(g.AddChild(Styled(new MeasurementLine("m", Point(0, 0), Point(1, 0)))));
             auto* angle = Styled(new MeasurementAngle(Point(0, 0), Point(1, 0), Point(0, 1)));
             angle->SetId("a");
             angle->SetSupplementary(true);
             ASSERT_TRUE(g.AddChild(angle));
         },
         "<group width=\"640\" height=\"480\"><graphic type=\"line\" id=\"m\" " + kStyle +
             " measurable=\"true\"><point x=\"0\" y=\"0\" /><point x=\"1\" y=\"0\" /></graphic><graphic "
             "type=\"angle\" id=\"a\" " +
             kStyle +
             " measurable=\"true\" supplementary=\"1\"><point x=\"0\" y=\"0\" /><point x=\"1\" y=\"0\" /><point "
             "x=\"0\" y=\"1\" /></graphic></group>"},
        {"bezier paths, plain lines and suppressed nodes leave nothing; their siblings stay",
         [](Node& g) {
             // A BezierPath and a plain Line give no element, and a suppressed group is skipped
             // together with its child. The empty polyline p is still written, as a self-closed
             // element with no points.
             ASSERT_TRUE(g.AddChild(new BezierPath));
             ASSERT_TRUE(g.AddChild(new Line("plain", Point(0, 0), Point(1, 1))));
             auto* hidden = new Node("suppressed");
             ASSERT_TRUE(hidden->AddChild(Styled(new PolyLine)));
             hidden->Suppress(true);
             ASSERT_TRUE(g.AddChild(hidden));
             auto* empty = Styled(new PolyLine);
             empty->SetId("p");
             ASSERT_TRUE(g.AddChild(empty));
         },
         "<group width=\"640\" height=\"480\"><graphic type=\"polyline\" id=\"p\" " + kStyle + " /></group>"},
        {"perpendicular line without a reference",
         [](Node& g) {
             // The output lists (5, 0) before (5, 5), the reverse of the constructor's arguments.
             // With no reference set, no reference attribute appears.
             auto* line = Styled(new OrthoLine(Point(5, 5), Point(5, 0)));
             line->SetId("o");
             ASSERT_TRUE(g.AddChild(line));
         },
         "<group width=\"640\" height=\"480\"><graphic type=\"ortholine\" id=\"o\" " + kStyle +
             "><point x=\"5\" y=\"0\" /><point x=\"5\" y=\"5\" /></graphic></group>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node group;
        c.build(group);
        EXPECT_EQ(WriteCompact(group), c.expected);
    }
}

// Worked cases: 3.9 becomes 3 and -12.7 becomes -12, as both are truncated toward zero, and the
// result is written with two decimals. 0.5 truncates to 0 and is left out, ±1e12 is held to
// ±1000000, and NaN and infinity are dropped. The first length is always written before the
// second.
TEST(AnnotationWriter, ExtensionLengthsAreTruncatedHeldToTheBoundAndWrittenWhenNotZero) {
    struct Case {
        double length0;
        double length1;
        std::string expected;  // the extension attributes
    };
    const Case cases[] = {
        {0.0, 3.9, " extendedlength1=\"3.00\""},
        {0.5, 0.0, ""},
        {-12.7, 12.7, " extendedlength0=\"-12.00\" extendedlength1=\"12.00\""},
        {1e12, -1e12, " extendedlength0=\"1000000.00\" extendedlength1=\"-1000000.00\""},
        {kNaN, kInf, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Node group;
        auto* line = Styled(new StraightLine("l", Point(0, 0), Point(1, 0)));
        line->SetExtendedLength0(c.length0);
        line->SetExtendedLength1(c.length1);
        ASSERT_TRUE(group.AddChild(line));
        EXPECT_EQ(WriteCompact(group), "<group width=\"640\" height=\"480\"><graphic type=\"line\" id=\"l\" " + kStyle +
                                           c.expected +
                                           "><point x=\"0\" y=\"0\" /><point x=\"1\" y=\"0\" /></graphic></group>");
    }
}

// No infinity or NaN ever reaches the document: such a number is left out,
// and a point with one ends the shape's point list there, as the reader ends
// it; a shape whose list is then too short to make it is left out, as the
// reader would make nothing of it.
TEST(AnnotationWriter, WritesNoNumberThatIsNotFinite) {
    Node group;
    // The second point is infinite, so the point list ends after one point, too short for a line.
    // No element for l appears in the expected output.
    auto* line = Styled(new StraightLine("l", Point(0, 1), Point(2, kInf)));
    line->SetTransform(AffineTransform(1, 0, 0, 1, kInf, 0));
    ASSERT_TRUE(group.AddChild(line));
    // The first point is NaN, so the list ends empty and p is left out. This differs from the
    // empty polyline in the table above, which is written.
    auto* polyline = Styled(new PolyLine);
    polyline->AppendPoints({Point(kNaN, 1), Point(2, 3)});
    polyline->SetId("p");
    ASSERT_TRUE(group.AddChild(polyline));
    // The points are finite but the translation is not. Only the transform attribute is dropped;
    // the shape and its points are written.
    auto* moved = Styled(new StraightLine("t", Point(0, 1), Point(2, 3)));
    moved->SetTransform(AffineTransform(1, 0, 0, 1, kInf, 0));
    ASSERT_TRUE(group.AddChild(moved));
    auto* freehand = Styled(new Freehand);
    // The list ends at the NaN, so the finite (2, 3) after it is lost as well. A single point is
    // still enough for the freehand element to be written.
    freehand->AppendPoints({Point(5, 6), Point(kNaN, 1), Point(2, 3)});
    freehand->SetId("f");
    ASSERT_TRUE(group.AddChild(freehand));
    // A NaN canvas width leaves out the width attribute, while the height of 480 stays.
    EXPECT_EQ(WriteCompact(group, kNaN, 480),
              "<group height=\"480\"><graphic type=\"line\" id=\"t\" " + kStyle +
                  "><point x=\"0\" y=\"1\" /><point x=\"2\" y=\"3\" /></graphic><graphic type=\"freehand\" "
                  "id=\"f\" " +
                  kStyle + "><point x=\"5\" y=\"6\" /></graphic></group>");
}

// A landmark is written at its marked point, and read back there.
TEST(AnnotationWriter, LandmarkKeepsItsPlaceThroughADocument) {
    Node group;
    auto* landmark = Styled(new Landmark(Point(30, 40)));
    landmark->SetId("lm");
    ASSERT_TRUE(group.AddChild(landmark));
    // The test relies on position and location being different, so writing the wrong one would
    // show in the output.
    ASSERT_NE(landmark->GetPosition(), landmark->GetLocation());
    // The full document text, the same form that ReadText parses again below.
    const std::string text = WriteAnnotationDocument(group, 100, 100);
    EXPECT_NE(text.find("<point x=\"30\" y=\"40\" />"), std::string::npos) << text;

    const xmltest::ReadResult read = xmltest::ReadText(text);
    ASSERT_TRUE(read.group);
    auto* back = dynamic_cast<Landmark*>(read.group->FindInTreeById("lm"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLocation(), Point(30, 40));
}

// A canvas has no element: its first child takes the first element's place.
TEST(AnnotationWriter, CanvasWritesItsContentOnly) {
    Canvas canvas;
    auto* content = new Node("content");
    auto* polyline = Styled(new PolyLine);
    polyline->SetId("p");
    ASSERT_TRUE(content->AddChild(polyline));
    // Returns true when the content was linked into the canvas.
    ASSERT_TRUE(canvas.SetContent(content));
    // The content group comes first, carrying its own id and the canvas size; no element stands
    // for the canvas.
    EXPECT_EQ(WriteCompact(canvas),
              "<group id=\"content\" width=\"640\" height=\"480\"><graphic type=\"polyline\" id=\"p\" " + kStyle +
                  " /></group>");
    // Unlinks the content and takes nothing in its place.
    EXPECT_FALSE(canvas.SetContent(nullptr));
    // After SetContent(nullptr) has unlinked it, the test deletes the content itself.
    delete content;
}

// The whole document: header, one group, tabs and CR LF; a traversal that
// writes nothing leaves the root empty instead of linking a null element.
TEST(AnnotationWriter, DocumentAroundTheGroup) {
    Node group;
    // Header, then the root element with the group indented by a tab, each line ended by CR LF. A
    // height of 0.5 is printed as given.
    EXPECT_EQ(WriteAnnotationDocument(group, 512, 0.5),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
              "<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n"
              "\t<group width=\"512\" height=\"0.5\" />\r\n"
              "</quorvel>\r\n");

    // A suppressed top group writes nothing, so the root element is closed empty.
    group.Suppress(true);
    EXPECT_EQ(WriteAnnotationDocument(group, 512, 512),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
              "<quorvel type=\"viewer2dannotations\" version=\"1.0\" />\r\n");

    TiXmlDocument older;
    // On a fresh document this returns the root element with version "2.0", unlike the "1.0" that
    // WriteAnnotationDocument's output shows.
    TiXmlElement* root = WriteDocumentHeader(older);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ValueStr(), "quorvel");
    EXPECT_STREQ(root->Attribute("version"), "2.0");
    EXPECT_STREQ(root->Attribute("type"), "viewer2dannotations");
}

}  // namespace
}  // namespace annotation
