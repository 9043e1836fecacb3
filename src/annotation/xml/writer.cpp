#include "annotation/xml/writer.h"

#include <climits>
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
#include "utility/conversion.h"
#include "utility/xml.h"

namespace annotation {

namespace {

constexpr int kExtensionDecimals = 2;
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

}  // namespace

Writer::Writer(double width, double height) : width_(width), height_(height) {}

Writer::~Writer() = default;

TiXmlElement* Writer::Begin(const char* name) {
    auto* element = new TiXmlElement(name);
    if (current_ != nullptr) {
        current_->LinkEndChild(element);
    } else {
        current_ = element;
    }
    return element;
}

TiXmlElement* Writer::BeginGraphic(const std::string& type) {
    TiXmlElement* element = Begin("graphic");
    element->SetAttribute("type", type);
    lastGraphic_ = element;
    return element;
}

TiXmlElement* Writer::WriteShape(const char* type, const Node& node, const std::vector<Point>& points) {
    TiXmlElement* element = BeginGraphic(type);
    WriteCommon(node, *element, true);
    for (const Point& point : points) WritePoint(point, *element);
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
            text += FormatDouble(v);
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
    element.SetAttribute("penwidth", std::max(style.GetPenWidth(), 1));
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
    auto* element = new TiXmlElement("group");
    WriteCommon(node, *element, false);
    if (current_ != nullptr) {
        current_->LinkEndChild(element);
    } else {
        utility::SetFiniteDoubleAttribute(*element, "width", width_);
        utility::SetFiniteDoubleAttribute(*element, "height", height_);
    }
    current_ = element;
}

void Writer::VisitComposite(Composite& node) {
    auto* element = new TiXmlElement("composite");
    WriteCommon(node, *element, true);
    if (current_ != nullptr) current_->LinkEndChild(element);
    current_ = element;
}

void Writer::Leave() {
    if (current_ == nullptr) return;
    TiXmlNode* parent = current_->Parent();
    if (parent != nullptr && parent->ToElement() != nullptr) current_ = parent->ToElement();
}

// ---- shapes ----------------------------------------------------------------

void Writer::VisitStraightLine(StraightLine& node) {
    TiXmlElement* element = WriteShape("line", node, {node.GetStart(), node.GetEnd()});
    WriteExtendedLengths(TruncateExtension(node.GetExtendedLength0()), TruncateExtension(node.GetExtendedLength1()),
                         *element);
}

void Writer::VisitArrowLine(ArrowLine& node) { WriteShape("arrow", node, {node.GetStart(), node.GetEnd()}); }

void Writer::VisitOrthoLine(OrthoLine& node) {
    TiXmlElement* element = BeginGraphic("ortholine");
    WriteCommon(node, *element, true);
    if (const Node* reference = node.GetReference()) element->SetAttribute("reference", reference->GetId());
    WritePoint(node.GetFoot(), *element);
    WritePoint(node.GetStart(), *element);
}

void Writer::VisitPolyLine(PolyLine& node) { WriteShape("polyline", node, node.GetPoints()); }

void Writer::VisitFreehand(Freehand& node) { WriteShape("freehand", node, node.GetPoints()); }

void Writer::VisitSpline(Spline& node) { WriteShape("spline", node, node.GetPoints()); }

void Writer::VisitMandibularCanal(MandibularCanal& node) { WriteShape("canal", node, node.GetPoints()); }

void Writer::VisitAngle(Angle& node) {
    WriteShape("angle", node, {node.GetVertex(), node.GetFirstEnd(), node.GetSecondEnd()});
}

void Writer::VisitCircle(Circle& node) {
    TiXmlElement* element = BeginGraphic("circle");
    utility::SetFiniteDoubleAttribute(*element, "radius", node.GetRadius());
    WriteCommon(node, *element, true);
    WritePoint(node.GetCentre(), *element);
}

void Writer::VisitEllipse(Ellipse& node) { WriteShape("ellipse", node, {node.GetPoint(0), node.GetPoint(1)}); }

void Writer::VisitRectangle(Rectangle& node) { WriteShape("rectangle", node, {node.GetPoint(0), node.GetPoint(1)}); }

// The marked point, which is what the reader moves a new landmark to; the
// node's position is not that point and would lose the landmark's place.
void Writer::VisitLandmark(Landmark& node) { WriteShape("point", node, {node.GetLocation()}); }

void Writer::VisitText(Text& node) {
    TiXmlElement* element = WriteShape("text", node, {});
    element->SetAttribute("value", node.GetText().utf8_string());
    const wxFont& font = node.GetStyle().font;
    if (font.IsOk()) {
        element->SetAttribute("fontsize", font.GetPointSize());
        element->SetAttribute("fontfamily", font.GetFaceName().utf8_string());
    }
}

void Writer::VisitImplant(Implant& node) {
    TiXmlElement* element = WriteShape("implant", node, {});
    utility::SetFiniteDoubleAttribute(*element, "length", node.GetLength());
    utility::SetFiniteDoubleAttribute(*element, "head_length", node.GetHeadLength());
    utility::SetFiniteDoubleAttribute(*element, "head_diameter", node.GetHeadDiameter());
    utility::SetFiniteDoubleAttribute(*element, "diameter", node.GetDiameter());
    utility::SetFiniteDoubleAttribute(*element, "apicaldiameter", node.GetApicalDiameter());
    WriteBoolAttribute(*element, "modified_apical_diameter", node.HasModifiedApicalDiameter());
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
    utility::SetFiniteDoubleAttribute(*child, "x", point.x);
    utility::SetFiniteDoubleAttribute(*child, "y", point.y);
    element.LinkEndChild(child);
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
    // Converting a double outside the int range is undefined: hold it first.
    if (length >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (length <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::trunc(length));
}

void AttributeSerializer::OnAttribute(const std::string& key, const std::string& value) {
    auto* child = new TiXmlElement("attribute");
    child->SetAttribute("key", key);
    child->SetAttribute("value", value);
    element_.LinkEndChild(child);
}

}  // namespace annotation
