#include "annotation/xml/xml_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>

#include "annotation/composite.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/shapes/implant.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/state.h"
#include "utility/xml.h"

namespace annotation {

namespace {

// A list's ends tell apart: complete is the queries' success, and the
// limit is none of their codes.
static_assert(kPointsComplete == TIXML_SUCCESS);
static_assert(kPointsAtLimit != TIXML_SUCCESS && kPointsAtLimit != TIXML_NO_ATTRIBUTE &&
              kPointsAtLimit != TIXML_WRONG_TYPE);

constexpr int kTransformParts = 6;
// The toolkit's transparent brush style, which the older "brushstyle" names.
constexpr int kTransparentBrushStyle = wxBRUSHSTYLE_TRANSPARENT;

const char kGroup[] = "group";
const char kComposite[] = "composite";
const char kGraphic[] = "graphic";
const char kTrue[] = "true";

bool HasAttribute(const TiXmlElement& element, const char* name) { return element.Attribute(name) != nullptr; }

// Six finite, bounded numbers, or nothing at all.
bool ParseTransform(const std::string& text, AffineTransform& transform) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos || parts.size() > kTransformParts) break;
        start = comma + 1;
    }
    if (parts.size() != kTransformParts) return false;
    double v[kTransformParts];
    for (int i = 0; i < kTransformParts; ++i) {
        if (!utility::ParseBoundedNumber(parts[i], kMaxDocumentNumber, v[i])) return false;
    }
    transform.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

}  // namespace

XMLReader::XMLReader(const TiXmlElement& group, const Calibration& calibration) : Reader(calibration), group_(group) {}

bool XMLReader::Read(Node& node) {
    if (group_.ValueStr() != kGroup) return false;
    width_ = utility::GetBoundedAttributeNumber(group_, "width", 0.0, kMaxDocumentNumber);
    height_ = utility::GetBoundedAttributeNumber(group_, "height", 0.0, kMaxDocumentNumber);
    ReadChildren(node, group_);
    ResolveReferences();
    return true;
}

void XMLReader::ReadChildren(Node& node, const TiXmlElement& element) { ReadChildren(node, element, 0); }

void XMLReader::ReadChildren(Node& node, const TiXmlElement& element, int depth) {
    current_ = &element;
    ReadCommon(node);
    // A composite recentres itself on each child it takes: beyond a bound the
    // work of a hostile document would grow with the square of its children.
    const bool composite = node.AsComposite() != nullptr;
    std::size_t added = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (composite && added == kMaxCompositeChildren) break;
        // The document's nodes are counted in document order, a group before
        // what it holds; at the limit everything after is left out, at every
        // level.
        if (made_ == kMaxDocumentNodes) break;
        const std::string& name = child->ValueStr();
        Node* made = nullptr;
        if (name == kGroup || name == kComposite) {
            if (depth >= kMaxReadDepth) continue;
            if (name == kGroup) {
                made = new Node;
            } else {
                made = new Composite;
                made->Set(Node::FlagPolyline, true);
            }
            ++made_;
            ReadChildren(*made, *child, depth + 1);
        } else if (name == kGraphic) {
            const std::string* type = child->Attribute(std::string("type"));
            if (type != nullptr) made = CreateGraphic(*type, *child);
            if (made != nullptr) ++made_;
        }
        if (made != nullptr && node.AddChild(made)) ++added;
    }
}

Node* XMLReader::CreateGraphic(const std::string& type, const TiXmlElement& element) {
    current_ = &element;
    const bool measurable = utility::GetAttributeText(element, "measurable") == kTrue;
    if (type == "line") {
        Node* node = measurable ? CreateMeasurementLine() : CreateStraightLine();
        if (auto* line = dynamic_cast<StraightLine*>(node)) {
            line->SetExtendedLength0(
                utility::GetBoundedAttributeNumber(element, "extendedlength0", 0.0, kMaxDocumentNumber));
            line->SetExtendedLength1(
                utility::GetBoundedAttributeNumber(element, "extendedlength1", 0.0, kMaxDocumentNumber));
        }
        return node;
    }
    if (type == "point") return CreateLandmark();
    if (type == "polyline") return measurable ? CreateMeasurementPolyLine() : CreatePolyLine();
    if (type == "rectangle") return CreateRectangle();
    if (type == "circle") return CreateCircle();
    if (type == "ellipse") return CreateEllipse();
    if (type == "spline") return CreateSpline();
    if (type == "freehand") return CreateFreehand();
    if (type == "ortholine") return measurable ? CreateMeasurementOrthoLine() : CreateOrthoLine();
    if (type == "angle") {
        if (!measurable) return CreateAngle();
        Node* node = CreateMeasurementAngle();
        if (auto* angle = dynamic_cast<MeasurementAngle*>(node)) {
            angle->SetSupplementary(utility::GetAttributeBool(element, "supplementary", false));
        }
        return node;
    }
    if (type == "arrow") return CreateArrowLine();
    if (type == "canal") return CreateMandibularCanal();
    if (type == "text") return ReadText();
    if (type == "implant") return WithinDocumentPoints(CreateImplant());
    return nullptr;
}

Node* XMLReader::WithinDocumentPoints(Node* node) {
    auto* implant = dynamic_cast<Implant*>(node);
    if (implant == nullptr) return node;
    // The lines are drawn at every repaint like any shape's points: a
    // document of implants with the most lines their dimensions allow would
    // otherwise stroke hundreds of thousands of lines a repaint.
    const std::size_t points = DocumentPointsOf(*implant);
    if (points > kMaxDocumentPoints - pointsRead_) {
        implant->Delete();
        return nullptr;
    }
    pointsRead_ += points;
    return implant;
}

std::string XMLReader::GetId() { return current_ ? utility::GetAttributeText(*current_, "id") : std::string(); }

void XMLReader::ReadCommon(Node& node) {
    if (current_ == nullptr) return;
    const TiXmlElement& element = *current_;
    node.SetId(utility::GetAttributeText(element, "id"));
    node.SetVisible(utility::GetAttributeBool(element, "visible", true));
    if (HasAttribute(element, "label")) node.SetLabel(utility::GetAttributeText(element, "label"));
    const std::string transformText = utility::GetAttributeText(element, "transform");
    AffineTransform transform;
    // A transform with a part that is not a finite, bounded number is ignored
    // as a whole, like one of the wrong number of parts.
    if (!transformText.empty() && ParseTransform(transformText, transform)) node.SetTransform(transform);
    ReadAttributes(node);
    Style style = defaultStyle_;
    ReadStyle(element, style);
    node.SetStyle(style);
}

void XMLReader::ReadAttributes(Node& node) {
    if (current_ == nullptr) return;
    for (const TiXmlElement* child = current_->FirstChildElement("attribute"); child != nullptr;
         child = child->NextSiblingElement("attribute")) {
        const std::string* key = child->Attribute(std::string("key"));
        const std::string* value = child->Attribute(std::string("value"));
        if (key != nullptr && value != nullptr) node.SetAttribute(*key, *value);
    }
}

int XMLReader::ReadPoints(std::vector<Point>& points) {
    if (current_ == nullptr) return kPointsComplete;
    int read = 0;
    for (const TiXmlElement* child = current_->FirstChildElement("point"); child != nullptr;
         child = child->NextSiblingElement("point")) {
        // The shape's own limit and the document's points both end the list.
        if (read == kMaxShapePoints || pointsRead_ == kMaxDocumentPoints) return kPointsAtLimit;
        Point point;
        const int x = utility::QueryBoundedDoubleAttribute(*child, "x", point.x, kMaxDocumentNumber);
        if (x != TIXML_SUCCESS) return x;
        const int y = utility::QueryBoundedDoubleAttribute(*child, "y", point.y, kMaxDocumentNumber);
        if (y != TIXML_SUCCESS) return y;
        points.push_back(point);
        ++read;
        ++pointsRead_;
    }
    return kPointsComplete;
}

Text* XMLReader::ReadText() {
    auto* text = new Text;
    text->SetState(new StateNS);
    ReadCommon(*text);
    if (current_ == nullptr) return text;
    const TiXmlElement& element = *current_;
    if (HasAttribute(element, "value")) text->SetText(wxString::FromUTF8(utility::GetAttributeText(element, "value")));
    Style style = text->GetStyle();
    int size = 0;
    if (utility::QueryIntAttribute(element, "fontsize", size) == TIXML_SUCCESS && size >= kMinFontPointSize &&
        size <= kMaxFontPointSize && style.font.IsOk()) {
        style.font.SetPointSize(size);
    }
    if (HasAttribute(element, "fontfamily")) {
        // A face the system does not know would leave an unusable font
        // behind: the font keeps its face then.
        wxFont font = style.font;
        if (font.IsOk() && font.SetFaceName(wxString::FromUTF8(utility::GetAttributeText(element, "fontfamily"))) &&
            font.IsOk()) {
            style.font = font;
        }
    }
    text->SetStyle(style);
    return text;
}

bool XMLReader::ReadRadius(double& radius) {
    if (current_ == nullptr) return false;
    double value = 0.0;
    if (utility::QueryBoundedDoubleAttribute(*current_, "radius", value, kMaxDocumentNumber) != TIXML_SUCCESS) {
        return false;
    }
    radius = value;
    return true;
}

std::string XMLReader::ReadReference() {
    return current_ ? utility::GetAttributeText(*current_, "reference") : std::string();
}

void XMLReader::ReadImplant(Implant& implant) {
    if (current_ != nullptr) ReadImplantDimensions(*current_, implant);
}

void ReadImplantDimensions(const TiXmlElement& element, Implant& implant) {
    struct Dimension {
        const char* name;
        void (Implant::*set)(double);
    };
    static const Dimension kDimensions[] = {
        {"length", &Implant::SetLength},
        {"head_length", &Implant::SetHeadLength},
        {"head_diameter", &Implant::SetHeadDiameter},
        {"diameter", &Implant::SetDiameter},
        {"apicaldiameter", &Implant::SetApicalDiameter},
    };
    for (const Dimension& d : kDimensions) {
        // Present but not a number counts as absent: the implant keeps its own.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (utility::QueryBoundedDoubleAttribute(element, d.name, value, kMaxDocumentNumber) != TIXML_SUCCESS ||
            !std::isfinite(value)) {
            continue;
        }
        (implant.*d.set)(value);
    }
    if (utility::GetAttributeBool(element, "modified_apical_diameter", false)) implant.SetModifiedApicalDiameter(true);
}

std::size_t DocumentPointsOf(const Implant& implant) { return kPointsPerThreadLine * implant.GetThreadLines().size(); }

void ReadStyle(const TiXmlElement& element, Style& style) {
    if (HasAttribute(element, "pencolor")) {
        wxColour colour;
        if (colour.Set(wxString::FromUTF8(utility::GetAttributeText(element, "pencolor"))) && colour.IsOk()) {
            style.SetPenColour(colour);
        }
    }
    int width = 0;
    if (utility::QueryIntAttribute(element, "penwidth", width) == TIXML_SUCCESS) {
        style.SetPenWidth(std::clamp(width, kMinPenWidth, kMaxPenWidth));
    }
    bool fill = false;
    if (HasAttribute(element, "fill")) {
        fill = utility::GetAttributeBool(element, "fill", false);
    } else {
        int brushStyle = kTransparentBrushStyle;
        // A missing or unreadable style leaves the transparent brush.
        static_cast<void>(utility::QueryIntAttribute(element, "brushstyle", brushStyle));
        fill = brushStyle != kTransparentBrushStyle;
    }
    if (fill) {
        // A colour of its own, not the toolkit's stock black: documents are
        // read on the loader thread, and a copy of a stock object would count
        // references on data the interface thread uses at the same time.
        const wxColour colour = style.GetPenColour();
        style.brush = wxBrush(colour.IsOk() ? colour : wxColour(0, 0, 0), wxBRUSHSTYLE_SOLID);
    }
}

}  // namespace annotation
