// The reader: which node each element makes, the style and common attributes,
// the references between lines, and where reading stops.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/mandibular_canal.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/xml/document.h"
#include "annotation/xml/limits.h"
#include "annotation/xml/xml_reader.h"
#include "annotation/xml_test_support.h"

namespace annotation {
namespace {

using xmltest::Document;
using xmltest::FirstChild;
using xmltest::ReadText;

// Two points on the x axis, so any line built from them lies along y = 0; the reference tests
// below depend on that for the feet they expect.
const char kLinePoints[] = "<point x=\"0\" y=\"0\" /><point x=\"10\" y=\"0\" />";

// The attributes are pasted into the start tag as they are, so they must already be well-formed
// name="value" pairs; an empty string leaves only a harmless trailing space.
std::string Line(const std::string& attributes) {
    return "<graphic type=\"line\" " + attributes + ">" + kLinePoints + "</graphic>";
}

// A vertical segment at x = 5 from y = 0 to y = 9, so its foot on a reference along y = 0 is (5,
// 0), and (5, 4) once that reference moves down by 4.
std::string Ortho(const std::string& attributes) {
    return "<graphic type=\"ortholine\" " + attributes +
           "><point x=\"5\" y=\"0\" /><point x=\"5\" y=\"9\" /></graphic>";
}

// Only the exact string "true" makes a measured line; "TRUE" and "1" give a plain line, and the
// typeid check demands exactly StraightLine, not some subclass of it.
TEST(AnnotationReader, MeasurableMustBeExactlyTrue) {
    struct Case {
        const char* measurable;
        bool measured;
    };
    for (const Case& c : {Case{"true", true}, Case{"TRUE", false}, Case{"1", false}}) {
        SCOPED_TRACE(c.measurable);
        const auto read = ReadText(Document(Line(std::string("measurable=\"") + c.measurable + "\"")));
        Node* node = FirstChild(read);
        ASSERT_NE(node, nullptr);
        auto* measured = dynamic_cast<MeasurementLine*>(node);
        EXPECT_EQ(measured != nullptr, c.measured);
        EXPECT_EQ(typeid(*node) == typeid(StraightLine), !c.measured);
        if (measured != nullptr) {
            // A measured line carries the calibration that was handed to the reader.
            EXPECT_EQ(measured->GetCalibration().x, xmltest::kCalibration.x);
        }
    }
}

TEST(AnnotationReader, StyleAttributes) {
    struct Case {
        const char* attributes;
        // Pen widths are expected to be clamped to 1..20, e.g. 0 and -3 give 1 and 35 gives 20. A
        // leading space and a trailing unit (" 7px") still read as 7, while an overflowing or
        // non-numeric width leaves the default pen.
        int penWidth;  // -1: the default (invalid) pen
        bool filled;
    };
    // A fill comes from brushstyle or fill="TRUE", and fill="false" wins over brushstyle. An
    // unreadable pen colour does not stop the width from being read.
    const Case cases[] = {
        {"penwidth=\"0\"", 1, false},
        {"penwidth=\"35\"", 20, false},
        {"penwidth=\"-3\"", 1, false},
        {"penwidth=\" 7px\"", 7, false},
        {"penwidth=\"99999999999\"", -1, false},
        {"penwidth=\"wide\"", -1, false},
        {"pencolor=\"#102030\" brushstyle=\"100\"", 1, true},
        {"pencolor=\"#102030\"", 1, false},
        {"pencolor=\"#102030\" fill=\"false\" brushstyle=\"100\"", 1, false},
        {"pencolor=\"#102030\" fill=\"TRUE\"", 1, true},
        {"pencolor=\"no colour\" penwidth=\"2\"", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto read = ReadText(Document(Line(std::string("id=\"l\" ") + c.attributes)));
        Node* node = FirstChild(read);
        ASSERT_NE(node, nullptr);
        const Style& style = node->GetStyle();
        EXPECT_EQ(style.GetPenWidth(), c.penWidth);
        EXPECT_EQ(style.HasFill(), c.filled);
        if (c.filled) {
            // The fill takes the pen colour #102030.
            EXPECT_EQ(style.brush.GetColour(), wxColour(0x10, 0x20, 0x30));
        }
    }
}

TEST(AnnotationReader, PointCountsDecideWhetherAShapeIsMade) {
    struct Case {
        const char* name;
        std::string element;
        int points;  // -1: no node
    };
    const std::string p = "<point x=\"1\" y=\"2\" />";
    const Case cases[] = {
        {"polyline of one point", "<graphic type=\"polyline\">" + p + "</graphic>", -1},
        {"polyline of two points", "<graphic type=\"polyline\">" + p + p + "</graphic>", 2},
        {"freehand without points", "<graphic type=\"freehand\" />", 0},
        {"line of three points", "<graphic type=\"line\">" + p + p + p + "</graphic>", -1},
        {"point without y ends the list",
         "<graphic type=\"polyline\">" + p + p + "<point x=\"3\" />" + p + "</graphic>", 2},
        {"line whose second point lacks x", "<graphic type=\"line\">" + p + "<point y=\"3\" /></graphic>", -1},
        {"circle without radius", "<graphic type=\"circle\">" + p + "</graphic>", -1},
        {"circle with radius", "<graphic type=\"circle\" radius=\"3\">" + p + "</graphic>", 1},
        {"angle of two points", "<graphic type=\"angle\">" + p + p + "</graphic>", -1},
        {"spline of one point", "<graphic type=\"spline\">" + p + "</graphic>", -1},
        {"canal of two points", "<graphic type=\"canal\">" + p + p + "</graphic>", 2},
        {"landmark of two points", "<graphic type=\"point\">" + p + p + "</graphic>", -1},
        {"graphic without type", "<graphic>" + p + "</graphic>", -1},
        {"unknown type", "<graphic type=\"Line\">" + p + p + "</graphic>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is followed by a freehand sibling with id "sibling", so a shape that is
        // refused must not stop the rest of the group from being read.
        const auto read = ReadText(Document(c.element + "<graphic type=\"freehand\" id=\"sibling\" />"));
        ASSERT_TRUE(read.group);
        // The sibling after it is read in every case.
        ASSERT_NE(read.group->FindInTreeById("sibling"), nullptr);
        // The sibling is subtracted, e.g. a polyline of two points gives 2 children and so 1 made.
        const std::size_t made = read.group->GetChildCount() - 1;
        ASSERT_EQ(made, c.points < 0 ? 0u : 1u);
        if (c.points >= 0) {
            // In the "point without y" case, the list ends at the incomplete third point, so the
            // fourth point is never read and the count is 2.
            EXPECT_EQ(FirstChild(read)->AsDrawable()->GetPointCount(), c.points);
        }
    }
}

// A reader that notes how each point list ended.
class ListEndRecorder : public XMLReader {
public:
    using XMLReader::XMLReader;
    // Records each return code and passes it on unchanged, so the reader behaves exactly like the
    // base class.
    int ReadPoints(std::vector<Point>& points) override {
        const int end = XMLReader::ReadPoints(points);
        ends.push_back(end);
        return end;
    }
    // One entry per ReadPoints call; each case holds one shape, so exactly one entry is expected.
    std::vector<int> ends;
};

// ReadPoints tells how a list ended: complete, at a point whose coordinate
// the attribute query could not read (with that query's code), or at the
// shape's limit (a code of its own); the shape keeps the points read before
// that end.
TEST(AnnotationReader, PointListsSayHowTheyEnded) {
    struct Case {
        const char* name;
        std::string element;
        int end;
        int points;
    };
    const std::string p = "<point x=\"1\" y=\"2\" />";
    std::string pastTheLimit;
    // The loop runs from 0 to kMaxShapePoints inclusive, so the list has one point more than the
    // limit; this is what produces kPointsAtLimit rather than a complete list.
    for (int i = 0; i <= kMaxShapePoints; ++i) pastTheLimit += p;
    const Case cases[] = {
        {"whole list", "<graphic type=\"polyline\">" + p + p + p + "</graphic>", TIXML_SUCCESS, 3},
        {"no points", "<graphic type=\"freehand\" />", TIXML_SUCCESS, 0},
        // Present but no number: the query reads it as 0 and succeeds.
        {"a coordinate that is no number", "<graphic type=\"freehand\">" + p + "<point x=\"abc\" y=\"2\" /></graphic>",
         TIXML_SUCCESS, 2},
        {"a point without y", "<graphic type=\"polyline\">" + p + p + "<point x=\"3\" />" + p + "</graphic>",
         TIXML_NO_ATTRIBUTE, 2},
        {"a point without x", "<graphic type=\"freehand\"><point y=\"3\" />" + p + "</graphic>", TIXML_NO_ATTRIBUTE, 0},
        {"a point past the bound", "<graphic type=\"freehand\">" + p + "<point x=\"1e7\" y=\"0\" />" + p + "</graphic>",
         TIXML_NO_ATTRIBUTE, 1},
        {"past the shape's limit", "<graphic type=\"polyline\">" + pastTheLimit + "</graphic>", kPointsAtLimit,
         kMaxShapePoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        // Parsing directly, rather than through ReadText, gives the group element the recorder is
        // built on. The element lives in `document`, which therefore outlives the reader.
        const TiXmlElement* group = ParseAnnotationDocument(Document(c.element), document);
        ASSERT_NE(group, nullptr);
        // A bare node that receives the shapes read from the group.
        Node read;
        ListEndRecorder reader(*group, xmltest::kCalibration);
        ASSERT_TRUE(reader.Read(read));
        ASSERT_EQ(reader.ends.size(), 1u);
        EXPECT_EQ(reader.ends[0], c.end);
        ASSERT_EQ(read.GetChildCount(), 1u);
        EXPECT_EQ(read.GetChild(0)->AsDrawable()->GetPointCount(), c.points);
    }
}

// A curve's points are read as a whole and its paths are left to their first
// use: the canal and the spline read end exactly as the same curves built
// point by point, with neither converted yet.
TEST(AnnotationReader, CurvesAreReadWholeAndConvertedOnlyWhenUsed) {
    std::vector<Point> points;
    std::string elements;
    for (int i = 0; i < 2000; ++i) {
        // Numbers that six digits write exactly.
        points.emplace_back(0.5 * i, 300.0 + 0.25 * (i * 37 % 160));
        elements += "<point x=\"" + FormatDouble(points.back().x) + "\" y=\"" + FormatDouble(points.back().y) + "\" />";
    }
    // Each literal is copied into a std::string, so the == comparison below compares contents.
    for (const std::string type : {"canal", "spline"}) {
        SCOPED_TRACE(type);
        const auto read =
            ReadText(Document("<graphic type=\"" + type + "\" penwidth=\"6\">" + elements + "</graphic>"));
        const auto* curve = dynamic_cast<const MultiPointShape*>(FirstChild(read));
        ASSERT_NE(curve, nullptr);
        std::unique_ptr<MultiPointShape> expected;
        if (type == "canal") {
            expected = std::make_unique<MandibularCanal>();
            // The canal copies the read curve's style (penwidth 6) before any point is appended,
            // so both canals are built under the same style.
            expected->SetStyle(curve->GetStyle());
            // Both path flags must still be false: reading stored the points without computing the
            // centre line or the outline.
            EXPECT_FALSE(static_cast<const MandibularCanal*>(curve)->IsCentreValid());
            EXPECT_FALSE(static_cast<const MandibularCanal*>(curve)->IsOutlineValid());
        } else {
            expected = std::make_unique<Spline>();
            EXPECT_FALSE(static_cast<const Spline*>(curve)->IsPathValid());
        }
        // The expected curve is built one AppendPoint at a time, the slow path the reader is
        // measured against.
        for (const Point& p : points) expected->AppendPoint(p);
        EXPECT_EQ(curve->GetPoints(), expected->GetPoints());
        EXPECT_EQ(curve->GetHandlePoints(), expected->GetHandlePoints());
        // Points, handles and position must all match exactly, not just within a tolerance.
        EXPECT_EQ(curve->GetPosition(), expected->GetPosition());
    }
}

TEST(AnnotationReader, NumbersOfPointsTransformsAndSizes) {
    // A coordinate that is present but no number reads as 0; a comma is a point.
    auto read = ReadText(
        Document("<graphic type=\"point\"><point x=\"abc\" y=\"2,5\" /></graphic>", " width=\"800\" height=\"wide\""));
    ASSERT_NE(FirstChild(read), nullptr);
    EXPECT_EQ(FirstChild(read)->AsDrawable()->GetPoint(0), Point(0, 2.5));
    EXPECT_EQ(read.width, 800.0);
    EXPECT_EQ(read.height, 0.0);

    struct Case {
        const char* transform;
        bool taken;
    };
    // Only exactly six comma-separated finite numbers inside the bound are taken. Five or seven
    // fields, a letter, a space after a comma, inf, nan, 1e999, 1e7 or empty fields all leave the
    // identity.
    const Case cases[] = {
        {"2,0,0,2,5,6", true},
        {"2,0,0,2,5", false},
        {"2,0,0,2,5,6,7", false},
        {"2,0,0,2,5,x", false},
        {"2,0,0,2,5, 6", false},
        {"2,0,0,2,inf,6", false},
        {"2,0,0,2,nan,6", false},
        {"2,0,0,2,1e999,6", false},
        {"2,0,0,2,1e7,6", false},
        {",,,,,", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        read = ReadText(Document(std::string("<group id=\"g\" transform=\"") + c.transform + "\" />"));
        ASSERT_NE(FirstChild(read), nullptr);
        // The six values map to the AffineTransform arguments in the order they appear in the
        // attribute.
        EXPECT_EQ(FirstChild(read)->GetTransform(),
                  c.taken ? AffineTransform(2, 0, 0, 2, 5, 6) : AffineTransform::Identity());
    }
}

TEST(AnnotationReader, ReferencesBetweenLines) {
    struct Case {
        const char* name;
        std::string elements;
        // "?" stands for the line read without an id, which is then identified by its label.
        const char* expected;  // id of the reference, "" for none
    };
    // A reference may name a line read later, arrows are never taken, a duplicated id resolves to
    // the last line with it, and groups and composites do not hide lines from the lookup.
    const Case cases[] = {
        {"resolved", Line("id=\"a\"") + Ortho("id=\"o\" reference=\"a\""), "a"},
        {"reference read before the line", Ortho("id=\"o\" reference=\"a\"") + Line("id=\"a\""), "a"},
        {"dangling", Line("id=\"a\"") + Ortho("id=\"o\" reference=\"b\""), ""},
        {"an arrow is no reference",
         "<graphic type=\"arrow\" id=\"a\">" + std::string(kLinePoints) + "</graphic>" +
             Ortho("id=\"o\" reference=\"a\""),
         ""},
        {"the last of two lines with the id",
         Line("id=\"a\" label=\"first\"") + Line("id=\"a\" label=\"last\"") + Ortho("id=\"o\" reference=\"a\""), "a"},
        {"measured without reference takes a line read without id",
         Line("label=\"anonymous\"") + Ortho("id=\"o\" measurable=\"true\""), "?"},
        {"plain without reference stays alone", Line("label=\"anonymous\"") + Ortho("id=\"o\""), ""},
        {"lines inside groups and composites",
         "<group><composite>" + Line("id=\"a\"") + "</composite></group><group>" + Ortho("id=\"o\" reference=\"a\"") +
             "</group>",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadText(Document(c.elements));
        ASSERT_TRUE(read.group);
        auto* ortho = dynamic_cast<OrthoLine*>(read.group->FindInTreeById("o"));
        ASSERT_NE(ortho, nullptr);
        Node* reference = ortho->GetReference();
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(reference, nullptr);
        } else if (std::string(c.expected) == "?") {
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(reference->GetLabel(), "anonymous");
        } else {
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(reference->GetId(), c.expected);
            // With two lines sharing an id, the label proves that the later one was chosen.
            if (c.name == std::string("the last of two lines with the id")) {
                EXPECT_EQ(reference->GetLabel(), "last");
            }
            // Following the reference: the foot lies on it.
            EXPECT_EQ(ortho->GetFoot().y, 0.0);
        }
    }
}

// Lines connected while reading keep following their reference afterwards,
// however many share it.
TEST(AnnotationReader, ManyPerpendicularLinesFollowOneReference) {
    std::string elements = Line("id=\"a\"");
    constexpr int kLines = 50;
    for (int i = 0; i < kLines; ++i) {
        std::string attributes = "reference=\"a\" id=\"o";
        attributes += std::to_string(i);
        attributes += '"';
        // Even-numbered lines are measured and odd ones plain, so both kinds share the one
        // reference.
        if (i % 2 == 0) attributes += " measurable=\"true\"";
        elements += Ortho(attributes);
    }
    const auto read = ReadText(Document(elements));
    ASSERT_TRUE(read.group);
    Node* line = read.group->FindInTreeById("a");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsMuted());
    // Moving the reference from y = 0 to y = 4 must move every foot from (5, 0) to (5, 4); this
    // shows the connections made during reading are still live afterwards.
    line->Translate(Point(0, 4));
    for (int i = 0; i < kLines; ++i) {
        SCOPED_TRACE(i);
        std::string id = "o";
        id += std::to_string(i);
        auto* ortho = dynamic_cast<OrthoLine*>(read.group->FindInTreeById(id));
        ASSERT_NE(ortho, nullptr);
        EXPECT_EQ(ortho->GetReference(), line);
        EXPECT_EQ(ortho->GetFoot(), Point(5, 4));
    }
}

TEST(AnnotationReader, TextsCommonAttributesAndSkippedElements) {
    const auto read = ReadText(
        Document("<unknown id=\"x\" />"
                 "<graphic type=\"text\" id=\"t1\" value=\"caries\" fontsize=\"20\" />"
                 "<graphic type=\"text\" id=\"t2\" fontfamily=\"No Such Face 123\" fontsize=\"100000\" />"
                 "<point x=\"1\" y=\"1\" />"
                 "<group id=\"g\" visible=\"0\" label=\"l\"><attribute key=\"k\" value=\"1\" /><attribute key=\"k\" "
                 "value=\"2\" /><attribute key=\"no value\" /><attribute value=\"no key\" /></group>"));
    ASSERT_TRUE(read.group);
    // The unknown element and the stray point at group level are skipped, leaving t1, t2 and g.
    ASSERT_EQ(read.group->GetChildCount(), 3u);
    // A default style serves as the baseline for the font checks.
    const Style defaults;

    auto* t1 = dynamic_cast<Text*>(read.group->FindInTreeById("t1"));
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->GetText(), "caries");
    EXPECT_EQ(t1->GetStyle().font.GetPointSize(), 20);
    // A font size given alone changes only the size; the face stays the default.
    EXPECT_EQ(t1->GetStyle().font.GetFaceName(), defaults.font.GetFaceName());

    // An unknown face and an absurd size leave the font as it was, and usable.
    auto* t2 = dynamic_cast<Text*>(read.group->FindInTreeById("t2"));
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->GetText(), "");
    EXPECT_TRUE(t2->GetStyle().font.IsOk());
    EXPECT_EQ(t2->GetStyle().font.GetFaceName(), defaults.font.GetFaceName());
    EXPECT_EQ(t2->GetStyle().font.GetPointSize(), defaults.font.GetPointSize());

    Node* g = read.group->FindInTreeById("g");
    ASSERT_NE(g, nullptr);
    // visible="0" hides the group.
    EXPECT_FALSE(g->IsVisible());
    EXPECT_EQ(g->GetLabel(), "l");
    // For a repeated key the last value wins (k → "2"); entries missing either key or value are
    // dropped.
    EXPECT_EQ(g->GetAttributes(), (std::map<std::string, std::string>{{"k", "2"}}));
}

// Reading runs on the loader thread, so nothing it makes may hold a reference
// to the toolkit's stock objects: their reference counts are plain integers
// that the interface thread changes at the same time. A tree of every node
// type, a fill without a pen colour and a text are read and kept; the stock
// objects' counts must not have moved.
TEST(AnnotationReader, ReadNodesShareNoToolkitStockObject) {
    // The toolkit's shared colours, pens, brushes and font whose reference counts are watched.
    const wxObject* stock[] = {wxBLACK,       wxWHITE,      wxRED,       wxBLUE,
                               wxGREEN,       wxLIGHT_GREY, wxBLACK_PEN, wxTRANSPARENT_BRUSH,
                               wxBLACK_BRUSH, wxNORMAL_FONT};
    auto counts = [&stock] {
        std::vector<int> result;
        for (const wxObject* object : stock) {
            // A stock object without ref data counts as 0, so the comparison still works for it.
            result.push_back(object->GetRefData() != nullptr ? object->GetRefData()->GetRefCount() : 0);
        }
        return result;
    };
    const std::string everyNodeText = xmltest::ReadFile(xmltest::FixturePath("annotation_every_node.xml"));
    const std::string filledText = Document(
        "<graphic type=\"rectangle\" fill=\"true\"><point x=\"0\" y=\"0\" /><point x=\"9\" y=\"9\" /></graphic>"
        "<graphic type=\"text\" value=\"t\" pencolor=\"#00FF00\" />");
    // A first reading makes what is made once (the shared measuring context
    // takes the toolkit's defaults, on this thread); the kept second must add
    // nothing.
    ASSERT_TRUE(ReadText(everyNodeText).group);
    // Counts are taken only after a first reading, so one-time setup does not register as a
    // change.
    const std::vector<int> before = counts();
    const auto everyNode = ReadText(everyNodeText);
    ASSERT_TRUE(everyNode.group);
    const auto filled = ReadText(filledText);
    ASSERT_TRUE(filled.group);
    // Confirms the fill branch really ran; otherwise an unchanged count would prove nothing about
    // brushes.
    ASSERT_TRUE(FirstChild(filled)->GetStyle().HasFill());
    EXPECT_EQ(counts(), before);
}

TEST(AnnotationReader, WhichGroupIsRead) {
    struct Case {
        const char* name;
        std::string text;
        const char* label;  // of the group read; nullptr: none read
    };
    // The root may have any name, but the group must be its first group child: a deeper group, a
    // root that is itself a group, no element, or empty text all give nothing. A UTF-8 byte order
    // mark is accepted.
    const Case cases[] = {
        {"root of any name", "<anything><group label=\"one\" /></anything>", "one"},
        {"first group among the root's children", "<q><other /><group label=\"one\" /><group label=\"two\" /></q>",
         "one"},
        {"group deeper than the root's children", "<q><other><group label=\"one\" /></other></q>", nullptr},
        {"root itself a group", "<group label=\"root\" />", nullptr},
        {"no element", "just text", nullptr},
        {"empty", "", nullptr},
        {"byte order mark", "\xEF\xBB\xBF<q><group label=\"bom\" /></q>", "bom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadText(c.text);
        if (c.label == nullptr) {
            EXPECT_FALSE(read.group);
        } else {
            ASSERT_TRUE(read.group);
            EXPECT_EQ(read.group->GetLabel(), c.label);
        }
    }

    // The reader itself refuses anything but a "group".
    TiXmlElement composite("composite");
    // Built directly on a composite element, bypassing the document lookup, so the refusal comes
    // from the reader itself.
    XMLReader reader(composite, xmltest::kCalibration);
    Node node;
    EXPECT_FALSE(reader.Read(node));
}

}  // namespace
}  // namespace annotation
