#pragma once
// The pen, brush and font with which an annotation node, or a drawing context,
// draws.
//
// The members are the toolkit's own objects and may be used directly. The
// helpers below exist because the toolkit asserts when an invalid pen is asked
// for its width or colour, and because the two habits of the graphics backend
// that would lose drawing silently are settled here once for every user:
//  - a default style carries a valid font (the toolkit's normal GUI font), so a
//    text that never got a font of its own still measures and draws;
//  - an invalid brush, like a transparent one, means "no fill": drawing gives
//    the graphics context a transparent brush for it and hit tests ask
//    HasFill(), so what is hit is what is painted.

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/pen.h>

namespace annotation {

struct Style {
    wxPen pen;      // default: the toolkit's default pen, which is invalid (width reads as -1)
    wxBrush brush;  // default: the toolkit's default brush, which is invalid (no fill)
    wxFont font;    // default: the toolkit's normal GUI font

    Style();
    Style(const wxPen& pen, const wxBrush& brush, const wxFont& font);

    // The pen's width; -1 for an invalid pen (the toolkit's default pen).
    int GetPenWidth() const;
    // Sets the pen's width; an invalid pen first becomes a solid black pen.
    void SetPenWidth(int width);
    // The pen's colour; an invalid colour for an invalid pen.
    wxColour GetPenColour() const;
    // Sets the pen's colour; an invalid pen first becomes a solid pen of width 1.
    void SetPenColour(const wxColour& colour);
    // Sets the pen's toolkit style (wxPENSTYLE_SOLID, wxPENSTYLE_SHORT_DASH, ...);
    // an invalid pen first becomes a solid black pen of width 1.
    void SetPenStyle(int penStyle);

    // True when the pen strokes anything: valid, not transparent, and its colour
    // valid and not fully transparent.
    bool HasStroke() const;
    // True when the brush fills anything: valid, not transparent, and its colour
    // valid and not fully transparent. Drawing and hit tests both go by it.
    bool HasFill() const;
    // The brush to hand to a graphics context: the brush itself when it fills,
    // otherwise a transparent brush.
    wxBrush GetDrawingBrush() const;
    // The colour in which texts are drawn: the pen's colour when the pen and its
    // colour are valid, otherwise black.
    wxColour GetTextColour() const;

    // Equal pens, brushes and fonts as the toolkit compares them.
    bool operator==(const Style& other) const;
    bool operator!=(const Style& other) const { return !(*this == other); }

    // The font a default style carries: a fresh copy of the toolkit's normal GUI
    // font. Each call makes a font object of its own (no toolkit data shared
    // between threads). The first call should happen on the interface thread
    // (see PrepareDefaultFont); a first call on another thread falls back to a
    // valid font made from the toolkit's default font description.
    static wxFont MakeDefaultFont();
    // Reads the toolkit's normal GUI font once. Call it on the interface thread at
    // start-up, before any other thread makes nodes; later calls do nothing.
    static void PrepareDefaultFont();
};

}  // namespace annotation
