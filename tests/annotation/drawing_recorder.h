#pragma once
// A toolkit graphics context that records what is drawn on it, for tests that
// need exact geometry: which primitive, under which transform, with which pen,
// brush and font. Paths, matrices and pens are made by the platform's own
// renderer, so what the recorder sees is what the viewer would hand over; the
// recorder reads each path back point by point when it is stroked or filled.

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/graphics.h>

#include "annotation/geometry.h"

namespace drawtest {

struct PenRecord {
    bool set = false;  // false: no pen (null or transparent)
    wxColour colour;
    double width = 0.0;
    int style = 0;
};

struct BrushRecord {
    bool set = false;  // false: no brush (null or transparent)
    wxColour colour;
    int style = 0;
};

struct FontRecord {
    bool set = false;
    wxColour colour;
    int pointSize = 0;
};

struct Segment {
    enum Kind { kMove, kLine, kCurve, kClose };
    Kind kind = kMove;
    std::vector<annotation::Point> points;  // end point last (curves: two control points first)
};

struct Op {
    enum Kind { kStroke, kFill, kDraw, kText, kBitmap, kExtent, kPush, kPop, kSetTransform, kConcatTransform };
    Kind kind = kStroke;
    std::vector<Segment> path;              // path ops: the path as handed over
    annotation::AffineTransform transform;  // the context's transform when the op ran (after it, for transform ops)
    annotation::AffineTransform matrix;     // transform ops: the matrix handed over
    PenRecord pen;
    BrushRecord brush;
    FontRecord font;
    int fillRule = 0;  // wxODDEVEN_RULE or wxWINDING_RULE
    std::string text;
    double x = 0, y = 0, w = 0, h = 0;  // texts, bitmaps

    // Every point of the path, in order (close segments add none).
    std::vector<annotation::Point> Points() const;
};

class RecordingContext : public wxGraphicsContext {
public:
    // base: the context's transform at the start (the "device mapping").
    explicit RecordingContext(const annotation::AffineTransform& base = annotation::AffineTransform());

    std::vector<Op> ops;
    // When false, GetTextExtent leaves its outputs unwritten, as the backend does
    // for a text without a valid font.
    bool writeExtents = true;
    // Extent answered per character and per line.
    double charWidth = 7.0;
    double lineHeight = 13.0;

    // The ops of one kind, in order.
    std::vector<Op> OfKind(Op::Kind kind) const;
    // Path ops (stroke, fill, draw).
    std::vector<Op> Figures() const;
    int Count(Op::Kind kind) const { return static_cast<int>(OfKind(kind).size()); }
    // True when some matrix handed to the context was singular or not finite.
    bool sawUnusableMatrix = false;
    const annotation::AffineTransform& Current() const { return current_; }
    int Depth() const { return static_cast<int>(stack_.size()); }

    // wxGraphicsContext
    wxGraphicsBrush CreateBrush(const wxBrush& brush) const override;
    wxGraphicsFont CreateFont(const wxFont& font, const wxColour& col = *wxBLACK) const override;
    wxGraphicsFont CreateFont(double sizeInPixels, const wxString& facename, int flags = wxFONTFLAG_DEFAULT,
                              const wxColour& col = *wxBLACK) const override;
    void PushState() override;
    void PopState() override;
    void Clip(const wxRegion&) override {}
    void Clip(wxDouble, wxDouble, wxDouble, wxDouble) override {}
    void ResetClip() override {}
    void GetClipBox(wxDouble* x, wxDouble* y, wxDouble* w, wxDouble* h) override;
    void* GetNativeContext() override { return nullptr; }
    bool SetAntialiasMode(wxAntialiasMode) override { return true; }
    bool SetInterpolationQuality(wxInterpolationQuality) override { return true; }
    bool SetCompositionMode(wxCompositionMode) override { return true; }
    void BeginLayer(wxDouble) override {}
    void EndLayer() override {}
    void Translate(wxDouble dx, wxDouble dy) override;
    void Scale(wxDouble xScale, wxDouble yScale) override;
    void Rotate(wxDouble angle) override;
    void ConcatTransform(const wxGraphicsMatrix& matrix) override;
    void SetTransform(const wxGraphicsMatrix& matrix) override;
    wxGraphicsMatrix GetTransform() const override;
    void SetPen(const wxGraphicsPen& pen) override;
    void SetBrush(const wxGraphicsBrush& brush) override;
    void SetFont(const wxGraphicsFont& font) override;
    void StrokePath(const wxGraphicsPath& path) override;
    void FillPath(const wxGraphicsPath& path, wxPolygonFillMode fillStyle = wxODDEVEN_RULE) override;
    void DrawPath(const wxGraphicsPath& path, wxPolygonFillMode fillStyle = wxODDEVEN_RULE) override;
    void GetTextExtent(const wxString& text, wxDouble* width, wxDouble* height, wxDouble* descent = nullptr,
                       wxDouble* externalLeading = nullptr) const override;
    void GetPartialTextExtents(const wxString& text, wxArrayDouble& widths) const override;
    void DrawBitmap(const wxGraphicsBitmap& bmp, wxDouble x, wxDouble y, wxDouble w, wxDouble h) override;
    void DrawBitmap(const wxBitmap& bmp, wxDouble x, wxDouble y, wxDouble w, wxDouble h) override;
    void DrawIcon(const wxIcon& icon, wxDouble x, wxDouble y, wxDouble w, wxDouble h) override;
    // Make the text overloads of the base visible next to DoDrawText.
    using wxGraphicsContext::DrawText;

protected:
    wxGraphicsPen DoCreatePen(const wxGraphicsPenInfo& info) const override;
    void DoDrawText(const wxString& str, wxDouble x, wxDouble y) override;

private:
    Op Record(Op::Kind kind) const;
    void Figure(Op::Kind kind, const wxGraphicsPath& path, int rule);
    void Handed(Op::Kind kind, const annotation::AffineTransform& matrix);

    annotation::AffineTransform current_;
    std::vector<annotation::AffineTransform> stack_;
    PenRecord pen_;
    BrushRecord brush_;
    FontRecord font_;
    // The records of the toolkit objects this context made, by their data.
    mutable std::vector<std::pair<const void*, PenRecord>> pens_;
    mutable std::vector<std::pair<const void*, BrushRecord>> brushes_;
    mutable std::vector<std::pair<const void*, FontRecord>> fonts_;
};

// The six numbers of a toolkit matrix.
annotation::AffineTransform FromMatrix(const wxGraphicsMatrix& matrix);

}  // namespace drawtest
