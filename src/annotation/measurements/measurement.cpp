#include "annotation/measurements/measurement.h"

#include <cmath>

#include "annotation/measurements/label_text.h"
#include "annotation/node.h"
#include "annotation/plane_geometry.h"

namespace annotation {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
// Angles below this get their label beside the first ray: the bisector leaves
// no room.
constexpr double kNarrowAngle = kPi / 6.0;

}  // namespace

Measurement::~Measurement() = default;

void Measurement::AssignCalibration(const Measurement& other) {
    if (&other == this) return;
    calibration_ = other.calibration_;
}

void Measurement::SetCalibration(const Calibration& calibration) {
    const bool changed = !FuzzyEqual(calibration.x, calibration_.x) || !FuzzyEqual(calibration.y, calibration_.y);
    calibration_ = calibration;
    if (!changed) return;
    if (Node* shape = GetShape()) shape->Notify(Node::ContentChanged);
}

int Measurement::GetUnit() const { return kUnitNone; }

bool Measurement::HasValue() const { return true; }

bool Measurement::IsLabelShown() const {
    const Node* shape = GetShape();
    return shape != nullptr && shape->GetAttribute("automeasurement") != "yes";
}

AffineTransform Measurement::GetScaleTransform(bool calibrated) const {
    if (calibrated && calibration_.IsInForce()) return AffineTransform(calibration_.x, 0.0, 0.0, calibration_.y, 0, 0);
    return AffineTransform();
}

double Measurement::Distance(const Point& p, const Point& q, bool calibrated) const {
    const AffineTransform scale = GetScaleTransform(calibrated);
    return annotation::Distance(scale.MapPoint(p), scale.MapPoint(q));
}

std::string Measurement::FormatValue(bool calibrated, int index) const {
    return FormatOneDecimal(GetValue(calibrated, index));
}

std::string_view Measurement::GetLengthSuffix() const {
    return calibration_.IsInForce() ? kMillimetreSuffix : std::string_view();
}

Point GetLabelPosition(const Point& p, const Point& q, double penWidth, double labelHeight) {
    const Point m((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
    const double a = std::fabs(penWidth) / 2.0;
    // Ends so close that the midpoint rounds onto one of them leave no
    // direction to step off in (a division by zero below): placed as a point.
    if ((p.x == q.x && p.y == q.y) || (m.x == p.x && m.y == p.y) || (m.x == q.x && m.y == q.y)) {
        return Point(m.x + a, m.y);
    }
    double h = labelHeight;
    Point r;
    if (p.y != q.y) {
        // The upper end on the screen; a segment that falls to the right keeps
        // the label clear of it without lifting.
        r = p.y < q.y ? p : q;
        if (p.x != q.x && (p.x > q.x) != (p.y > q.y)) h = 0.0;
    } else {
        r = p.x < q.x ? p : q;
    }
    const double l = r.x - m.x;
    const double k = r.y - m.y;
    const double n = std::sqrt(l * l + k * k);
    return Point(m.x - k * a / n, m.y + l * a / n - h);
}

double GetAngleDegrees(const AffineTransform& /*transform*/, const Point& vertex, const Point& a, const Point& b,
                       bool isSigned) {
    double theta = SignedAngle(vertex, a, b);
    if (isSigned) {
        // The raw difference of two directions lies in (-2pi, 2pi); the
        // signed angle is the same turn brought into (-pi, pi].
        if (FuzzyGreater(theta, kPi)) {
            theta -= kTwoPi;
        } else if (FuzzyLessOrEqual(theta, -kPi)) {
            theta += kTwoPi;
        }
    } else {
        const double t = std::fabs(theta);
        theta = FuzzyGreater(t, kPi) ? kTwoPi - t : t;
    }
    return theta * 180.0 / kPi;
}

Point GetAngleLabelPosition(const Point& vertex, const Point& a, const Point& b, double penWidth, double labelWidth,
                            double labelHeight) {
    const double hx = labelWidth / 2.0;
    const double hy = labelHeight / 2.0;
    const double r = std::sqrt(hx * hx + hy * hy) + penWidth / 2.0;
    double alpha = std::atan2(a.y - vertex.y, a.x - vertex.x);
    double beta = std::atan2(b.y - vertex.y, b.x - vertex.x);
    if (alpha < 0.0) alpha += kTwoPi;
    if (beta < 0.0) beta += kTwoPi;
    const double d = std::fabs(alpha - beta);
    const bool inwards = d <= kPi;
    const double g = inwards ? d : kTwoPi - d;
    Point centre;
    const double halfSine = std::sin(g / 2.0);
    if (g >= kNarrowAngle && halfSine != 0.0) {
        // The point on the bisector from which both rays are r away.
        const double phi = (alpha + beta) / 2.0 + (inwards ? 0.0 : kPi);
        const double distance = r / halfSine;
        centre = Point(vertex.x + distance * std::cos(phi), vertex.y + distance * std::sin(phi));
    } else {
        centre = PerpendicularOffset(a, vertex, r);
    }
    return Point(centre.x - hx, centre.y - hy);
}

}  // namespace annotation
