/*
 * Implements the implant. Its five dimensions, held in image pixels, produce a six-point outline
 * in the handles and a list of horizontal thread lines. ComputeGeometry rebuilds both after each
 * dimension change, calibration change or assignment. The pixel size, from the calibration when
 * one is in force and the default otherwise, turns the millimetre constants into pixels. Drawing
 * strokes the closed outline, then the thread lines with a capped pen width.
 */
#include "annotation/shapes/implant.h"

#include <cmath>

#include "annotation/drawing_context.h"
#include "annotation/shapes/shape_math.h"
#include "annotation/visitor.h"

namespace annotation {

namespace {

// The lambda runs during static initialisation of this file, filling the implant's visitor links;
// the flag only forces it to run.
const bool kVisitorLinked = [] {
    GetVisitorLinks().implantAsDrawable = &VisitAs<Drawable, Implant>;
    GetVisitorLinks().setImplantCalibration = [](Implant& node, const Calibration& calibration) {
        node.SetCalibration(calibration);
    };
    return true;
}();

double PixelSizeOf(const Calibration& calibration) {
    return calibration.IsInForce() ? calibration.x : Implant::kDefaultPixelSize;
}

// The widest pen the thread lines are drawn with.
constexpr int kMaxThreadPenWidth = 3;
// The divisor that stands in for a vertical body side.
constexpr double kVerticalSideRun = 0.0001;

}  // namespace

// The defaults are converted with the default pixel size: at 0.08189 mm per pixel, the 18 mm
// length becomes about 219.8 pixels.
Implant::Implant()
    : length_(kDefaultLengthMm / kDefaultPixelSize),
      headLength_(kDefaultHeadLengthMm / kDefaultPixelSize),
      headDiameter_(kDefaultHeadDiameterMm / kDefaultPixelSize),
      diameter_(kDefaultDiameterMm / kDefaultPixelSize),
      apicalDiameter_(kDefaultApicalDiameterMm / kDefaultPixelSize) {
    SetTypeWord("implant");
    ComputeGeometry();
}

Implant::Implant(double headLengthMm, double lengthMm, double headDiameterMm, double diameterMm,
                 double apicalDiameterMm) {
    SetTypeWord("implant");
    const double pixelsPerMm = 1.0 / GetPixelSize();
    headLength_ = headLengthMm * pixelsPerMm;
    length_ = lengthMm * pixelsPerMm;
    headDiameter_ = headDiameterMm * pixelsPerMm;
    diameter_ = diameterMm * pixelsPerMm;
    apicalDiameter_ = apicalDiameterMm * pixelsPerMm;
    ComputeGeometry();
}

Implant::Implant(const Implant& other)
    : Drawable_CRTP(other),
      Measurement_CRTP(other),
      length_(other.length_),
      headLength_(other.headLength_),
      headDiameter_(other.headDiameter_),
      diameter_(other.diameter_),
      apicalDiameter_(other.apicalDiameter_),
      modifiedApicalDiameter_(other.modifiedApicalDiameter_) {
    // Only the thread lines are rebuilt here; this constructor does not call ComputeGeometry.
    ComputeThreads();
}

double Implant::GetPixelSize() const { return PixelSizeOf(calibration_); }

void Implant::SetDimension(double& dimension, double pixels) {
    // An equal value sends no notification and recomputes nothing.
    if (FuzzyEqual(dimension, pixels)) return;
    Notify(ContentChanging);
    dimension = pixels;
    ComputeGeometry();
    Notify(ContentChanged);
}

void Implant::SetLength(double pixels) { SetDimension(length_, pixels); }
void Implant::SetHeadLength(double pixels) { SetDimension(headLength_, pixels); }
void Implant::SetHeadDiameter(double pixels) { SetDimension(headDiameter_, pixels); }
void Implant::SetDiameter(double pixels) { SetDimension(diameter_, pixels); }
void Implant::SetApicalDiameter(double pixels) { SetDimension(apicalDiameter_, pixels); }

void Implant::SetCalibration(const Calibration& calibration) {
    if (FuzzyEqual(calibration.x, calibration_.x) && FuzzyEqual(calibration.y, calibration_.y)) return;
    Notify(ContentChanging);
    // The same millimetres in the new pixels.
    const double factor = PixelSizeOf(calibration_) / PixelSizeOf(calibration);
    for (double* dimension : {&length_, &headLength_, &headDiameter_, &diameter_, &apicalDiameter_}) {
        *dimension *= factor;
    }
    // The calibration is stored before ComputeGeometry, which reads the pixel size for the thread
    // margin and pitch.
    Measurement::SetCalibration(calibration);
    ComputeGeometry();
}

void Implant::ComputeGeometry() {
    // y runs from -L/2 at the head's top to L/2 at the apex; headEnd lies headLength below the
    // top.
    const double top = -length_ / 2.0;
    const double headEnd = headLength_ - length_ / 2.0;
    const double apex = length_ / 2.0;
    // In path order: the head's top corners, the right side at the head end, the apical corners,
    // then the left side at the head end.
    handles_ = {
        Point(-headDiameter_ / 2.0, top),   Point(headDiameter_ / 2.0, top),     Point(diameter_ / 2.0, headEnd),
        Point(apicalDiameter_ / 2.0, apex), Point(-apicalDiameter_ / 2.0, apex), Point(-diameter_ / 2.0, headEnd),
    };
    ComputeThreads();
}

void Implant::ComputeThreads() {
    threads_.clear();
    // Threads need the six outline points that ComputeGeometry fills.
    if (handles_.size() != 6) return;
    const double pixelsPerMm = 1.0 / GetPixelSize();
    const double margin = kThreadMarginMm * pixelsPerMm;
    const double pitch = kThreadPitchMm * pixelsPerMm;
    // Dimensions and calibration come from documents: without finite numbers
    // and a positive pitch the loop below would never end.
    if (!shape_math::AllFinite(handles_) || !std::isfinite(margin) || !std::isfinite(pitch) || !(pitch > 0.0)) return;
    const double end = length_ / 2.0 - margin;
    if (!(end > 0.0)) return;
    const Point& p5 = handles_[4];
    const Point& p6 = handles_[5];
    // p5 and p6 are the apical and head-end corners of the left side; each thread end is found on
    // that line. For example, p6 (-30, -40) and p5 (-20, 100) give slope 14 and intercept 380, and
    // y = -40 maps back to x = -30.
    const double run = p6.x - p5.x;
    const double slope = (p6.y - p5.y) / (run == 0.0 ? kVerticalSideRun : run);
    const double intercept = p6.y - p6.x * slope;
    for (std::size_t k = 0; k < kMaxThreadLines; ++k) {
        // The first line lies at the head end, then one every pitch. The line whose y reaches end
        // is still added before the loop stops, and kMaxThreadLines caps the count.
        const double y = p6.y + static_cast<double>(k) * pitch;
        const double x = (y - intercept) / slope;
        // The right end mirrors the left one about x = 0.
        threads_.emplace_back(Point(x, y), Point(-x, y));
        if (!(y < end)) break;
    }
}

void Implant::Assign(const Node& source) {
    const auto* other = dynamic_cast<const Implant*>(&source);
    if (other == nullptr || other == this) return;
    Node::Assign(source);
    // The calibration is copied first, so ComputeGeometry below uses the source's pixel size.
    AssignCalibration(*other);
    length_ = other->length_;
    headLength_ = other->headLength_;
    headDiameter_ = other->headDiameter_;
    diameter_ = other->diameter_;
    apicalDiameter_ = other->apicalDiameter_;
    modifiedApicalDiameter_ = other->modifiedApicalDiameter_;
    ComputeGeometry();
}

bool Implant::HitTest(const Point& local) const {
    // Unlike the other shapes here, this tests IsShown rather than IsInteractive.
    if (!IsShown()) return false;
    const double t = GetHitTolerance();
    const Rect box = BoundingRect(handles_);
    return FuzzyGreaterOrEqual(local.x, box.x - t) && FuzzyLessOrEqual(local.x, box.Right() + t) &&
           FuzzyGreaterOrEqual(local.y, box.y - t) && FuzzyLessOrEqual(local.y, box.Bottom() + t);
}

void Implant::Draw(DrawingContext& context) {
    if (handles_.size() != 6 || !shape_math::AllFinite(handles_)) return;
    wxGraphicsPath path = context.CreatePath();
    if (path.IsNull()) return;
    path.MoveToPoint(handles_[0].x, handles_[0].y);
    for (std::size_t i = 1; i < handles_.size(); ++i) path.AddLineToPoint(handles_[i].x, handles_[i].y);
    path.CloseSubpath();
    context.StrokePath(path);
    // The narrower pen is set on the context itself, and nothing here restores the previous style.
    if (context.GetStyle().GetPenWidth() > kMaxThreadPenWidth) {
        Style thinner = context.GetStyle();
        thinner.SetPenWidth(kMaxThreadPenWidth);
        context.SetStyle(thinner);
    }
    for (const ThreadLine& line : threads_) context.DrawLine(line.first, line.second);
}

}  // namespace annotation
