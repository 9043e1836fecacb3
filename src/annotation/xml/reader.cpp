#include "annotation/xml/reader.h"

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
#include "annotation/node.h"
#include "annotation/state.h"

namespace annotation {

namespace {

constexpr Calibration kNotCalibrated(-1.0, -1.0);

}  // namespace

Reader::Reader() : calibration_(kNotCalibrated) {}

Reader::Reader(const Calibration& calibration) : calibration_(calibration) {}

Reader::~Reader() {
    lines_.clear();
    pending_.clear();
}

std::string Reader::GetId() { return std::string(); }

void Reader::ResolveReferences() {
    for (OrthoLine* line : pending_) {
        const auto found = lines_.find(line->GetReferenceId());
        if (found == lines_.end()) continue;
        // A reference tells every line that follows it already when a new one
        // joins; quiet, only the new line updates, which is all that changes.
        // Otherwise a document of many perpendicular lines on one reference
        // would cost the square of their number.
        Node::FlagGuard quiet(*found->second, Node::FlagMuted, true);
        line->SetReference(found->second);
    }
}

bool Reader::PointsFor(std::vector<Point>& points, std::size_t count, bool atLeast) {
    // However the list ended (complete, at a point whose coordinates could
    // not be read, or at the points' limit), the points read before the end
    // are the list the shape is made of.
    static_cast<void>(ReadPoints(points));
    return atLeast ? points.size() >= count : points.size() == count;
}

Node* Reader::CreateAngle() {
    std::vector<Point> p;
    if (!PointsFor(p, 3, false)) return nullptr;
    auto* node = new Angle(p[0], p[1], p[2]);
    node->SetState(new StateNS);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateMeasurementAngle() {
    std::vector<Point> p;
    if (!PointsFor(p, 3, false)) return nullptr;
    auto* node = new MeasurementAngle(p[0], p[1], p[2]);
    node->SetCalibration(calibration_);
    node->SetState(new StateNS);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateArrowLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    auto* node = new ArrowLine(GetId(), p[0], p[1]);
    node->SetState(new StateNS);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateCircle() {
    double radius = 0.0;
    if (!ReadRadius(radius)) return nullptr;
    std::vector<Point> p;
    if (!PointsFor(p, 1, false)) return nullptr;
    auto* node = new Circle(GetId(), p[0], radius);
    node->SetState(new StateNS);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateEllipse() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    auto* node = new Ellipse(GetId(), p[0], p[1]);
    node->SetState(new StateNSR);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateRectangle() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    auto* node = new Rectangle(GetId(), p[0], p[1]);
    node->SetState(new StateNSR);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateStraightLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    const std::string id = GetId();
    auto* node = new StraightLine(id, p[0], p[1]);
    node->SetState(new StateNS);
    ReadCommon(*node);
    lines_[id] = node;
    return node;
}

Node* Reader::CreateMeasurementLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    const std::string id = GetId();
    auto* node = new MeasurementLine(id, p[0], p[1]);
    node->SetCalibration(calibration_);
    node->SetState(new StateNS);
    ReadCommon(*node);
    lines_[id] = node;
    return node;
}

Node* Reader::CreateOrthoLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    auto* node = new OrthoLine(p[1], p[0]);
    node->SetState(new StateNS);
    ReadCommon(*node);
    const std::string reference = ReadReference();
    if (!reference.empty()) {
        node->SetReferenceId(reference);
        pending_.push_back(node);
    }
    return node;
}

Node* Reader::CreateMeasurementOrthoLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, false)) return nullptr;
    auto* node = new MeasurementOrthoLine(p[1], p[0]);
    node->SetCalibration(calibration_);
    node->SetState(new StateNS);
    ReadCommon(*node);
    // Also without a reference: it then waits for a line read without an id.
    node->SetReferenceId(ReadReference());
    pending_.push_back(node);
    return node;
}

Node* Reader::CreateLandmark() {
    std::vector<Point> p;
    if (!PointsFor(p, 1, false)) return nullptr;
    auto* node = new Landmark;
    node->SetState(new StateNS);
    node->MoveTo(p[0]);
    ReadCommon(*node);
    return node;
}

namespace {

// The points go in as one list: the node is not in a tree yet and nothing
// hears it, so this ends exactly as appending them one by one would, without
// re-averaging all points at each of them.
template <class Shape>
Node* AppendAfterCommon(Reader& reader, const std::vector<Point>& points, State* state) {
    auto* node = new Shape;
    node->SetState(state);
    reader.ReadCommon(*node);
    node->AppendPoints(points);
    return node;
}

}  // namespace

Node* Reader::CreatePolyLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, true)) return nullptr;
    return AppendAfterCommon<PolyLine>(*this, p, new StateNS);
}

Node* Reader::CreateMeasurementPolyLine() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, true)) return nullptr;
    auto* node = new MeasurementPolyLine;
    node->SetCalibration(calibration_);
    node->SetState(new StateNS);
    ReadCommon(*node);
    node->AppendPoints(p);
    return node;
}

Node* Reader::CreateSpline() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, true)) return nullptr;
    return AppendAfterCommon<Spline>(*this, p, new StateNSR);
}

Node* Reader::CreateMandibularCanal() {
    std::vector<Point> p;
    if (!PointsFor(p, 2, true)) return nullptr;
    return AppendAfterCommon<MandibularCanal>(*this, p, new StateNS);
}

Node* Reader::CreateFreehand() {
    std::vector<Point> p;
    // As for every shape, a list that ended early keeps what was read.
    static_cast<void>(ReadPoints(p));
    auto* node = new Freehand;
    node->SetState(new StateNS);
    node->AppendPoints(p);
    ReadCommon(*node);
    return node;
}

Node* Reader::CreateImplant() {
    auto* node = new Implant;
    node->SetCalibration(calibration_);
    node->SetState(new StateNR);
    ReadCommon(*node);
    ReadImplant(*node);
    return node;
}

}  // namespace annotation
