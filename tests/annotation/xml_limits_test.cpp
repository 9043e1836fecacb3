// The document's limits, kept alike by the writer and the reader: at each
// limit and one past it, what the writer writes reads back as written (read
// and written again, the document is the same text), and the reader makes
// no more of a hand-made document than the limits allow.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/font.h>

#include "annotation/composite.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/xml/document.h"
#include "annotation/xml/limits.h"
#include "annotation/xml/xml_reader.h"
#include "annotation/xml_test_support.h"

namespace annotation {
namespace {

using xmltest::Document;
using xmltest::ReadResult;
using xmltest::ReadText;

// The smallest number above the bound that the document's six significant
// digits can write.
constexpr double kPastTheBound = 1.00001e6;

Style Pen(int width = 1) {
    Style style;
    style.SetPenColour(*wxBLACK);
    style.SetPenWidth(width);
    return style;
}

int CountNodes(const Node& node) {
    int count = 0;
    for (const Node* child : node.GetChildren()) count += 1 + CountNodes(*child);
    return count;
}

int Depth(const Node& node) {
    int depth = 0;
    for (const Node* child : node.GetChildren()) depth = std::max(depth, 1 + Depth(*child));
    return depth;
}

// A tree under a top group, the canvas size it is written with, and what its
// document must read back as.
struct Case {
    std::string what;
    std::function<void(Node& top)> build;
    std::function<void(const ReadResult& read)> check;
    double width = 640;
    double height = 480;
};

// Writes the case's tree, reads the document, checks what was read and that
// it writes the same document again.
void WriteAndReadBack(const Case& c) {
    Node top;
    c.build(top);
    const std::string written = WriteAnnotationDocument(top, c.width, c.height);
    const ReadResult read = ReadText(written);
    ASSERT_TRUE(read.group);
    c.check(read);
    EXPECT_EQ(WriteAnnotationDocument(*read.group, read.width, read.height), written);
}

TEST(AnnotationLimits, AtEachLimitAndOnePastItWhatIsWrittenReadsBackAsWritten) {
    const auto lineAt = [](double x) {
        return [x](Node& top) {
            auto* line = new StraightLine("l", Point(x, 1), Point(2, 3));
            line->SetStyle(Pen());
            top.AddChild(line);
        };
    };
    const auto readLineAt = [](double x) {
        return [x](const ReadResult& read) {
            auto* line = dynamic_cast<StraightLine*>(read.group->FindInTreeById("l"));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetStart(), Point(x, 1));
        };
    };
    const auto polylineOf = [](int points) {
        return [points](Node& top) {
            auto* polyline = new PolyLine;
            polyline->SetStyle(Pen());
            std::vector<Point> list;
            for (int i = 0; i < points; ++i) list.emplace_back(i % 1000, i / 1000);
            polyline->AppendPoints(list);
            top.AddChild(polyline);
        };
    };
    const auto readPolylineOf = [](int points) {
        return [points](const ReadResult& read) {
            ASSERT_EQ(read.group->GetChildCount(), 1u);
            EXPECT_EQ(read.group->GetChild(0)->AsDrawable()->GetPointCount(), points);
        };
    };
    const auto compositeOf = [](std::size_t children) {
        return [children](Node& top) {
            auto* composite = new Composite;
            composite->SetId("c");
            for (std::size_t i = 0; i < children; ++i) composite->AddChild(new Node);
            top.AddChild(composite);
            top.AddChild(new Node("after"));
        };
    };
    const auto readCompositeOf = [](std::size_t children) {
        return [children](const ReadResult& read) {
            ASSERT_NE(read.group->FindInTreeById("c"), nullptr);
            EXPECT_EQ(read.group->FindInTreeById("c")->GetChildCount(), children);
            EXPECT_NE(read.group->FindInTreeById("after"), nullptr);
        };
    };
    const auto linesOf = [](std::size_t lines) {
        return [lines](Node& top) {
            for (std::size_t i = 0; i < lines; ++i) {
                auto* line = new MeasurementLine("m" + std::to_string(i), Point(i % 600, 1), Point(i % 600, 9));
                line->SetStyle(Pen(2));
                top.AddChild(line);
            }
        };
    };
    const auto readLinesOf = [](std::size_t lines) {
        return [lines](const ReadResult& read) {
            EXPECT_EQ(read.group->GetChildCount(), lines);
            EXPECT_NE(read.group->FindById("m" + std::to_string(lines - 1)), nullptr);
        };
    };
    // Groups nested `levels` deep below the top group, a line in the deepest.
    const auto nested = [](int levels) {
        return [levels](Node& top) {
            Node* node = &top;
            for (int i = 0; i < levels; ++i) {
                auto* group = new Node;
                node->AddChild(group);
                node = group;
            }
            auto* line = new StraightLine("deepest", Point(0, 0), Point(1, 1));
            line->SetStyle(Pen());
            node->AddChild(line);
        };
    };
    // The root is level 1 and the top group level 2: a line in a group at
    // level 254 lies at 255 and its points at 256, the deepest the document
    // may nest.
    const int deepestGroups = kMaxDocumentDepth - 4;
    const auto textOf = [](int points) {
        return [points](Node& top) {
            auto* text = new Text("tooth 36");
            Style style = Pen();
            style.font.SetPointSize(points);
            text->SetStyle(style);
            text->SetId("t");
            top.AddChild(text);
        };
    };
    const auto readTextOf = [](int points) {
        return [points](const ReadResult& read) {
            auto* text = dynamic_cast<Text*>(read.group->FindInTreeById("t"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetStyle().font.GetPointSize(), points);
        };
    };

    const Case cases[] = {
        {"a coordinate at the bound", lineAt(kMaxDocumentNumber), readLineAt(kMaxDocumentNumber)},
        {"a coordinate past the bound", lineAt(kPastTheBound), readLineAt(kMaxDocumentNumber)},
        {"a coordinate past the bound below", lineAt(-kPastTheBound), readLineAt(-kMaxDocumentNumber)},
        {"a canvas at the bound", [](Node&) {},
         [](const ReadResult& read) { EXPECT_EQ(read.width, kMaxDocumentNumber); }, kMaxDocumentNumber, 480},
        {"a canvas past the bound", [](Node&) {},
         [](const ReadResult& read) {
             EXPECT_EQ(read.width, kMaxDocumentNumber);
             EXPECT_EQ(read.height, kMaxDocumentNumber);
         },
         1.5e6, 2e9},
        {"a radius past the bound",
         [](Node& top) {
             auto* circle = new Circle("c", Point(0, 0), kPastTheBound);
             circle->SetStyle(Pen());
             top.AddChild(circle);
         },
         [](const ReadResult& read) {
             auto* circle = dynamic_cast<Circle*>(read.group->FindInTreeById("c"));
             ASSERT_NE(circle, nullptr);
             EXPECT_EQ(circle->GetRadius(), kMaxDocumentNumber);
         }},
        {"a transform past the bound",
         [](Node& top) {
             auto* group = new Node("g");
             group->SetTransform(AffineTransform(1, 0, 0, 1, kPastTheBound, 5));
             top.AddChild(group);
         },
         [](const ReadResult& read) {
             ASSERT_NE(read.group->FindInTreeById("g"), nullptr);
             EXPECT_EQ(read.group->FindInTreeById("g")->GetTransform(),
                       AffineTransform(1, 0, 0, 1, kMaxDocumentNumber, 5));
         }},
        {"an implant and an extension past the bound",
         [](Node& top) {
             auto* implant = new Implant;
             implant->SetId("i");
             implant->SetLength(kPastTheBound);
             top.AddChild(implant);
             auto* line = new StraightLine("l", Point(0, 0), Point(1, 0));
             line->SetExtendedLength1(kPastTheBound);
             top.AddChild(line);
         },
         [](const ReadResult& read) {
             auto* implant = dynamic_cast<Implant*>(read.group->FindInTreeById("i"));
             auto* line = dynamic_cast<StraightLine*>(read.group->FindInTreeById("l"));
             ASSERT_NE(implant, nullptr);
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(implant->GetLength(), kMaxDocumentNumber);
             EXPECT_EQ(line->GetExtendedLength1(), kMaxDocumentNumber);
         }},
        {"a shape's points at the limit", polylineOf(kMaxShapePoints), readPolylineOf(kMaxShapePoints)},
        {"a shape's points past the limit", polylineOf(kMaxShapePoints + 1), readPolylineOf(kMaxShapePoints)},
        {"a composite's children at the limit", compositeOf(kMaxCompositeChildren),
         readCompositeOf(kMaxCompositeChildren)},
        {"a composite's children past the limit", compositeOf(kMaxCompositeChildren + 1),
         readCompositeOf(kMaxCompositeChildren)},
        {"a document's nodes at the limit", linesOf(kMaxDocumentNodes), readLinesOf(kMaxDocumentNodes)},
        {"a document's nodes past the limit", linesOf(kMaxDocumentNodes + 1), readLinesOf(kMaxDocumentNodes)},
        {"nesting at the limit", nested(deepestGroups),
         [deepestGroups](const ReadResult& read) {
             EXPECT_EQ(Depth(*read.group), deepestGroups + 1);
             EXPECT_NE(read.group->FindInTreeById("deepest"), nullptr);
         }},
        {"nesting past the limit", nested(deepestGroups + 1),
         [deepestGroups](const ReadResult& read) {
             // The line, one level too deep, is left out; every group is read.
             EXPECT_EQ(Depth(*read.group), deepestGroups + 1);
             EXPECT_EQ(read.group->FindInTreeById("deepest"), nullptr);
         }},
        {"a font at the largest size", textOf(kMaxFontPointSize), readTextOf(kMaxFontPointSize)},
        {"a font past the largest size", textOf(kMaxFontPointSize + 1), readTextOf(kMaxFontPointSize)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAndReadBack(c);
    }
}

// A document with more nodes than a document may make, nested: the first
// kMaxDocumentNodes in document order are made, a group counted before what
// it holds, and nothing after them at any level.
TEST(AnnotationLimits, ADocumentMakesItsFirstNodesUpToTheLimit) {
    const std::string line = "<graphic type=\"line\"><point x=\"0\" y=\"0\" /><point x=\"1\" y=\"1\" /></graphic>";
    // Groups of nine lines: ten nodes a group.
    std::string groups;
    const std::size_t groupCount = kMaxDocumentNodes / 10 + 3;
    for (std::size_t g = 0; g < groupCount; ++g) {
        groups += "<group id=\"g" + std::to_string(g) + "\">";
        for (int i = 0; i < 9; ++i) groups += line;
        groups += "</group>";
    }
    // Elements that make no node do not count: a graphic of an unknown type.
    const std::string unknown = "<graphic type=\"nothing\" />";
    const ReadResult read = ReadText(Document(unknown + unknown + groups + line));
    ASSERT_TRUE(read.group);
    EXPECT_EQ(CountNodes(*read.group), static_cast<int>(kMaxDocumentNodes));
    // Whole groups up to the limit; the next group is not begun.
    EXPECT_EQ(read.group->GetChildCount(), kMaxDocumentNodes / 10);
    EXPECT_NE(read.group->FindById("g" + std::to_string(kMaxDocumentNodes / 10 - 1)), nullptr);

    // The limit falling inside a group: the group is made, and its lines up
    // to the limit.
    const ReadResult cut = ReadText(Document(line + groups));
    ASSERT_TRUE(cut.group);
    EXPECT_EQ(CountNodes(*cut.group), static_cast<int>(kMaxDocumentNodes));
    const Node* last = cut.group->GetChild(cut.group->GetChildCount() - 1);
    EXPECT_EQ(last->GetChildCount(), 8u);
}

}  // namespace
}  // namespace annotation
