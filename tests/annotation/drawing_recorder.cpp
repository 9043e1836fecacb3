/*
 * Records each primitive handed to a wxGraphicsContext as an Op. Pens, brushes and fonts are still
 * made by the default renderer, and each one is remembered by the address of its graphics data.
 * The Set overrides look that address up, so every Op copies the pen, brush and font in force. The
 * transform is kept in current_, with a stack for push and pop. Stroked and filled paths are read
 * back from the Cairo native path, and text extents are computed from charWidth and lineHeight.
 */
#include "annotation/drawing_recorder.h"

#include <cmath>

#include <cairo.h>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/icon.h>

namespace drawtest {

namespace {

bool Usable(const annotation::AffineTransform& t) {
    // Every one of the six entries must be finite, and the determinant must be finite and
    // non-zero. For example, (1, 2, 2, 4) gives 1*4 - 2*2 = 0, so it is not usable.
    for (double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) {
        if (!std::isfinite(v)) return false;
    }
    const double det = t.m11 * t.m22 - t.m21 * t.m12;
    return std::isfinite(det) && det != 0.0;
}

// The platform renderer keeps paths as Cairo paths; this reads one back.
std::vector<Segment> ReadPath(const wxGraphicsPath& path) {
    std::vector<Segment> segments;
    if (path.IsNull()) return segments;
    auto* native = static_cast<cairo_path_t*>(path.GetNativePath());
    if (!native) return segments;
    // Each Cairo element is a header followed by header.length - 1 points, and i jumps by that
    // length. A move or line element has length 2, a curve has length 4 with three points, and a
    // close has length 1 with no points.
    for (int i = 0; i < native->num_data; i += native->data[i].header.length) {
        const cairo_path_data_t* data = &native->data[i];
        Segment segment;
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                segment.kind = Segment::kMove;
                break;
            case CAIRO_PATH_LINE_TO:
                segment.kind = Segment::kLine;
                break;
            case CAIRO_PATH_CURVE_TO:
                segment.kind = Segment::kCurve;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                segment.kind = Segment::kClose;
                break;
        }
        // The loop starts at k = 1 to skip the header entry.
        for (int k = 1; k < data->header.length; ++k) segment.points.emplace_back(data[k].point.x, data[k].point.y);
        segments.push_back(segment);
    }
    // The native path that was obtained above is handed back here.
    path.UnGetNativePath(native);
    return segments;
}

// Falls back to a default Record, with set false, when no entry matches the key.
template <class Record>
Record Find(const std::vector<std::pair<const void*, Record>>& records, const void* key) {
    // The latest entry: the toolkit reuses the memory of objects it freed.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->first == key) return it->second;
    }
    return Record();
}

}  // namespace

annotation::AffineTransform FromMatrix(const wxGraphicsMatrix& matrix) {
    // A null matrix reads as the identity.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    if (!matrix.IsNull()) matrix.Get(&a, &b, &c, &d, &tx, &ty);
    return annotation::AffineTransform(a, b, c, d, tx, ty);
}

std::vector<annotation::Point> Op::Points() const {
    std::vector<annotation::Point> points;
    for (const Segment& segment : path) points.insert(points.end(), segment.points.begin(), segment.points.end());
    return points;
}

RecordingContext::RecordingContext(const annotation::AffineTransform& base)
    : wxGraphicsContext(wxGraphicsRenderer::GetDefaultRenderer()), current_(base) {
    // Fills the base class's size and mode fields directly; GetClipBox answers this 1000 by 1000
    // size.
    m_width = 1000;
    m_height = 1000;
    m_antialias = wxANTIALIAS_DEFAULT;
    m_composition = wxCOMPOSITION_OVER;
    m_interpolation = wxINTERPOLATION_DEFAULT;
    m_enableOffset = false;
}

std::vector<Op> RecordingContext::OfKind(Op::Kind kind) const {
    std::vector<Op> result;
    for (const Op& op : ops) {
        if (op.kind == kind) result.push_back(op);
    }
    return result;
}

std::vector<Op> RecordingContext::Figures() const {
    std::vector<Op> result;
    for (const Op& op : ops) {
        if (op.kind == Op::kStroke || op.kind == Op::kFill || op.kind == Op::kDraw) result.push_back(op);
    }
    return result;
}

// A snapshot of the state when the op is made: the current transform and the pen, brush and font
// records.
Op RecordingContext::Record(Op::Kind kind) const {
    Op op;
    op.kind = kind;
    op.transform = current_;
    op.pen = pen_;
    op.brush = brush_;
    op.font = font_;
    return op;
}

void RecordingContext::Figure(Op::Kind kind, const wxGraphicsPath& path, int rule) {
    Op op = Record(kind);
    op.path = ReadPath(path);
    op.fillRule = rule;
    ops.push_back(op);
}

void RecordingContext::Handed(Op::Kind kind, const annotation::AffineTransform& matrix) {
    // An unusable matrix is only flagged; it is still applied and recorded.
    if (!Usable(matrix)) sawUnusableMatrix = true;
    Op op = Record(kind);
    op.matrix = matrix;
    ops.push_back(op);
}

// ---- objects made by the renderer, remembered by their data

wxGraphicsPen RecordingContext::DoCreatePen(const wxGraphicsPenInfo& info) const {
    wxGraphicsPen pen = wxGraphicsContext::DoCreatePen(info);
    PenRecord record;
    record.set = true;
    record.colour = info.GetColour();
    record.width = info.GetWidth();
    record.style = info.GetStyle();
    pens_.emplace_back(pen.GetGraphicsData(), record);
    return pen;
}

wxGraphicsBrush RecordingContext::CreateBrush(const wxBrush& brush) const {
    wxGraphicsBrush made = wxGraphicsContext::CreateBrush(brush);
    BrushRecord record;
    // An invalid or transparent brush records as unset, and colour and style are read only from a
    // valid brush.
    record.set = brush.IsOk() && brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT;
    if (brush.IsOk()) {
        record.colour = brush.GetColour();
        record.style = brush.GetStyle();
    }
    brushes_.emplace_back(made.GetGraphicsData(), record);
    return made;
}

wxGraphicsFont RecordingContext::CreateFont(const wxFont& font, const wxColour& col) const {
    wxGraphicsFont made = wxGraphicsContext::CreateFont(font, col);
    FontRecord record;
    record.set = font.IsOk();
    record.colour = col;
    if (font.IsOk()) record.pointSize = font.GetPointSize();
    fonts_.emplace_back(made.GetGraphicsData(), record);
    return made;
}

wxGraphicsFont RecordingContext::CreateFont(double sizeInPixels, const wxString& facename, int flags,
                                            const wxColour& col) const {
    wxGraphicsFont made = wxGraphicsContext::CreateFont(sizeInPixels, facename, flags, col);
    FontRecord record;
    record.set = true;
    record.colour = col;
    // The pixel size is truncated, so 12.7 is recorded as 12.
    record.pointSize = static_cast<int>(sizeInPixels);
    fonts_.emplace_back(made.GetGraphicsData(), record);
    return made;
}

void RecordingContext::SetPen(const wxGraphicsPen& pen) {
    wxGraphicsContext::SetPen(pen);
    // A null pen, or one this context did not make, gives a default record with set false.
    pen_ = pen.IsNull() ? PenRecord() : Find(pens_, pen.GetGraphicsData());
}

void RecordingContext::SetBrush(const wxGraphicsBrush& brush) {
    wxGraphicsContext::SetBrush(brush);
    brush_ = brush.IsNull() ? BrushRecord() : Find(brushes_, brush.GetGraphicsData());
}

void RecordingContext::SetFont(const wxGraphicsFont& font) {
    wxGraphicsContext::SetFont(font);
    font_ = font.IsNull() ? FontRecord() : Find(fonts_, font.GetGraphicsData());
}

// ---- state and transforms

void RecordingContext::PushState() {
    // Only the transform is stacked; the pen, brush and font records are not restored by PopState.
    stack_.push_back(current_);
    ops.push_back(Record(Op::kPush));
}

void RecordingContext::PopState() {
    // A pop with nothing saved leaves the transform unchanged but still records a kPop op.
    if (!stack_.empty()) {
        current_ = stack_.back();
        stack_.pop_back();
    }
    ops.push_back(Record(Op::kPop));
}

void RecordingContext::GetClipBox(wxDouble* x, wxDouble* y, wxDouble* w, wxDouble* h) {
    if (x) *x = 0;
    if (y) *y = 0;
    if (w) *w = m_width;
    if (h) *h = m_height;
}

void RecordingContext::Translate(wxDouble dx, wxDouble dy) {
    // current_ is updated first, so the op's transform is the one after the translation, while its
    // matrix holds only the step.
    current_.Translate(dx, dy);
    Handed(Op::kConcatTransform, annotation::AffineTransform(1, 0, 0, 1, dx, dy));
}

void RecordingContext::Scale(wxDouble xScale, wxDouble yScale) {
    current_.Scale(xScale, yScale);
    Handed(Op::kConcatTransform, annotation::AffineTransform(xScale, 0, 0, yScale, 0, 0));
}

void RecordingContext::Rotate(wxDouble angle) {
    current_.Rotate(angle);
    Handed(Op::kConcatTransform,
           annotation::AffineTransform(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0));
}

void RecordingContext::ConcatTransform(const wxGraphicsMatrix& matrix) {
    const annotation::AffineTransform m = FromMatrix(matrix);
    // The handed matrix is combined with the current one as Multiply(m, current_); the op's matrix
    // keeps m alone.
    current_ = annotation::AffineTransform::Multiply(m, current_);
    Handed(Op::kConcatTransform, m);
}

void RecordingContext::SetTransform(const wxGraphicsMatrix& matrix) {
    current_ = FromMatrix(matrix);
    Handed(Op::kSetTransform, current_);
}

wxGraphicsMatrix RecordingContext::GetTransform() const {
    // Built from current_, so a caller that saves this matrix and sets it back restores the
    // tracked transform.
    return CreateMatrix(current_.m11, current_.m12, current_.m21, current_.m22, current_.dx, current_.dy);
}

// ---- drawing

void RecordingContext::StrokePath(const wxGraphicsPath& path) { Figure(Op::kStroke, path, 0); }

void RecordingContext::FillPath(const wxGraphicsPath& path, wxPolygonFillMode fillStyle) {
    Figure(Op::kFill, path, fillStyle);
}

void RecordingContext::DrawPath(const wxGraphicsPath& path, wxPolygonFillMode fillStyle) {
    Figure(Op::kDraw, path, fillStyle);
}

void RecordingContext::GetTextExtent(const wxString& text, wxDouble* width, wxDouble* height, wxDouble* descent,
                                     wxDouble* externalLeading) const {
    // The method is const in the base class, so the cast is needed to log the query; every call is
    // logged as kExtent with its text, even when writeExtents is false.
    const_cast<RecordingContext*>(this)->ops.push_back(Record(Op::kExtent));
    const_cast<RecordingContext*>(this)->ops.back().text = text.utf8_string();
    if (!writeExtents) return;
    // For example, "Hello" has 5 characters, so it answers a width of 5 * 7 = 35, a height of 13,
    // a descent of 3 and a leading of 1 with the default settings.
    if (width) *width = charWidth * static_cast<double>(text.length());
    if (height) *height = lineHeight;
    if (descent) *descent = 3.0;
    if (externalLeading) *externalLeading = 1.0;
}

void RecordingContext::GetPartialTextExtents(const wxString& text, wxArrayDouble& widths) const {
    // The widths are cumulative: "abc" gives 7, 14 and 21.
    widths.clear();
    for (size_t i = 1; i <= text.length(); ++i) widths.push_back(charWidth * static_cast<double>(i));
}

void RecordingContext::DrawBitmap(const wxGraphicsBitmap&, wxDouble x, wxDouble y, wxDouble w, wxDouble h) {
    Op op = Record(Op::kBitmap);
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    ops.push_back(op);
}

void RecordingContext::DrawBitmap(const wxBitmap&, wxDouble x, wxDouble y, wxDouble w, wxDouble h) {
    // Only the placement is recorded; the image itself is not kept.
    DrawBitmap(wxGraphicsBitmap(), x, y, w, h);
}

void RecordingContext::DrawIcon(const wxIcon&, wxDouble x, wxDouble y, wxDouble w, wxDouble h) {
    DrawBitmap(wxGraphicsBitmap(), x, y, w, h);
}

void RecordingContext::DoDrawText(const wxString& str, wxDouble x, wxDouble y) {
    Op op = Record(Op::kText);
    // The text is stored as UTF-8, together with its position.
    op.text = str.utf8_string();
    op.x = x;
    op.y = y;
    ops.push_back(op);
}

}  // namespace drawtest
