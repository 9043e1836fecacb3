#pragma once
// Writes a tree of annotation nodes as the elements of an annotation document
// (see document.h for the whole document).
//
// The writer is a visitor: the node at which the traversal starts gets the
// first element ("group" for a plain node, which then also carries the canvas
// size), every written node below it an element nested as the nodes are
// nested. Groups are "group", composites "composite", shapes "graphic" with a
// "type" ("line", "arrow", "ortholine", "polyline", "freehand", "spline",
// "canal", "angle", "circle", "ellipse", "rectangle", "point", "text",
// "implant"). A shape's children, Bezier paths, plain lines and suppressed
// subtrees are not written; a canvas has no element of its own.
//
// Every element is linked into its parent element at once; the first element
// of the traversal stays unlinked and belongs to the caller who takes it from
// GetRootElement (null when nothing was written).
//
// The writer keeps the document's limits (limits.h), so that what it writes
// reads back as written: numbers are held to the bound, a shape writes its
// points up to the limit (and up to the first one that is not finite) and
// within what is left of the document's kMaxDocumentPoints points, in
// document order; a shape whose points so cut no longer make it (fewer than
// its kind needs) is left out, as the reader would make nothing of it, and so
// is an implant whose thread lines no longer fit in what is left (they count
// against the document's points as the reader counts them). A
// composite writes its first kMaxCompositeChildren children, the document its
// first kMaxDocumentNodes nodes below the first element in document order,
// and a node whose element would lie too deep for the document's nesting is
// left out with its subtree.

#include <cstddef>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "annotation/node.h"
#include "annotation/visitor.h"

namespace annotation {

class Writer : public Visitor {
public:
    // The canvas size, written as "width" and "height" on a first "group".
    Writer(double width, double height);
    ~Writer() override;

    void VisitComposite(Composite& node) override;
    void VisitText(Text& node) override;
    void VisitSpareMeasurement(MeasurementLine& node) override;
    void VisitMeasurementPolyLine(MeasurementPolyLine& node) override;
    void VisitMeasurementOrthoLine(MeasurementOrthoLine& node) override;
    void VisitMeasurementAngle(MeasurementAngle& node) override;
    void VisitMeasurementLine(MeasurementLine& node) override;
    void VisitImplant(Implant& node) override;
    void VisitMandibularCanal(MandibularCanal& node) override;
    void VisitSpline(Spline& node) override;
    void VisitLandmark(Landmark& node) override;
    void VisitOrthoLine(OrthoLine& node) override;
    void VisitFreehand(Freehand& node) override;
    void VisitArrowLine(ArrowLine& node) override;
    void VisitStraightLine(StraightLine& node) override;
    void VisitPolyLine(PolyLine& node) override;
    void VisitAngle(Angle& node) override;
    void VisitEllipse(Ellipse& node) override;
    void VisitCircle(Circle& node) override;
    void VisitRectangle(Rectangle& node) override;
    void VisitNode(Node& node) override;
    // True, except after a group or composite that was left out (past the
    // document's limits): its subtree is not walked.
    bool ShouldVisitChildren(Node& node) override;
    // The current element's parent element becomes current; at the first
    // element nothing changes.
    void Leave() override;

    // "id", "transform", "visible", "label", the "attribute" children and,
    // with style, "pencolor", "penwidth" and "fill".
    virtual void WriteCommon(const Node& node, TiXmlElement& element, bool withStyle);

    // The current element: after a traversal started at a group, that group's
    // element. The caller takes ownership of it when it has no parent.
    TiXmlElement* GetRootElement() const { return current_; }
    // A "graphic" element of the type, appended to the current element (or
    // made current when there is none); it becomes the last graphic element.
    // Null, and no last graphic element, past the document's limits.
    TiXmlElement* BeginGraphic(const std::string& type);
    // "pencolor", "penwidth" and "fill".
    void WriteStyle(const Style& style, TiXmlElement& element);
    // "measurable" = "true" on the last graphic element, when there is one.
    void WriteMeasurable();

private:
    // An element written below the current one (group, composite or graphic).
    struct OpenElement {
        bool composite;
        std::size_t children;  // child elements written so far
    };

    // Whether one more element may go below the current one within the
    // document's limits; counts it when it may. The first element always may.
    [[nodiscard]] bool Admit();
    // A "group" or "composite" element appended to the current one (or the
    // first element), which becomes current; null past the limits, and then
    // the node's subtree is left out too (ShouldVisitChildren).
    TiXmlElement* Open(const char* name, bool composite);
    // The graphic of a shape of these points, of which its kind needs at
    // least `needed`: null (and nothing written) past the limits, or when
    // the document's points cut the list below `needed`; otherwise the
    // graphic, whose points PutPoints then writes (a list that is short of
    // its own is written as it is, as it always was).
    TiXmlElement* BeginShape(const char* type, const std::vector<Point>& points, std::size_t needed);
    // The points that BeginShape admitted, counted against the document's.
    void PutPoints(const std::vector<Point>& points, TiXmlElement& element);
    // A graphic of the type with the common attributes and the points, as
    // BeginShape admits them.
    TiXmlElement* WriteShape(const char* type, const Node& node, const std::vector<Point>& points, std::size_t needed);

    double width_;
    double height_;
    TiXmlElement* current_ = nullptr;
    TiXmlElement* lastGraphic_ = nullptr;
    // The open elements from the first one to the current one.
    std::vector<OpenElement> open_;
    // The group or composite just visited was left out.
    bool leftOut_ = false;
    // Elements written below the first one.
    std::size_t written_ = 0;
    // Points written for all shapes, and those BeginShape admitted last.
    std::size_t pointsWritten_ = 0;
    std::size_t pending_ = 0;
};

// Appends a "point" element with "x" and "y", each held to the document's
// bound (a non-finite coordinate is left out; the reader ends the point list
// there).
void WritePoint(const Point& point, TiXmlElement& element);
// The implant's five dimensions, each held to the document's bound, and
// "modified_apical_diameter".
void WriteImplantDimensions(const Implant& implant, TiXmlElement& element);
// "extendedlength0" and "extendedlength1" with two decimals, each only when
// not zero.
void WriteExtendedLengths(int length0, int length1, TiXmlElement& element);
// "true" or "false".
void WriteBoolAttribute(TiXmlElement& element, const std::string& name, bool value);
// A straight line's extension length as a whole number: held to the
// document's bound and truncated toward zero; 0 for a value that is not
// finite.
int TruncateExtension(double length);

// Appends one "attribute" element ("key", "value") per custom attribute to
// the element it is bound to.
class AttributeSerializer : public Node::AttributeHandler {
public:
    explicit AttributeSerializer(TiXmlElement& element) : element_(element) {}
    void OnAttribute(const std::string& key, const std::string& value) override;

private:
    TiXmlElement& element_;
};

}  // namespace annotation
