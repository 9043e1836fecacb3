// The document's limits, kept alike by the writer and the reader: at each
// limit and one past it, what the writer writes reads back as written (read
// and written again, the document is the same text), and the reader makes
// no more of a hand-made document than the limits allow.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/font.h>

#include "annotation/composite.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/landmark.h"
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

// An implant of 13 mm at the calibration the tests read with, as a document
// written for that image holds it: about a dozen thread lines.
Implant* ImplantOf13Mm() {
    auto* implant = new Implant;
    implant->SetCalibration(xmltest::kCalibration);
    implant->SetLength(130);
    implant->SetHeadLength(20);
    implant->SetHeadDiameter(45);
    implant->SetDiameter(40);
    implant->SetApicalDiameter(35);
    implant->SetTransform(AffineTransform(0.707107, 0.707107, -0.707107, 0.707107, 300, 200));
    implant->SetStyle(Pen(3));
    return implant;
}

// The document's points that one such implant spends: two a thread line.
int ImplantPoints() {
    const std::unique_ptr<Implant> implant(ImplantOf13Mm());
    return static_cast<int>(kPointsPerThreadLine * implant->GetThreadLines().size());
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
            ASSERT_TRUE(top.AddChild(line));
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
            ASSERT_TRUE(top.AddChild(polyline));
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
            for (std::size_t i = 0; i < children; ++i) {
                ASSERT_TRUE(composite->AddChild(new Node));
            }
            ASSERT_TRUE(top.AddChild(composite));
            ASSERT_TRUE(top.AddChild(new Node("after")));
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
                ASSERT_TRUE(top.AddChild(line));
            }
        };
    };
    const auto readLinesOf = [](std::size_t lines) {
        return [lines](const ReadResult& read) {
            EXPECT_EQ(read.group->GetChildCount(), lines);
            EXPECT_NE(read.group->FindById("m" + std::to_string(lines - 1)), nullptr);
        };
    };
    // Polylines of the given point counts, "p0", "p1", ..., then a line
    // "l", a landmark "m" and a text "t", in document order; each list is a
    // zig-zag of whole numbers.
    const auto shapesOf = [](std::vector<int> counts) {
        return [counts](Node& top) {
            for (std::size_t s = 0; s < counts.size(); ++s) {
                auto* polyline = new PolyLine;
                polyline->SetId("p" + std::to_string(s));
                polyline->SetStyle(Pen());
                std::vector<Point> list;
                for (int i = 0; i < counts[s]; ++i) list.emplace_back(i % 2 == 0 ? 0 : 3000, i % 1500);
                polyline->AppendPoints(list);
                ASSERT_TRUE(top.AddChild(polyline));
            }
            auto* line = new StraightLine("l", Point(1, 2), Point(3, 4));
            line->SetStyle(Pen());
            ASSERT_TRUE(top.AddChild(line));
            auto* landmark = new Landmark;
            landmark->SetId("m");
            landmark->MoveTo(Point(5, 6));
            ASSERT_TRUE(top.AddChild(landmark));
            auto* text = new Text("tooth 36");
            text->SetId("t");
            ASSERT_TRUE(top.AddChild(text));
        };
    };
    // The point counts of the polylines read (-1 for one not read), and
    // whether the line, the landmark and the text were.
    const auto readShapesOf = [](std::vector<int> counts, bool line, bool landmark) {
        return [counts, line, landmark](const ReadResult& read) {
            for (std::size_t s = 0; s < counts.size(); ++s) {
                const Node* polyline = read.group->FindById("p" + std::to_string(s));
                EXPECT_EQ(polyline ? polyline->AsDrawable()->GetPointCount() : -1, counts[s]) << "polyline " << s;
            }
            EXPECT_EQ(read.group->FindById("l") != nullptr, line);
            EXPECT_EQ(read.group->FindById("m") != nullptr, landmark);
            EXPECT_NE(read.group->FindById("t"), nullptr);  // a text has no point
        };
    };
    const int budget = static_cast<int>(kMaxDocumentPoints);
    // Two polylines as long as a shape may be, minus what the line and the
    // landmark need.
    const int toTheBudget = budget - kMaxShapePoints - 3;
    // Groups nested `levels` deep below the top group, a line in the deepest.
    const auto nested = [](int levels) {
        return [levels](Node& top) {
            Node* node = &top;
            for (int i = 0; i < levels; ++i) {
                auto* group = new Node;
                ASSERT_TRUE(node->AddChild(group));
                node = group;
            }
            auto* line = new StraightLine("deepest", Point(0, 0), Point(1, 1));
            line->SetStyle(Pen());
            ASSERT_TRUE(node->AddChild(line));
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
            ASSERT_TRUE(top.AddChild(text));
        };
    };
    const auto readTextOf = [](int points) {
        return [points](const ReadResult& read) {
            auto* text = dynamic_cast<Text*>(read.group->FindInTreeById("t"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetStyle().font.GetPointSize(), points);
        };
    };

    // A polyline "p0" of the given points with a line, a landmark and a text
    // (shapesOf), then implants "i0", "i1", ... of 13 mm, turned as across a
    // view, whose thread lines spend the rest of the document's points.
    const auto implantsAfter = [shapesOf](int polylinePoints, int implants) {
        return [shapesOf, polylinePoints, implants](Node& top) {
            shapesOf({polylinePoints})(top);
            for (int i = 0; i < implants; ++i) {
                Implant* implant = ImplantOf13Mm();
                implant->SetId("i" + std::to_string(i));
                ASSERT_TRUE(top.AddChild(implant));
            }
        };
    };
    const auto readImplantsAfter = [](int polylinePoints, int implants) {
        return [polylinePoints, implants](const ReadResult& read) {
            const Node* polyline = read.group->FindById("p0");
            ASSERT_NE(polyline, nullptr);
            EXPECT_EQ(polyline->AsDrawable()->GetPointCount(), polylinePoints);
            int read_implants = 0;
            std::size_t lines = 0;
            for (const Node* child : read.group->GetChildren()) {
                if (const auto* implant = dynamic_cast<const Implant*>(child)) {
                    ++read_implants;
                    lines += implant->GetThreadLines().size();
                }
            }
            EXPECT_EQ(read_implants, implants);
            EXPECT_LE(static_cast<std::size_t>(polylinePoints) + kPointsPerThreadLine * lines, kMaxDocumentPoints);
        };
    };
    const int perImplant = ImplantPoints();
    // The polyline takes at least 2 points; the line and the landmark after
    // it take 3.
    const int implantsToTheBudget = (budget - 3 - 2) / perImplant;
    const int besideTheImplants = budget - 3 - implantsToTheBudget * perImplant;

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
             ASSERT_TRUE(top.AddChild(circle));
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
             ASSERT_TRUE(top.AddChild(group));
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
             ASSERT_TRUE(top.AddChild(implant));
             auto* line = new StraightLine("l", Point(0, 0), Point(1, 0));
             line->SetExtendedLength1(kPastTheBound);
             ASSERT_TRUE(top.AddChild(line));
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
        {"a document's points at the limit", shapesOf({kMaxShapePoints, toTheBudget}),
         readShapesOf({kMaxShapePoints, toTheBudget}, true, true)},
        {"a document's points one past the limit", shapesOf({kMaxShapePoints, toTheBudget + 1}),
         readShapesOf({kMaxShapePoints, toTheBudget + 1}, true, false)},
        // The line no longer fits and is left out; the landmark after it does.
        {"a document's points short of a line", shapesOf({kMaxShapePoints, toTheBudget + 2}),
         readShapesOf({kMaxShapePoints, toTheBudget + 2}, false, true)},
        // A list cut where the points run out, and none left for the shapes
        // after it.
        {"a document's points cut inside a list", shapesOf({kMaxShapePoints, toTheBudget, 5}),
         readShapesOf({kMaxShapePoints, toTheBudget, 3}, false, false)},
        // Cut to one point, a polyline is no more, and its point is not spent.
        {"a document's points run out a point into a list",
         shapesOf({kMaxShapePoints, budget - kMaxShapePoints - 1, 5}),
         readShapesOf({kMaxShapePoints, budget - kMaxShapePoints - 1, -1}, false, true)},
        {"a document's points at the limit, the last spent by an implant",
         implantsAfter(besideTheImplants, implantsToTheBudget),
         readImplantsAfter(besideTheImplants, implantsToTheBudget)},
        // The last implant's lines no longer fit: it is left out whole.
        {"a document's points one past the limit, the last spent by an implant",
         implantsAfter(besideTheImplants + 1, implantsToTheBudget),
         readImplantsAfter(besideTheImplants + 1, implantsToTheBudget - 1)},
        // A list cut at a point that is not a number no longer makes its
        // shape: the shape is left out, not written with what is left.
        {"a list cut short of its shape by a point that is not a number",
         [shapesOf](Node& top) {
             auto* polyline = new PolyLine;
             polyline->SetId("p");
             polyline->SetStyle(Pen());
             polyline->AppendPoints({Point(1, 1), Point(std::nan(""), 3), Point(4, 4)});
             ASSERT_TRUE(top.AddChild(polyline));
             shapesOf({3})(top);
         },
         [](const ReadResult& read) {
             EXPECT_EQ(read.group->FindById("p"), nullptr);
             EXPECT_NE(read.group->FindById("p0"), nullptr);
         }},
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

// A document with more points than a document may read, some of them in a
// group: the shapes take their points in document order until they run out;
// the list being read then ends, and later shapes get none (a free-hand line
// is made empty, a shape that needs points is not made).
TEST(AnnotationLimits, ADocumentReadsItsFirstPointsUpToTheLimit) {
    static_assert(kMaxDocumentPoints > 2 * kMaxShapePoints - 7, "two long shapes fit below the limit");
    const auto polyline = [](const std::string& id, int points) {
        std::string element = "<graphic type=\"polyline\" id=\"" + id + "\">";
        for (int i = 0; i < points; ++i) {
            element +=
                "<point x=\"" + std::to_string(i % 2 == 0 ? 0 : 3000) + "\" y=\"" + std::to_string(i % 1500) + "\" />";
        }
        return element + "</graphic>";
    };
    // After "a" and "b", 7 points are left for "c".
    const int left = static_cast<int>(kMaxDocumentPoints) - kMaxShapePoints - (kMaxShapePoints - 7);
    const std::string text =
        Document(polyline("a", kMaxShapePoints) + "<group id=\"g\">" + polyline("b", kMaxShapePoints - 7) + "</group>" +
                 polyline("c", left + 5) + polyline("d", 5) +
                 "<graphic type=\"line\" id=\"l\"><point x=\"0\" y=\"0\" /><point x=\"1\" y=\"1\" /></graphic>"
                 "<graphic type=\"freehand\" id=\"f\"><point x=\"0\" y=\"0\" /></graphic>");
    const ReadResult read = ReadText(text);
    ASSERT_TRUE(read.group);
    const auto count = [&read](const std::string& id) {
        const Node* node = read.group->FindInTreeById(id);
        return node ? node->AsDrawable()->GetPointCount() : -1;
    };
    EXPECT_EQ(count("a"), kMaxShapePoints);
    EXPECT_EQ(count("b"), kMaxShapePoints - 7);
    EXPECT_EQ(count("c"), left);
    EXPECT_EQ(count("d"), -1);
    EXPECT_EQ(count("l"), -1);
    EXPECT_EQ(count("f"), 0);
}

// A document of as many implants as a document may hold, each as long and
// wide as its numbers may be and turned across the view, so that each has
// the most thread lines an implant draws: the implants are read while their
// lines fit in the document's points, two a line, and no further; an implant
// that would need more than is left is not made, a smaller one after it is.
TEST(AnnotationLimits, ImplantsSpendTheDocumentsPointsWithTheirThreadLines) {
    const auto implant = [](const std::string& id, int length) {
        const std::string width = length > 1000 ? "4000" : "40";
        return "<graphic type=\"implant\" id=\"" + id +
               "\" transform=\"0.7071,0.7071,-0.7071,0.7071,1500,750\" length=\"" + std::to_string(length) +
               "\" head_length=\"10\" head_diameter=\"" + width + "\" diameter=\"" + width + "\" apicaldiameter=\"" +
               width + "\" />";
    };
    std::string hostile;
    for (std::size_t i = 0; i < kMaxDocumentNodes; ++i) hostile += implant("h" + std::to_string(i), 2600);
    const std::size_t mostPoints = kPointsPerThreadLine * Implant::kMaxThreadLines;
    // What the implants read are, by the first letter of their ids.
    const auto tally = [](const ReadResult& read, std::map<char, std::size_t>& made) {
        std::size_t lines = 0;
        for (const Node* child : read.group->GetChildren()) {
            const auto* implant = dynamic_cast<const Implant*>(child);
            if (implant == nullptr) continue;
            ++made[implant->GetId()[0]];
            lines += implant->GetThreadLines().size();
        }
        return lines;
    };

    // The hostile ones spend the points to the last: a 13 mm implant after
    // them is not made, a 2 mm one, which has no thread line, is.
    {
        const ReadResult read = ReadText(Document(hostile + implant("real", 130) + implant("short", 20)));
        ASSERT_TRUE(read.group);
        std::map<char, std::size_t> made;
        const std::size_t lines = tally(read, made);
        EXPECT_EQ(made['h'], kMaxDocumentPoints / mostPoints);
        EXPECT_EQ(made['r'], 0u);
        EXPECT_EQ(made['s'], 1u);
        EXPECT_EQ(kPointsPerThreadLine * lines, kMaxDocumentPoints);
    }
    // After a 13 mm implant, one hostile implant fewer fits; the points it
    // leaves are enough for another 13 mm one.
    {
        const ReadResult read = ReadText(Document(implant("first", 130) + hostile + implant("real", 130)));
        ASSERT_TRUE(read.group);
        std::map<char, std::size_t> made;
        const std::size_t lines = tally(read, made);
        EXPECT_EQ(made['f'], 1u);
        EXPECT_EQ(made['h'], kMaxDocumentPoints / mostPoints - 1);
        EXPECT_EQ(made['r'], 1u);
        EXPECT_LE(kPointsPerThreadLine * lines, kMaxDocumentPoints);
    }
}

}  // namespace
}  // namespace annotation
