#include "annotation/xml/writer.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>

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
#include "annotation/shapes/ortho_line.h"
#include "annotation/shapes/polyline.h"
#include "annotation/shapes/rectangle.h"
#include "annotation/shapes/spline.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/xml/limits.h"
#include "annotation/xml/xml_reader.h"
#include "utility/conversion.h"
#include "utility/xml.h"

namespace annotation {

namespace {

constexpr int kExtensionDecimals = 2;
// The first element of a traversal lies inside the document's root element.
constexpr int kFirstElementLevel = 2;
// The deepest level at which an element is written: the elements it holds
// (its attributes, points and children) lie one level below it.
constexpr int kDeepestElementLevel = kMaxDocumentDepth - 1;
// An invalid pen strokes nothing; the document has no word for that, and the
// reader turns any written colour into a valid pen.
const char kFallbackPenColour[] = "#000000";

std::string ColourText(const wxColour& colour) {
    if (!colour.IsOk()) return kFallbackPenColour;
    return colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
}

bool AllFinite(const AffineTransform& t) {
    for (double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The points the reader needs to make a shape of each kind.
constexpr std::size_t kTwoEnds = 2;        // lines, arrows, perpendicular lines, ellipses, rectangles
constexpr std::size_t kAnglePoints = 3;    // vertex and two ends
constexpr std::size_t kOnePoint = 1;       // a circle's centre, a landmark
constexpr std::size_t kFewestOnAPath = 2;  // polylines, splines, canals
constexpr std::size_t kNoPointNeeded = 0;  // free-hand lines, texts, implants

// A number as the document may hold it: within the bound.
double Bounded(double value) { return std::clamp(value, -kMaxDocumentNumber, kMaxDocumentNumber); }

void WriteNumber(TiXmlElement& element, const char* name, double value) {
    // A value that is no number is left out, as the reader takes a missing one.
    static_cast<void>(utility::SetBoundedDoubleAttribute(element, name, value, kMaxDocumentNumber));
}

// How many of the points, from the first on, a document takes: up to the
// first one with a coordinate that is not finite, at most kMaxShapePoints.
std::size_t WritablePointCount(const std::vector<Point>& points) {
    const std::size_t count = std::min(points.size(), static_cast<std::size_t>(kMaxShapePoints));
    for (std::size_t i = 0; i < count; ++i) {
        // A point without a number ends the list for the reader; so it does here.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return i;
    }
    return count;
}

}  // namespace

Writer::Writer(double width, double height) : width_(width), height_(height) {}

Writer::~Writer() = default;

bool Writer::Admit() {
    if (current_ == nullptr) return true;  // the first element: the node the traversal starts at
    OpenElement& parent = open_.back();
    const int level = kFirstElementLevel + static_cast<int>(open_.size());
    if (written_ == kMaxDocumentNodes || level > kDeepestElementLevel ||
        (parent.composite && parent.children == kMaxCompositeChildren)) {
        return false;
    }
    ++written_;
    ++parent.children;
    return true;
}

TiXmlElement* Writer::Open(const char* name, bool composite) {
    if (!Admit()) {
        leftOut_ = true;
        return nullptr;
    }
    auto* element = new TiXmlElement(name);
    if (current_ != nullptr) current_->LinkEndChild(element);
    current_ = element;
    open_.push_back({composite, 0});
    return element;
}

TiXmlElement* Writer::BeginGraphic(const std::string& type) {
    if (!Admit()) {
        // What follows must not go to an earlier graphic.
        lastGraphic_ = nullptr;
        return nullptr;
    }
    auto* element = new TiXmlElement("graphic");
    if (current_ != nullptr) {
        current_->LinkEndChild(element);
    } else {
        current_ = element;
        open_.push_back({false, 0});
    }
    element->SetAttribute("type", type);
    lastGraphic_ = element;
    return element;
}

TiXmlElement* Writer::BeginShape(const char* type, const std::vector<Point>& points, std::size_t needed) {
    const std::size_t all = WritablePointCount(points);
    pending_ = std::min(all, kMaxDocumentPoints - pointsWritten_);
    // The shape's own list as the document may hold it, before any cut at a
    // point that is not a number or where the document's points run out.
    const std::size_t own = std::min(points.size(), static_cast<std::size_t>(kMaxShapePoints));
    if (pending_ < own && pending_ < needed) {
        // Cut by a point that is not a number or by the document's points,
        // the list would not make the shape when read: the shape is left out,
        // so that the document reads back as written.
        lastGraphic_ = nullptr;
        return nullptr;
    }
    return BeginGraphic(type);
}

void Writer::PutPoints(const std::vector<Point>& points, TiXmlElement& element) {
    for (std::size_t i = 0; i < pending_; ++i) WritePoint(points[i], element);
    pointsWritten_ += pending_;
    pending_ = 0;
}

TiXmlElement* Writer::WriteShape(const char* type, const Node& node, const std::vector<Point>& points,
                                 std::size_t needed) {
    TiXmlElement* element = BeginShape(type, points, needed);
    if (element == nullptr) return nullptr;
    WriteCommon(node, *element, true);
    PutPoints(points, *element);
    return element;
}

void Writer::WriteCommon(const Node& node, TiXmlElement& element, bool withStyle) {
    if (!node.GetId().empty()) element.SetAttribute("id", node.GetId());
    const AffineTransform& transform = node.GetTransform();
    // A transform that is not finite would not read back; the node is then
    // written untransformed rather than with a number the reader refuses.
    if (!transform.IsIdentity() && AllFinite(transform)) {
        std::string text;
        for (double v : {transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy}) {
            if (!text.empty()) text += ',';
            text += FormatDouble(Bounded(v));
        }
        element.SetAttribute("transform", text);
    }
    if (!node.IsVisible()) element.SetAttribute("visible", utility::BoolToString(false));
    if (!node.GetLabel().empty()) element.SetAttribute("label", node.GetLabel());
    AttributeSerializer serializer(element);
    node.ForEachAttribute(serializer);
    if (withStyle) WriteStyle(node.GetStyle(), element);
}

void Writer::WriteStyle(const Style& style, TiXmlElement& element) {
    element.SetAttribute("pencolor", ColourText(style.GetPenColour()));
    element.SetAttribute("penwidth", std::clamp(style.GetPenWidth(), kMinPenWidth, kMaxPenWidth));
    // An invalid brush, like a transparent one, fills nothing.
    if (style.brush.IsOk() && style.brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT) {
        element.SetAttribute("fill", utility::BoolToString(true));
    }
}

void Writer::WriteMeasurable() {
    if (lastGraphic_ != nullptr) lastGraphic_->SetAttribute("measurable", utility::BoolToString(true));
}

// ---- groups ----------------------------------------------------------------

void Writer::VisitNode(Node& node) {
    const bool first = current_ == nullptr;
    TiXmlElement* element = Open("group", false);
    if (element == nullptr) return;
    WriteCommon(node, *element, false);
    if (first) {
        WriteNumber(*element, "width", width_);
        WriteNumber(*element, "height", height_);
    }
}

void Writer::VisitComposite(Composite& node) {
    TiXmlElement* element = Open("composite", true);
    if (element != nullptr) WriteCommon(node, *element, true);
}

bool Writer::ShouldVisitChildren(Node&) {
    // A group or composite left out goes with its subtree, which is not walked
    // (and so gets no Leave).
    if (!leftOut_) return true;
    leftOut_ = false;
    return false;
}

void Writer::Leave() {
    if (current_ == nullptr) return;
    TiXmlNode* parent = current_->Parent();
    if (parent != nullptr && parent->ToElement() != nullptr) {
        current_ = parent->ToElement();
        open_.pop_back();
    }
}

// ---- shapes ----------------------------------------------------------------

void Writer::VisitStraightLine(StraightLine& node) {
    TiXmlElement* element = WriteShape("line", node, {node.GetStart(), node.GetEnd()}, kTwoEnds);
    if (element == nullptr) return;
    WriteExtendedLengths(TruncateExtension(node.GetExtendedLength0()), TruncateExtension(node.GetExtendedLength1()),
                         *element);
}

void Writer::VisitArrowLine(ArrowLine& node) { WriteShape("arrow", node, {node.GetStart(), node.GetEnd()}, kTwoEnds); }

void Writer::VisitOrthoLine(OrthoLine& node) {
    const std::vector<Point> points = {node.GetFoot(), node.GetStart()};
    TiXmlElement* element = BeginShape("ortholine", points, kTwoEnds);
    if (element == nullptr) return;
    WriteCommon(node, *element, true);
    if (const Node* reference = node.GetReference()) element->SetAttribute("reference", reference->GetId());
    PutPoints(points, *element);
}

void Writer::VisitPolyLine(PolyLine& node) { WriteShape("polyline", node, node.GetPoints(), kFewestOnAPath); }

void Writer::VisitFreehand(Freehand& node) { WriteShape("freehand", node, node.GetPoints(), kNoPointNeeded); }

void Writer::VisitSpline(Spline& node) { WriteShape("spline", node, node.GetPoints(), kFewestOnAPath); }

void Writer::VisitMandibularCanal(MandibularCanal& node) {
    WriteShape("canal", node, node.GetPoints(), kFewestOnAPath);
}

void Writer::VisitAngle(Angle& node) {
    WriteShape("angle", node, {node.GetVertex(), node.GetFirstEnd(), node.GetSecondEnd()}, kAnglePoints);
}

void Writer::VisitCircle(Circle& node) {
    const std::vector<Point> points = {node.GetCentre()};
    TiXmlElement* element = BeginShape("circle", points, kOnePoint);
    if (element == nullptr) return;
    WriteNumber(*element, "radius", node.GetRadius());
    WriteCommon(node, *element, true);
    PutPoints(points, *element);
}

void Writer::VisitEllipse(Ellipse& node) {
    WriteShape("ellipse", node, {node.GetPoint(0), node.GetPoint(1)}, kTwoEnds);
}

void Writer::VisitRectangle(Rectangle& node) {
    WriteShape("rectangle", node, {node.GetPoint(0), node.GetPoint(1)}, kTwoEnds);
}

// The marked point, which is what the reader moves a new landmark to; the
// node's position is not that point and would lose the landmark's place.
void Writer::VisitLandmark(Landmark& node) { WriteShape("point", node, {node.GetLocation()}, kOnePoint); }

void Writer::VisitText(Text& node) {
    TiXmlElement* element = WriteShape("text", node, {}, kNoPointNeeded);
    if (element == nullptr) return;
    element->SetAttribute("value", node.GetText().utf8_string());
    const wxFont& font = node.GetStyle().font;
    if (font.IsOk()) {
        element->SetAttribute("fontsize", std::clamp(font.GetPointSize(), kMinFontPointSize, kMaxFontPointSize));
        element->SetAttribute("fontfamily", font.GetFaceName().utf8_string());
    }
}

void Writer::VisitImplant(Implant& node) {
    // The thread lines spend the document's points as the reader counts
    // them: those of the implant that the dimensions as written read back
    // into (in the implant's own calibration, which the reader's is when the
    // document is read for the same image).
    TiXmlElement dimensions("implant");
    WriteImplantDimensions(node, dimensions);
    Implant asRead;
    asRead.SetCalibration(node.GetCalibration());
    ReadImplantDimensions(dimensions, asRead);
    const std::size_t points = DocumentPointsOf(asRead);
    if (points > kMaxDocumentPoints - pointsWritten_) {
        // Its lines no longer fit: the reader would leave it out.
        lastGraphic_ = nullptr;
        return;
    }
    TiXmlElement* element = BeginGraphic("implant");
    if (element == nullptr) return;
    WriteCommon(node, *element, true);
    WriteImplantDimensions(node, *element);
    pointsWritten_ += points;
    WriteMeasurable();
}

// ---- measurements ----------------------------------------------------------

void Writer::VisitMeasurementLine(MeasurementLine& node) {
    VisitStraightLine(node);
    WriteMeasurable();
}

void Writer::VisitSpareMeasurement(MeasurementLine& node) { VisitMeasurementLine(node); }

void Writer::VisitMeasurementOrthoLine(MeasurementOrthoLine& node) {
    VisitOrthoLine(node);
    WriteMeasurable();
}

void Writer::VisitMeasurementAngle(MeasurementAngle& node) {
    VisitAngle(node);
    WriteMeasurable();
    if (lastGraphic_ != nullptr) lastGraphic_->SetAttribute("supplementary", node.IsSupplementary() ? 1 : 0);
}

void Writer::VisitMeasurementPolyLine(MeasurementPolyLine& node) {
    VisitPolyLine(node);
    WriteMeasurable();
}

// ---- free helpers ----------------------------------------------------------

void WritePoint(const Point& point, TiXmlElement& element) {
    auto* child = new TiXmlElement("point");
    WriteNumber(*child, "x", point.x);
    WriteNumber(*child, "y", point.y);
    element.LinkEndChild(child);
}

void WriteImplantDimensions(const Implant& implant, TiXmlElement& element) {
    WriteNumber(element, "length", implant.GetLength());
    WriteNumber(element, "head_length", implant.GetHeadLength());
    WriteNumber(element, "head_diameter", implant.GetHeadDiameter());
    WriteNumber(element, "diameter", implant.GetDiameter());
    WriteNumber(element, "apicaldiameter", implant.GetApicalDiameter());
    WriteBoolAttribute(element, "modified_apical_diameter", implant.HasModifiedApicalDiameter());
}

void WriteExtendedLengths(int length0, int length1, TiXmlElement& element) {
    utility::SetFixedDoubleAttribute(element, "extendedlength0", length0, kExtensionDecimals);
    utility::SetFixedDoubleAttribute(element, "extendedlength1", length1, kExtensionDecimals);
}

void WriteBoolAttribute(TiXmlElement& element, const std::string& name, bool value) {
    element.SetAttribute(name, utility::BoolToString(value));
}

int TruncateExtension(double length) {
    if (!std::isfinite(length)) return 0;
    // Held to the document's bound first, which an int holds.
    return static_cast<int>(std::trunc(Bounded(length)));
}

void AttributeSerializer::OnAttribute(const std::string& key, const std::string& value) {
    auto* child = new TiXmlElement("attribute");
    child->SetAttribute("key", key);
    child->SetAttribute("value", value);
    element_.LinkEndChild(child);
}

}  // namespace annotation
