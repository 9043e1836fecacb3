/*
 * Keeps the GUI font as text read once under a mutex, and builds every default style's font from
 * it. Pen setters turn an invalid pen into a valid one before changing it. HasStroke and HasFill
 * decide what counts as painted.
 */
#include "annotation/style.h"

#include <mutex>
#include <string>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/thread.h>

namespace annotation {

namespace {

// The normal GUI font as its native description text. Kept as text, not as a
// toolkit font, so that every default style builds a font of its own: toolkit
// objects count their references without atomics and must not be shared by the
// loader thread and the interface thread.
std::mutex g_fontMutex;
std::string g_fontDescription;
bool g_fontRead = false;

// The caller must hold g_fontMutex. With no application object or off the main thread it returns
// false and caches nothing, so a later call on the main thread still reads the font; an invalid
// GUI font is replaced by a 10-point swiss font before it is stored.
bool ReadGuiFontLocked() {
    if (g_fontRead) return true;
    if (!wxTheApp || !wxIsMainThread()) return false;
    wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!gui.IsOk()) gui = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    g_fontDescription = gui.GetNativeFontInfoDesc().utf8_string();
    g_fontRead = true;
    return true;
}

bool IsVisibleColour(const wxColour& colour) { return colour.IsOk() && colour.Alpha() != wxALPHA_TRANSPARENT; }

}  // namespace

void Style::PrepareDefaultFont() {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    ReadGuiFontLocked();
}

wxFont Style::MakeDefaultFont() {
    std::string description;
    {
        // The lock covers only copying the string, so the font object is built outside the mutex.
        std::lock_guard<std::mutex> lock(g_fontMutex);
        if (ReadGuiFontLocked()) description = g_fontDescription;
    }
    wxFont font;
    // An empty description (font not read yet) or one the toolkit cannot parse both end in the
    // 10-point swiss font below, so a text still gets a font before start-up has read the GUI
    // font.
    if (!description.empty()) font.SetNativeFontInfo(wxString::FromUTF8(description));
    if (!font.IsOk()) font = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    return font;
}

Style::Style() : font(MakeDefaultFont()) {}

Style::Style(const wxPen& p, const wxBrush& b, const wxFont& f) : pen(p), brush(b), font(f) {}

int Style::GetPenWidth() const { return pen.IsOk() ? pen.GetWidth() : -1; }

// An invalid pen becomes black at the given width; a valid pen keeps its colour and style and
// changes only its width.
void Style::SetPenWidth(int width) {
    if (!pen.IsOk())
        pen = wxPen(wxColour(0, 0, 0), width);
    else
        pen.SetWidth(width);
}

wxColour Style::GetPenColour() const { return pen.IsOk() ? pen.GetColour() : wxColour(); }

void Style::SetPenColour(const wxColour& colour) {
    if (!pen.IsOk())
        pen = wxPen(colour, 1);
    else
        pen.SetColour(colour);
}

// The int is cast straight to wxPenStyle, so callers pass the toolkit's pen style values.
void Style::SetPenStyle(int penStyle) {
    if (!pen.IsOk()) pen = wxPen(wxColour(0, 0, 0), 1);
    pen.SetStyle(static_cast<wxPenStyle>(penStyle));
}

bool Style::HasStroke() const {
    // A valid solid pen whose colour has alpha 0 still strokes nothing here.
    return pen.IsOk() && pen.GetStyle() != wxPENSTYLE_TRANSPARENT && IsVisibleColour(pen.GetColour());
}

bool Style::HasFill() const {
    return brush.IsOk() && brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT && IsVisibleColour(brush.GetColour());
}

wxBrush Style::GetDrawingBrush() const {
    // A transparent brush is handed out instead of the stored one, so a graphics context is never
    // given an invalid brush.
    return HasFill() ? brush : wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_TRANSPARENT);
}

wxColour Style::GetTextColour() const {
    // Either an invalid pen or a pen with an invalid colour gives black.
    if (pen.IsOk() && pen.GetColour().IsOk()) return pen.GetColour();
    return wxColour(0, 0, 0);
}

bool Style::operator==(const Style& other) const {
    return pen == other.pen && brush == other.brush && font == other.font;
}

}  // namespace annotation
