#include "annotation/drawing_context.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/thread.h>

namespace annotation {

namespace {

std::recursive_mutex g_measuringMutex;

// The objects behind the measuring context. Made once, under the mutex, on the
// interface thread, and kept until the process ends on purpose (never
// destroyed): destroying toolkit drawing objects after the toolkit has shut
// down is not safe. Read without the mutex by the constructor to tell whether a
// context is the shared one.
struct MeasuringObjects {
    wxBitmap bitmap{1, 1, wxBITMAP_SCREEN_DEPTH};
    wxMemoryDC memory{bitmap};
    wxGCDC gcdc{memory};
};
std::atomic<MeasuringObjects*> g_measuring{nullptr};

wxGraphicsContext* SharedContext() {
    MeasuringObjects* objects = g_measuring.load();
    return objects ? objects->gcdc.GetGraphicsContext() : nullptr;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }
bool Finite(double a, double b, double c, double d) { return Finite(a, b) && Finite(c, d); }

wxPolygonFillMode FillMode(int rule) { return rule == DrawingContext::kOddEvenRule ? wxODDEVEN_RULE : wxWINDING_RULE; }

}  // namespace

DrawingContext::DrawingContext(wxGraphicsContext* graphicsContext) : gc_(graphicsContext) {
    if (!gc_) return;
    shared_ = gc_ == SharedContext();
    auto lock = GuardShared();
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    gc_->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
    base_.Set(a, b, c, d, tx, ty);
}

DrawingContext::~DrawingContext() = default;

std::unique_lock<std::recursive_mutex> DrawingContext::GuardShared() const {
    if (shared_) return std::unique_lock<std::recursive_mutex>(g_measuringMutex);
    return std::unique_lock<std::recursive_mutex>();
}

// ---------------------------------------------------------------------------
// Transform

void DrawingContext::Concat(const AffineTransform& transform) {
    current_ = AffineTransform::Multiply(transform, current_);
}

void DrawingContext::Translate(double x, double y) { current_.Translate(x, y); }

void DrawingContext::Scale(double sx, double sy) { current_.Scale(sx, sy); }

void DrawingContext::Rotate(double radians) { current_.Rotate(radians); }

void DrawingContext::Save() {
    if (gc_) {
        auto lock = GuardShared();
        gc_->PushState();
        ++gcPushes_;
    }
    saved_.push_back(current_);
}

void DrawingContext::Restore() {
    if (gc_) {
        auto lock = GuardShared();
        // Cairo treats a restore without a save as an error that ends all further
        // drawing on the context, so only states pushed here are popped.
        if (gcPushes_ > 0) {
            gc_->PopState();
            --gcPushes_;
        }
        if (!saved_.empty() && IsUsableTransform(base_)) gc_->SetTransform(ToGraphicsMatrix(base_));
    }
    if (!saved_.empty()) {
        current_ = saved_.back();
        saved_.pop_back();
        appliedUnusable_ = false;
    }
}

void DrawingContext::ApplyTransform() {
    if (gc_) {
        auto lock = GuardShared();
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        gc_->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
        const AffineTransform own(a, b, c, d, tx, ty);
        if (IsUsableTransform(current_) && IsUsableTransform(AffineTransform::Multiply(current_, own))) {
            gc_->ConcatTransform(ToGraphicsMatrix(current_));
        } else {
            appliedUnusable_ = true;
        }
    }
    current_ = AffineTransform();
}

double DrawingContext::GetScaleX() const { return std::hypot(current_.m11, current_.m12); }

double DrawingContext::GetScaleY() const { return std::hypot(current_.m21, current_.m22); }

wxGraphicsMatrix DrawingContext::ToGraphicsMatrix(const AffineTransform& t) const {
    if (!gc_) return wxGraphicsMatrix();
    auto lock = GuardShared();
    return gc_->CreateMatrix(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
}

bool DrawingContext::IsUsableTransform(const AffineTransform& t) {
    if (!Finite(t.m11, t.m12, t.m21, t.m22) || !Finite(t.dx, t.dy)) return false;
    const double det = t.m11 * t.m22 - t.m21 * t.m12;
    return std::isfinite(det) && det != 0.0;
}

bool DrawingContext::GeometryAllowed() const { return gc_ && !appliedUnusable_ && IsUsableTransform(current_); }

bool DrawingContext::CombinedUsable() const {
    return IsUsableTransform(current_) && IsUsableTransform(base_) &&
           IsUsableTransform(AffineTransform::Multiply(current_, base_));
}

// ---------------------------------------------------------------------------
// Style

void DrawingContext::SetStyle(const Style& style) {
    if (&style != &style_) style_ = style;
    styleSelected_ = true;
    if (!gc_) return;
    auto lock = GuardShared();
    HandPen();
    gc_->SetBrush(style_.GetDrawingBrush());
    if (style_.font.IsOk())
        HandFont();
    else
        fontHanded_ = false;
}

void DrawingContext::SetPenStyle(int penStyle) {
    style_.SetPenStyle(penStyle);
    if (!gc_) return;
    auto lock = GuardShared();
    HandPen();
}

void DrawingContext::HandPen() {
    if (!style_.pen.IsOk()) {
        gc_->SetPen(wxNullGraphicsPen);
    } else if (!style_.pen.GetColour().IsOk()) {
        // A pen made from the toolkit's default pen data has no colour, which the
        // backend cannot paint; black is what such a pen stood for.
        wxPen pen(style_.pen);
        pen.SetColour(wxColour(0, 0, 0));
        gc_->SetPen(pen);
    } else {
        gc_->SetPen(style_.pen);
    }
}

void DrawingContext::HandFont() {
    if (shared_) {
        // The backend keeps a reference to the font it was handed until the
        // next one replaces it, and on the shared context that happens on
        // whichever thread measures next. Font reference counts are not
        // atomic, so the context gets a copy with data of its own (setting the
        // size it already has unshares it), never a node's font.
        wxFont own = style_.font;
        own.SetFractionalPointSize(own.GetFractionalPointSize());
        gc_->SetFont(own, style_.GetTextColour());
    } else {
        gc_->SetFont(style_.font, style_.GetTextColour());
    }
    fontHanded_ = true;
}

bool DrawingContext::ReadyFont() {
    if (shared_) {
        // Many contexts share the measuring context: one that chose a font hands
        // it again for each use, so it never measures with another's font. One
        // that never chose a font measures with the context's current font, which
        // is always valid there (the default font, or one handed by a context).
        if (!styleSelected_) return true;
        if (!style_.font.IsOk()) return false;
        HandFont();
        return true;
    }
    if (!style_.font.IsOk()) return false;
    if (!fontHanded_) HandFont();
    return true;
}

// ---------------------------------------------------------------------------
// Paths and figures

wxGraphicsPath DrawingContext::CreatePath() const {
    if (!gc_) return wxGraphicsPath();
    auto lock = GuardShared();
    return gc_->CreatePath();
}

wxGraphicsPath DrawingContext::TransformPath(const wxGraphicsPath& path) const {
    if (!gc_) return wxGraphicsPath();
    auto lock = GuardShared();
    wxGraphicsPath result = gc_->CreatePath();
    if (IsUsableTransform(current_)) {
        result.AddPath(path);
        result.Transform(ToGraphicsMatrix(current_));
    }
    return result;
}

template <class Op>
void DrawingContext::WithTransformedPath(const wxGraphicsPath& path, Op op) {
    if (!GeometryAllowed() || path.IsNull()) return;
    auto lock = GuardShared();
    op(TransformPath(path));
}

void DrawingContext::StrokePath(const wxGraphicsPath& path) {
    WithTransformedPath(path, [this](const wxGraphicsPath& p) { gc_->StrokePath(p); });
}

void DrawingContext::FillPath(const wxGraphicsPath& path, int rule) {
    WithTransformedPath(path, [this, rule](const wxGraphicsPath& p) { gc_->FillPath(p, FillMode(rule)); });
}

void DrawingContext::DrawPath(const wxGraphicsPath& path, int rule) {
    WithTransformedPath(path, [this, rule](const wxGraphicsPath& p) { gc_->DrawPath(p, FillMode(rule)); });
}

void DrawingContext::StrokePolyline(const std::vector<Point>& points) {
    if (!GeometryAllowed() || points.size() < 2) return;
    const std::size_t segments = points.size() - 1;
    for (std::size_t first = 0; first < segments; first += kStrokeRun) {
        const std::size_t last = std::min(segments, first + kStrokeRun);
        wxGraphicsPath path = CreatePath();
        path.MoveToPoint(points[first].x, points[first].y);
        for (std::size_t i = first + 1; i <= last; ++i) path.AddLineToPoint(points[i].x, points[i].y);
        StrokePath(path);
    }
}

void DrawingContext::DrawCurves(const std::vector<Point>& points, bool closed, int rule) {
    if (!GeometryAllowed() || points.size() < 4) return;
    const std::size_t curves = (points.size() - 1) / 3;
    // The curves from `first` to before `last`, starting with a move to the
    // first one's start.
    const auto curvesPath = [this, &points](std::size_t first, std::size_t last) {
        wxGraphicsPath path = CreatePath();
        path.MoveToPoint(points[3 * first].x, points[3 * first].y);
        for (std::size_t c = first; c < last; ++c) {
            const Point* p = &points[3 * c];
            path.AddCurveToPoint(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
        }
        return path;
    };
    if (curves <= kStrokeRun) {
        wxGraphicsPath path = curvesPath(0, curves);
        if (closed) path.CloseSubpath();
        DrawPath(path, rule);
        return;
    }
    if (MayFill()) {
        wxGraphicsPath path = curvesPath(0, curves);
        if (closed) path.CloseSubpath();
        FillPath(path, rule);
    }
    for (std::size_t first = 0; first < curves; first += kStrokeRun) {
        StrokePath(curvesPath(first, std::min(curves, first + kStrokeRun)));
    }
    if (closed) DrawLine(points[3 * curves], points[0]);
}

void DrawingContext::DrawLine(double x1, double y1, double x2, double y2) {
    if (!GeometryAllowed() || !Finite(x1, y1, x2, y2)) return;
    wxGraphicsPath path = CreatePath();
    path.MoveToPoint(x1, y1);
    path.AddLineToPoint(x2, y2);
    StrokePath(path);
}

void DrawingContext::DrawRectangle(double x, double y, double width, double height) {
    if (!GeometryAllowed() || !Finite(x, y, width, height)) return;
    wxGraphicsPath path = CreatePath();
    path.AddRectangle(x, y, width, height);
    DrawPath(path, kOddEvenRule);
}

void DrawingContext::DrawEllipse(double x, double y, double width, double height) {
    if (!GeometryAllowed() || !Finite(x, y, width, height)) return;
    wxGraphicsPath path = CreatePath();
    path.AddEllipse(x, y, width, height);
    DrawPath(path, kOddEvenRule);
}

void DrawingContext::DrawRoundedRectangle(double x, double y, double width, double height, double radius) {
    if (!GeometryAllowed() || !Finite(x, y, width, height) || !std::isfinite(radius)) return;
    wxGraphicsPath path = CreatePath();
    path.AddRoundedRectangle(x, y, width, height, radius);
    DrawPath(path, kOddEvenRule);
}

void DrawingContext::DrawCross(const Point& centre, int halfWidth, int halfHeight) {
    const double sx = GetScaleX();
    const double sy = GetScaleY();
    // An int conversion of halfWidth / sx is undefined for a zero or non-finite
    // scale; such a scale also means there is nothing sensible to draw.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0.0) || !(sy > 0.0)) return;
    const double hx = std::trunc(halfWidth / sx);
    const double hy = std::trunc(halfHeight / sy);
    DrawLine(centre.x - hx, centre.y, centre.x + hx, centre.y);
    DrawLine(centre.x, centre.y - hy, centre.x, centre.y + hy);
}

// ---------------------------------------------------------------------------
// Texts and bitmaps

void DrawingContext::DrawText(const wxString& text, double x, double y, bool direct) {
    if (!gc_ || !Finite(x, y)) return;
    auto lock = GuardShared();
    if (!ReadyFont()) return;
    if (direct) {
        if (!appliedUnusable_) gc_->DrawText(text, x, y);
        return;
    }
    if (!CombinedUsable()) return;
    gc_->PushState();
    gc_->SetTransform(ToGraphicsMatrix(base_));
    gc_->ConcatTransform(ToGraphicsMatrix(current_));
    gc_->DrawText(text, x, y);
    gc_->PopState();
}

void DrawingContext::DrawBitmap(const wxBitmap& bitmap, double x, double y, double width, double height) {
    if (!gc_ || !bitmap.IsOk() || !Finite(x, y, width, height)) return;
    // The bitmap is scaled by width and height into place: a zero size would be
    // a singular matrix of its own.
    if (width == 0.0 || height == 0.0 || !CombinedUsable()) return;
    auto lock = GuardShared();
    gc_->PushState();
    gc_->SetTransform(ToGraphicsMatrix(base_));
    gc_->ConcatTransform(ToGraphicsMatrix(current_));
    gc_->DrawBitmap(bitmap, x, y, width, height);
    gc_->PopState();
}

void DrawingContext::GetTextExtent(const wxString& text, double* width, double* height, double* descent,
                                   double* externalLeading) {
    MeasureText(text, false, width, height, descent, externalLeading);
}

void DrawingContext::GetDirectTextExtent(const wxString& text, double* width, double* height) {
    MeasureText(text, true, width, height, nullptr, nullptr);
}

void DrawingContext::MeasureText(const wxString& text, bool direct, double* width, double* height, double* descent,
                                 double* externalLeading) {
    for (double* out : {width, height, descent, externalLeading}) {
        if (out) *out = 0.0;
    }
    if (!gc_) return;
    auto lock = GuardShared();
    if (!ReadyFont()) return;
    double w = 0.0, h = 0.0, d = 0.0, l = 0.0;
    // An unusable matrix is not handed over: the text is measured under the
    // context's own matrix instead.
    const bool underCombined = !direct && CombinedUsable();
    if (underCombined) {
        gc_->PushState();
        gc_->SetTransform(ToGraphicsMatrix(base_));
        gc_->ConcatTransform(ToGraphicsMatrix(current_));
    }
    gc_->GetTextExtent(text, &w, &h, &d, &l);
    if (underCombined) gc_->PopState();
    if (width) *width = w;
    if (height) *height = h;
    if (descent) *descent = d;
    if (externalLeading) *externalLeading = l;
}

AffineTransform DrawingContext::GetGraphicsTransform() const {
    if (!gc_) return AffineTransform();
    auto lock = GuardShared();
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    gc_->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
    return AffineTransform(a, b, c, d, tx, ty);
}

// ---------------------------------------------------------------------------
// The shared measuring context

bool DrawingContext::CreateMeasuringContext() {
    std::lock_guard<std::recursive_mutex> lock(g_measuringMutex);
    if (SharedContext()) return true;
    if (!wxTheApp || !wxIsMainThread()) return false;
    Style::PrepareDefaultFont();
    auto* objects = new MeasuringObjects;
    wxGraphicsContext* gc = objects->gcdc.GetGraphicsContext();
    if (!gc) {
        delete objects;
        return false;
    }
    gc->SetFont(Style::MakeDefaultFont(), wxColour(0, 0, 0));
    g_measuring.store(objects);
    return true;
}

wxGraphicsContext* DrawingContext::GetMeasuringContext() {
    if (wxGraphicsContext* gc = SharedContext()) return gc;
    return CreateMeasuringContext() ? SharedContext() : nullptr;
}

std::unique_lock<std::recursive_mutex> DrawingContext::LockMeasuringContext() {
    return std::unique_lock<std::recursive_mutex>(g_measuringMutex);
}

}  // namespace annotation
