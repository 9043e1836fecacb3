// The committed fixture, which holds every node type the document knows: read
// into the expected tree, and written back byte for byte.

#include <cmath>
#include <typeinfo>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/composite.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/measurements/measurement_poly_line.h"
#include "annotation/shapes/angle.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/ellipse.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/mandibular_canal.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/rectangle.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes/text.h"
#include "annotation/state.h"
#include "annotation/xml/document.h"
#include "annotation/xml_test_support.h"

namespace annotation {
namespace {

using xmltest::FixturePath;
using xmltest::ReadFile;
using xmltest::ReadText;

// The fixture's file name, resolved against the fixture folder by FixturePath. Both tests read
// this same file, so a change to its content means updating the expected table and every value
// checked below.
const char kFixture[] = "annotation_every_node.xml";

// Gives the node's points from index 0 to GetPointCount()-1, in GetPoint order. A node without a
// drawable view (AsDrawable gives null) yields an empty list, which is how the table expects such
// nodes.
std::vector<Point> PointsOf(const Node& node) {
    std::vector<Point> points;
    const Drawable* drawable = node.AsDrawable();
    if (drawable == nullptr) return points;
    for (int i = 0; i < drawable->GetPointCount(); ++i) points.push_back(drawable->GetPoint(i));
    return points;
}

// Reads the fixture with the default 0.1 by 0.1 calibration from ReadText. It checks the canvas
// size and the top group's empty id, then walks the expected table.
TEST(AnnotationDocument, FixtureReadsIntoTheExpectedTree) {
    const xmltest::ReadResult read = ReadText(ReadFile(FixturePath(kFixture)));
    ASSERT_TRUE(read.group);
    Node& top = *read.group;
    EXPECT_EQ(read.width, 1024.0);
    EXPECT_EQ(read.height, 768.0);
    EXPECT_EQ(top.GetId(), "");
    // Thirteen is the number of table entries whose parent is "": teeth, C1 and the eleven shapes
    // from P1 to I1. The five lines under teeth and the two shapes under C1 are grandchildren and
    // do not count.
    ASSERT_EQ(top.GetChildCount(), 13u);

    // Every node in document order: its place, its class, its defining points.
    struct Expected {
        const char* id;
        const char* parent;  // "" for the top group
        // Built by CLASS below; a capture-less lambda converts to this plain function pointer.
        bool (*isClass)(Node*);
        std::vector<Point> points;  // in GetPoint order
        // The name of the node's state, or null where the state is not checked, as for C1 and its
        // two children.
        const char* state;
    };
// The predicate needs both a successful dynamic_cast and an equal typeid. An object of a class
// derived from C therefore fails CLASS(C), which the dynamic_cast alone would accept.
#define CLASS(C)                                                          \
    [](Node* n) {                                                         \
        return dynamic_cast<C*>(n) != nullptr && typeid(*n) == typeid(C); \
    }
    const Expected expected[] = {
        {"teeth", "", CLASS(Node), {}, "State"},
        {"L1", "teeth", CLASS(StraightLine), {{10, 10}, {110, 10}}, "StateNS"},
        {"M1", "teeth", CLASS(MeasurementLine), {{10, 50}, {110, 50}}, "StateNS"},
        {"O1", "teeth", CLASS(OrthoLine), {{60, 80}, {60, 10}}, "StateNS"},
        {"O2", "teeth", CLASS(MeasurementOrthoLine), {{30, 90}, {30, 50}}, "StateNS"},
        {"A1", "teeth", CLASS(ArrowLine), {{200, 200}, {250.5, 180.25}}, "StateNS"},
        {"C1", "", CLASS(Composite), {}, nullptr},
        {"R1", "C1", CLASS(Rectangle), {{400, 100}, {480, 160}}, nullptr},
        {"E1", "C1", CLASS(Ellipse), {{500, 100}, {560, 140}}, nullptr},
        {"P1", "", CLASS(PolyLine), {{10, 300}, {60, 320}, {90, 290}}, "StateNS"},
        {"P2", "", CLASS(MeasurementPolyLine), {{10, 350}, {60, 370}}, "StateNS"},
        {"F1", "", CLASS(Freehand), {{100, 400}, {101, 402}, {103, 405}, {106, 409}}, "StateNS"},
        {"S1", "", CLASS(Spline), {{200, 400}, {240, 380}, {280, 420}}, "StateNSR"},
        {"K1", "", CLASS(MandibularCanal), {{300, 500}, {400, 540}, {500, 520}}, "StateNS"},
        {"N1", "", CLASS(Angle), {{600, 300}, {700, 300}, {600, 200}}, "StateNS"},
        {"N2", "", CLASS(MeasurementAngle), {{600, 500}, {700, 450}, {650, 600}}, "StateNS"},
        {"Z1", "", CLASS(Circle), {{800, 100}}, "StateNS"},
        {"LM1", "", CLASS(Landmark), {{812.5, 640}}, "StateNS"},
        {"T1", "", CLASS(Text), {{0, 0}}, "StateNS"},
        {"I1", "", CLASS(Implant), {{0, 0}}, "StateNR"},
    };
#undef CLASS
    // Each entry is looked up by id anywhere in the tree, so the table's order does not change
    // what is checked. SCOPED_TRACE tags every failure with the entry's id.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        Node* node = top.FindInTreeById(e.id);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(e.isClass(node));
        // Even direct children of the top group must have a parent. It is the top group's empty id
        // that matches the "" entries.
        ASSERT_NE(node->GetParent(), nullptr);
        EXPECT_EQ(node->GetParent()->GetId(), e.parent);
        const std::vector<Point> points = PointsOf(*node);
        // ASSERT on the count first, so the loop below never indexes past the end of e.points.
        ASSERT_EQ(points.size(), e.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], e.points[i]) << "point " << i;
        if (e.state != nullptr) {
            ASSERT_NE(node->GetState(), nullptr);
            EXPECT_EQ(node->GetState()->GetName(), e.state);
        }
    }

    // The values beyond the points.
    Node& teeth = *top.FindInTreeById("teeth");
    // The group's label, transform and custom attributes come from the fixture. The value of "b"
    // holds an ampersand and quotes, which the XML must escape and the reader must turn back into
    // plain characters.
    EXPECT_EQ(teeth.GetLabel(), "lower jaw");
    EXPECT_EQ(teeth.GetTransform(), AffineTransform(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(teeth.GetAttribute("a"), "first");
    EXPECT_EQ(teeth.GetAttribute("b"), "second & \"last\"");

    // A dynamic_cast to a reference throws std::bad_cast if the node has another type, and gtest
    // reports that as a failure of this test. L1 is expected to have extension 0 at its first end
    // and 3 at its second, a red pen of width 2 and no fill.
    auto& l1 = dynamic_cast<StraightLine&>(*top.FindInTreeById("L1"));
    EXPECT_EQ(l1.GetExtendedLength0(), 0.0);
    EXPECT_EQ(l1.GetExtendedLength1(), 3.0);
    EXPECT_EQ(l1.GetStyle().GetPenColour(), wxColour(255, 0, 0));
    EXPECT_EQ(l1.GetStyle().GetPenWidth(), 2);
    EXPECT_FALSE(l1.GetStyle().HasFill());

    // Perpendicular lines are connected to the lines their "reference" names.
    EXPECT_EQ(dynamic_cast<OrthoLine&>(*top.FindInTreeById("O1")).GetReference(), &l1);
    EXPECT_EQ(dynamic_cast<OrthoLine&>(*top.FindInTreeById("O2")).GetReference(), top.FindInTreeById("M1"));

    // Measurements carry the reader's calibration.
    for (const char* id : {"M1", "O2", "P2", "N2", "I1"}) {
        // I1 is in the list, so the implant must also cast to Measurement and carry the
        // calibration.
        const auto* measurement = dynamic_cast<const Measurement*>(top.FindInTreeById(id));
        ASSERT_NE(measurement, nullptr) << id;
        EXPECT_EQ(measurement->GetCalibration().x, 0.1) << id;
        EXPECT_EQ(measurement->GetCalibration().y, 0.1) << id;
    }
    EXPECT_TRUE(dynamic_cast<MeasurementAngle&>(*top.FindInTreeById("N2")).IsSupplementary());

    Node& composite = *top.FindInTreeById("C1");
    // The composite keeps its polyline flag and a filled brush of its own colour.
    EXPECT_TRUE(composite.Has(Node::FlagPolyline));
    EXPECT_TRUE(composite.GetStyle().HasFill());
    EXPECT_EQ(composite.GetStyle().brush.GetColour(), wxColour(128, 0, 128));

    EXPECT_FALSE(top.FindInTreeById("F1")->IsVisible());
    EXPECT_EQ(dynamic_cast<Circle&>(*top.FindInTreeById("Z1")).GetRadius(), 25.0);
    EXPECT_EQ(top.FindInTreeById("LM1")->GetLabel(), "apex");

    auto& text = dynamic_cast<Text&>(*top.FindInTreeById("T1"));
    // The text mixes a tab, a newline, angle brackets and non-ASCII characters given as UTF-8. All
    // of them must survive escaping in the fixture and decoding by the reader.
    EXPECT_EQ(text.GetText(), wxString::FromUTF8("Zahn 36 \t\n<checked> \u2013 \u00fc"));
    EXPECT_EQ(text.GetStyle().font.GetPointSize(), 12);
    EXPECT_EQ(text.GetStyle().font.GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(text.GetTransform(), AffineTransform(1, 0, 0, 1, 50, 700));

    auto& implant = dynamic_cast<Implant&>(*top.FindInTreeById("I1"));
    EXPECT_EQ(implant.GetLength(), 150.0);
    EXPECT_EQ(implant.GetHeadLength(), 40.0);
    EXPECT_EQ(implant.GetHeadDiameter(), 60.0);
    EXPECT_EQ(implant.GetDiameter(), 50.0);
    EXPECT_EQ(implant.GetApicalDiameter(), 30.0);
    EXPECT_TRUE(implant.HasModifiedApicalDiameter());
    // A transform with a rotating 2x2 part and translation (900, 400); its numbers must come back
    // exactly as the fixture spells them.
    EXPECT_EQ(implant.GetTransform(), AffineTransform(0.866025, 0.5, -0.5, 0.866025, 900, 400));
}

// The tree is written with the canvas size that was read and compared to the file's raw bytes. The
// fixture's line endings, indentation and attribute order must therefore match the writer's output
// exactly.
TEST(AnnotationDocument, FixtureIsWrittenBackByteForByte) {
    const std::string fixture = ReadFile(FixturePath(kFixture));
    const xmltest::ReadResult read = ReadText(fixture);
    ASSERT_TRUE(read.group);
    const std::string written = WriteAnnotationDocument(*read.group, read.width, read.height);
    EXPECT_EQ(written, fixture);
    // And what was written reads into the same document again.
    const xmltest::ReadResult again = ReadText(written);
    ASSERT_TRUE(again.group);
    // Compared with the fixture again, so a second pass cannot drift from the first.
    EXPECT_EQ(WriteAnnotationDocument(*again.group, again.width, again.height), fixture);
}

}  // namespace
}  // namespace annotation
