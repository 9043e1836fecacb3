// Malformed and hostile documents: every one ends, without a crash, with what
// the rules make of it.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "annotation/shapes/circle.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/xml/document.h"
#include "annotation/xml/reader.h"
#include "annotation/xml_test_support.h"

namespace annotation {
namespace {

using xmltest::Document;
using xmltest::FirstChild;
using xmltest::ReadText;

// A root, the top group and groups inside it: `levels` elements deep in all.
std::string Nested(int levels) {
    std::string text = "<q><group label=\"top\">";
    for (int i = 2; i < levels; ++i) text += "<group>";
    for (int i = 2; i < levels; ++i) text += "</group>";
    return text + "</group></q>";
}

TEST(AnnotationMalformed, DeepNestingReadsNothing) {
    struct Case {
        int levels;
        bool read;
    };
    for (const Case& c : {Case{kMaxDocumentDepth, true}, Case{kMaxDocumentDepth + 1, false}, Case{200000, false}}) {
        SCOPED_TRACE(c.levels);
        const auto read = ReadText(Nested(c.levels));
        EXPECT_EQ(static_cast<bool>(read.group), c.read);
        if (read.group) {
            // Every level was read.
            int depth = 1;
            for (Node* n = read.group.get(); n->GetChildCount() > 0; n = n->GetChild(0)) ++depth;
            EXPECT_EQ(depth, c.levels - 1);
        }
    }
    // Nesting hidden from a careless count still counts: unclosed tags after a
    // declaration whose value holds what looks like a comment.
    std::string hidden = "<?xml version=\"><!--\" ?><q><group>";
    for (int i = 0; i < 200000; ++i) hidden += "<a>";
    EXPECT_FALSE(ReadText(hidden + "-->").group);
}

TEST(AnnotationMalformed, BrokenTextsEndWithoutCrash) {
    const std::string fixture = xmltest::ReadFile(xmltest::FixturePath("annotation_every_node.xml"));
    ASSERT_FALSE(fixture.empty());
    // Every cut of the fixture.
    for (std::size_t cut = 0; cut < fixture.size(); cut += 7) {
        SCOPED_TRACE(cut);
        const auto read = ReadText(fixture.substr(0, cut));
        if (read.group) WriteAnnotationDocument(*read.group, read.width, read.height);
    }
    const char* texts[] = {
        "<q><group><graphic type=\"line\" type=\"arrow\"><point x=\"1\" y=\"1\" /></graphic></group></q>",
        "<q><group id=\"a\" id=\"b\"><graphic type=\"freehand\" /></group></q>",
        "<q><group><!-- never closed",
        "<q><group><![CDATA[ never closed",
        "<q><group><graphic type=\"text\" value=\"\xF0\"><group>",
        "<q><group><graphic type=\"text\" value=\"&#x;&#xFFFFFFFFFF;&#99999999999;&#x110000;\" /></group></q>",
        "<q><group>\xEF\xBF\xBE<graphic type=\"freehand\" /></group></q>",
        "<!DOCTYPE q [<!ENTITY e \"<group>\">]><q><group /></q>",
        "<q><group><graphic type=\"polyline\"><point x=\"1\" y=\"1\"><point x=\"2\" y=\"2\" /></point></graphic>",
        "<q><group>\0<graphic type=\"freehand\" /></group></q>",
        "<q><group width=\"1e400\" height=\"-inf\"><composite><composite><graphic type=\"implant\" length=\"nan\" "
        "/></composite></composite></group></q>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto read = ReadText(text);
        if (read.group) WriteAnnotationDocument(*read.group, read.width, read.height);
    }
}

// Numbers that are not finite or beyond any image count as absent.
TEST(AnnotationMalformed, NumbersMustBeFiniteAndBounded) {
    struct Case {
        const char* name;
        std::string element;
        bool made;
    };
    const std::string p = "<point x=\"1\" y=\"2\" />";
    const Case cases[] = {
        {"radius inf", "<graphic type=\"circle\" radius=\"inf\">" + p + "</graphic>", false},
        {"radius nan", "<graphic type=\"circle\" radius=\"nan\">" + p + "</graphic>", false},
        {"radius 1e999", "<graphic type=\"circle\" radius=\"1e999\">" + p + "</graphic>", false},
        {"radius -1e300", "<graphic type=\"circle\" radius=\"-1e300\">" + p + "</graphic>", false},
        {"radius 1e6", "<graphic type=\"circle\" radius=\"1e6\">" + p + "</graphic>", true},
        {"x infinity", "<graphic type=\"point\"><point x=\"infinity\" y=\"2\" /></graphic>", false},
        {"y 1e999 ends the list", "<graphic type=\"line\">" + p + "<point x=\"1\" y=\"1e999\" /></graphic>", false},
        {"y 2e6", "<graphic type=\"point\"><point x=\"1\" y=\"2e6\" /></graphic>", false},
        {"y -1e6", "<graphic type=\"point\"><point x=\"1\" y=\"-1e6\" /></graphic>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadText(Document(c.element));
        ASSERT_TRUE(read.group);
        EXPECT_EQ(read.group->GetChildCount(), c.made ? 1u : 0u);
    }

    // Extension lengths and implant dimensions fall back to their defaults.
    auto read = ReadText(Document(
        "<graphic type=\"line\" extendedlength0=\"inf\" extendedlength1=\"1e999\">" + p + p +
        "</graphic>"
        "<graphic type=\"implant\" length=\"inf\" head_length=\"nan\" head_diameter=\"1e999\" diameter=\"2e6\" "
        "apicaldiameter=\"12\" />"));
    ASSERT_TRUE(read.group);
    ASSERT_EQ(read.group->GetChildCount(), 2u);
    auto* line = dynamic_cast<StraightLine*>(read.group->GetChild(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetExtendedLength0(), 0.0);
    EXPECT_EQ(line->GetExtendedLength1(), 0.0);
    auto* implant = dynamic_cast<Implant*>(read.group->GetChild(1));
    ASSERT_NE(implant, nullptr);
    Implant fresh;
    fresh.SetCalibration(xmltest::kCalibration);
    EXPECT_EQ(implant->GetLength(), fresh.GetLength());
    EXPECT_EQ(implant->GetHeadLength(), fresh.GetHeadLength());
    EXPECT_EQ(implant->GetHeadDiameter(), fresh.GetHeadDiameter());
    EXPECT_EQ(implant->GetDiameter(), fresh.GetDiameter());
    EXPECT_EQ(implant->GetApicalDiameter(), 12.0);
}

// A point list ends after the most points a shape takes from a document, so a
// huge list costs bounded work.
TEST(AnnotationMalformed, PointListsEndAtTheLimit) {
    std::string points;
    for (int i = 0; i < kMaxShapePoints + 500; ++i) points += "<point x=\"1\" y=\"2\" />";
    const auto read = ReadText(Document("<graphic type=\"polyline\">" + points + "</graphic>"));
    ASSERT_NE(FirstChild(read), nullptr);
    EXPECT_EQ(FirstChild(read)->AsDrawable()->GetPointCount(), kMaxShapePoints);
}

// A composite takes a bounded number of children, so a huge one costs bounded
// work; its siblings are still read.
TEST(AnnotationMalformed, CompositesTakeABoundedNumberOfChildren) {
    std::string children;
    for (std::size_t i = 0; i < kMaxCompositeChildren + 5; ++i) children += "<group />";
    const auto read =
        ReadText(Document("<composite id=\"c\">" + children + "</composite><graphic type=\"freehand\" id=\"f\" />"));
    ASSERT_TRUE(read.group);
    ASSERT_NE(read.group->FindInTreeById("c"), nullptr);
    EXPECT_EQ(read.group->FindInTreeById("c")->GetChildCount(), kMaxCompositeChildren);
    EXPECT_NE(read.group->FindInTreeById("f"), nullptr);
}

}  // namespace
}  // namespace annotation
