#pragma once
// The drawing context through which every annotation draws: a toolkit graphics
// context with a base transform (the device mapping found at construction), a
// current transform (the annotation transforms accumulated by the drawing walk)
// with a stack of saved transforms, and the current pen, brush and font.
//
// Geometry (lines, rectangles, ellipses, paths) is mapped point by point by the
// current transform and then drawn under the graphics context's own transform,
// so pen widths stay in device pixels at every zoom. Texts, bitmaps and text
// measuring run under the combined matrix (base, then current) instead, so they
// scale and turn with the annotation; direct texts are drawn and measured under
// the graphics context's own matrix alone, at the same size at every zoom.
//
// Two guards keep the graphics backend (Cairo) from losing drawing:
//  - A singular or non-finite matrix puts a Cairo context into an error state in
//    which everything drawn afterwards in that rendering is lost. Every matrix is
//    checked before it is handed to the toolkit (IsUsableTransform) and only the
//    primitive that needs it is skipped; primitives with non-finite coordinates
//    are skipped too.
//  - A text without a valid font draws nothing and leaves the measured extents
//    unwritten: the outputs of GetTextExtent are zeroed first, and texts are
//    skipped when the context's font is not valid.
//
// The shared measuring context (GetMeasuringContext) is made on the interface
// thread (CreateMeasuringContext at start-up) and may then be used from the
// loader thread: every use of it, through a DrawingContext or directly under
// LockMeasuringContext, is serialised by one process-wide mutex.

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include <wx/bitmap.h>
#include <wx/graphics.h>
#include <wx/string.h>

#include "annotation/geometry.h"
#include "annotation/style.h"

namespace annotation {

class DrawingContext {
public:
    // Fill rule values of FillPath and DrawPath: 1 is odd-even, any other value
    // the winding rule.
    static constexpr int kOddEvenRule = 1;
    static constexpr int kWindingRule = 0;

    // The base transform is read from the graphics context. The graphics context
    // is not owned and must outlive this object; a null one makes every drawing
    // operation do nothing and every measurement answer zeros.
    explicit DrawingContext(wxGraphicsContext* graphicsContext);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    wxGraphicsContext* GetGraphicsContext() const { return gc_; }
    const AffineTransform& GetBaseTransform() const { return base_; }

    // ---- transform
    const AffineTransform& GetTransform() const { return current_; }
    void SetTransform(const AffineTransform& transform) { current_ = transform; }
    // current = Multiply(transform, current): the given transform acts first.
    void Concat(const AffineTransform& transform);
    void Translate(double x, double y);
    void Scale(double sx, double sy);
    void Rotate(double radians);
    // The graphics context pushes its state; the current transform is pushed.
    void Save();
    // The graphics context pops its state; with a saved transform, that becomes
    // the current one and the graphics context goes back to the base transform.
    // Only states that Save pushed are popped: Cairo would end all drawing on a
    // restore without a save.
    void Restore();
    // Hands the current transform to the graphics context (concatenated to its
    // own) and makes the current transform the identity. When that transform is
    // not usable, geometry and direct texts are skipped until the next Restore.
    void ApplyTransform();
    // Length of (1, 0), and of (0, 1), mapped by the current transform's linear
    // part; the base transform does not count.
    double GetScaleX() const;
    double GetScaleY() const;
    // A toolkit matrix made by the graphics context from the six numbers in order
    // (an identity matrix without graphics context).
    wxGraphicsMatrix ToGraphicsMatrix(const AffineTransform& transform) const;

    // True when the backend accepts the transform: all six numbers finite and a
    // finite determinant other than zero.
    static bool IsUsableTransform(const AffineTransform& transform);

    // ---- style
    const Style& GetStyle() const { return style_; }
    // Copies pen, brush and font (nothing to copy when given the context's own
    // style) and gives them to the graphics context: the pen, the brush (a
    // transparent one when the style has no fill), and the font in the pen's
    // colour (black when the pen has none). An invalid font is not handed over;
    // texts are then skipped.
    void SetStyle(const Style& style);
    // Sets the toolkit pen style (wxPENSTYLE_SOLID 100, wxPENSTYLE_SHORT_DASH 103,
    // ...) of the context's pen and gives the graphics context the pen again.
    void SetPenStyle(int penStyle);

    // ---- paths and figures
    wxGraphicsPath CreatePath() const;
    // A new path holding the given one mapped by the current transform; an empty
    // path when the current transform is not usable.
    wxGraphicsPath TransformPath(const wxGraphicsPath& path) const;
    void StrokePath(const wxGraphicsPath& path);
    void FillPath(const wxGraphicsPath& path, int rule);
    void DrawPath(const wxGraphicsPath& path, int rule);
    // Strokes the open polyline through the points (none without two of
    // them), as StrokePath would stroke one path of them. A polyline of more
    // than kStrokeRun segments goes to the graphics context in runs of
    // kStrokeRun segments, each beginning where the last ended: the backend's
    // time for one path grows with the square of its segments where they
    // cross (a 10,000-point zig-zag takes seconds as one path, a few hundred
    // milliseconds in runs). With the round caps and joins of the toolkit's
    // pens the runs cover what the one path covers; a dash pattern starts
    // again with each run.
    void StrokePolyline(const std::vector<Point>& points);
    // Draws the chain of cubic curves given as a start point and a triple
    // (two control points, end point) per curve (an incomplete last triple is
    // left out; nothing without a whole curve), closed back to the start
    // when `closed`, as DrawPath would draw one path of them with the fill
    // rule. Past kStrokeRun curves, the path is filled as a whole with the
    // brush and then stroked in runs of kStrokeRun curves (and the closing
    // line), as StrokePolyline does.
    void DrawCurves(const std::vector<Point>& points, bool closed, int rule);
    // The segments or curves of one stroke of a long polyline or curve chain.
    static constexpr std::size_t kStrokeRun = 16;
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawLine(const Point& from, const Point& to) { DrawLine(from.x, from.y, to.x, to.y); }
    void DrawRectangle(double x, double y, double width, double height);
    void DrawRectangle(const Rect& rect) { DrawRectangle(rect.x, rect.y, rect.width, rect.height); }
    void DrawEllipse(double x, double y, double width, double height);
    void DrawEllipse(const Rect& rect) { DrawEllipse(rect.x, rect.y, rect.width, rect.height); }
    void DrawRoundedRectangle(double x, double y, double width, double height, double radius);
    // A cross of half sizes given in device pixels: hx = halfWidth / GetScaleX and
    // hy = halfHeight / GetScaleY, each truncated towards zero, computed in
    // doubles. Nothing is drawn when either scale is not finite or not above 0.
    void DrawCross(const Point& centre, int halfWidth, int halfHeight);

    // ---- texts and bitmaps (under the combined transform)
    // direct: drawn at (x, y) under whatever transform the graphics context has,
    // without the current transform.
    void DrawText(const wxString& text, double x, double y, bool direct = false);
    void DrawBitmap(const wxBitmap& bitmap, double x, double y, double width, double height);
    // The extent of the text in the graphics context's current font, measured
    // under the combined transform. Every given output is zeroed first and
    // keeps 0 when nothing can be measured (an unusable combined transform is
    // not handed over: the text is then measured under the graphics context's
    // own matrix).
    void GetTextExtent(const wxString& text, double* width, double* height, double* descent = nullptr,
                       double* externalLeading = nullptr);
    // The extent of the text as DrawText(direct) draws it: under the graphics
    // context's own matrix, without the current transform. The backend fits
    // the glyphs to the device pixels they cover, so the same text measured
    // under another scale or turn (GetTextExtent at a zoom) can come out a few
    // pixels wider or narrower than it is drawn. Outputs as GetTextExtent.
    void GetDirectTextExtent(const wxString& text, double* width, double* height);
    // The graphics context's own matrix, the one direct texts are drawn and
    // measured under; the identity without graphics context.
    AffineTransform GetGraphicsTransform() const;

    // ---- flags
    // When true, drawables do not draw their handles. False for a new context.
    bool GetHideHandles() const { return hideHandles_; }
    void SetHideHandles(bool hide) { hideHandles_ = hide; }
    // When true, a text marked as flipped draws itself mirrored. True for a new
    // context.
    bool GetFlipMarkedTexts() const { return flipMarkedTexts_; }
    void SetFlipMarkedTexts(bool flip) { flipMarkedTexts_ = flip; }
    // When true, what is drawn is mirrored on its way to the picture (a
    // mirroring canvas): every text draws itself mirrored about its own box,
    // so that its glyphs read the right way round (a text marked as flipped
    // then draws unmirrored). The texts themselves are not changed. False for
    // a new context.
    bool GetMirrorTexts() const { return mirrorTexts_; }
    void SetMirrorTexts(bool mirror) { mirrorTexts_ = mirror; }

    // ---- the shared measuring context
    // Makes the shared measuring context (a 1 by 1 bitmap of the screen's depth, a
    // memory device context selecting it and a wxGCDC over that, kept until the
    // process ends) and readies the default font. Call it on the interface thread
    // at start-up. Answers whether the context exists; false when called first on
    // another thread or before the toolkit runs.
    [[nodiscard]] static bool CreateMeasuringContext();
    // The shared measuring graphics context: made on first use when that use is on
    // the interface thread; null when it was never made and this is another
    // thread. Hold LockMeasuringContext while using the result directly.
    static wxGraphicsContext* GetMeasuringContext();
    // The lock that serialises every use of the measuring context. Recursive, so
    // a holder may go on to use a DrawingContext over the measuring context.
    static std::unique_lock<std::recursive_mutex> LockMeasuringContext();

private:
    std::unique_lock<std::recursive_mutex> GuardShared() const;
    void HandPen();
    void HandFont();
    // Makes sure the graphics context holds the font a text op must use; false
    // when no valid font is there.
    [[nodiscard]] bool ReadyFont();
    bool GeometryAllowed() const;
    // Whether the graphics context may fill with what it was given: by the
    // style once one was set, otherwise with whatever brush it holds.
    bool MayFill() const { return !styleSelected_ || style_.HasFill(); }
    bool CombinedUsable() const;
    // GetTextExtent and GetDirectTextExtent.
    void MeasureText(const wxString& text, bool direct, double* width, double* height, double* descent,
                     double* externalLeading);
    // Runs a path operation on the transformed path when drawing is possible.
    template <class Op>
    void WithTransformedPath(const wxGraphicsPath& path, Op op);

    AffineTransform base_;
    AffineTransform current_;
    std::deque<AffineTransform> saved_;
    wxGraphicsContext* gc_;
    Style style_;
    bool hideHandles_ = false;
    bool flipMarkedTexts_ = true;
    bool mirrorTexts_ = false;

    bool shared_ = false;           // gc_ is the shared measuring context
    bool styleSelected_ = false;    // SetStyle ran at least once
    bool fontHanded_ = false;       // the graphics context holds style_.font
    bool appliedUnusable_ = false;  // ApplyTransform met an unusable transform
    int gcPushes_ = 0;              // graphics context states pushed by Save and not yet popped
};

}  // namespace annotation
