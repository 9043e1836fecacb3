/*
 * Holds the four state bitmaps and the mouse bookkeeping that the concrete buttons share. Mouse
 * handlers set pressed_ and hover_ and then call Refresh. Painting asks the subclass's GetState
 * which bitmap to draw. A click counts only when the left button goes up inside the client area
 * after a press on the button, and then the subclass's Click runs. The mouse is captured on press
 * and released on release or destruction; a lost capture clears the flags.
 */
#include "widgets/bitmap_button_base.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace kelto {

wxIMPLEMENT_ABSTRACT_CLASS(BitmapButtonBase, wxControl);

wxBEGIN_EVENT_TABLE(BitmapButtonBase, wxControl)
    EVT_PAINT(BitmapButtonBase::OnPaint)
    EVT_LEFT_DOWN(BitmapButtonBase::OnLeftDown)
    EVT_LEFT_UP(BitmapButtonBase::OnLeftUp)
    EVT_LEFT_DCLICK(BitmapButtonBase::OnLeftDoubleClick)
    EVT_ENTER_WINDOW(BitmapButtonBase::OnEnter)
    EVT_LEAVE_WINDOW(BitmapButtonBase::OnLeave)
    EVT_MOUSE_CAPTURE_LOST(BitmapButtonBase::OnCaptureLost)
    EVT_SET_FOCUS(BitmapButtonBase::OnFocus)
    EVT_KILL_FOCUS(BitmapButtonBase::OnFocus)
wxEND_EVENT_TABLE()

BitmapButtonBase::BitmapButtonBase() { Init(); }

BitmapButtonBase::BitmapButtonBase(wxWindow* parent, wxWindowID id) {
    Init();
    // A constructor cannot answer: as with the toolkit's own windows, one that
    // could not be made is left uncreated.
    static_cast<void>(Create(parent, id));
}

BitmapButtonBase::~BitmapButtonBase() {
    // A button destroyed during a press would otherwise leave the mouse captured by a window that
    // no longer exists.
    if (HasCapture()) ReleaseMouse();
}

void BitmapButtonBase::Init() {
    pressed_ = false;
    hover_ = false;
    acceptsFocus_ = true;
    drawFocusRect_ = false;
}

bool BitmapButtonBase::Create(wxWindow* parent, wxWindowID id) {
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator,
                           "control")) {
        return false;
    }
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(parent->GetBackgroundColour());
    SetCursor(wxCursor(wxCURSOR_HAND));
    return true;
}

void BitmapButtonBase::SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed,
                                  const wxBitmap& disabled) {
    bitmaps_[kNormal] = normal;
    bitmaps_[kHover] = hover;
    bitmaps_[kPressed] = pressed;
    bitmaps_[kDisabled] = disabled;
}

void BitmapButtonBase::SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& disabled) {
    SetBitmaps(normal, hover, hover, disabled);
}

void BitmapButtonBase::SetBitmap(const wxBitmap& bitmap) { SetBitmaps(bitmap, bitmap, bitmap, bitmap); }

void BitmapButtonBase::SetBitmapWithDisabled(const wxBitmap& normal, const wxBitmap& disabled) {
    SetBitmaps(normal, normal, normal, disabled);
}

void BitmapButtonBase::SetBitmapWithHover(const wxBitmap& normal, const wxBitmap& hover) {
    SetBitmaps(normal, hover, hover, normal);
}

bool BitmapButtonBase::Enable(bool enable) {
    // wxControl::Enable answers false when the state already matches, so no repaint is needed
    // then.
    const bool changed = wxControl::Enable(enable);
    if (changed) Refresh();
    return changed;
}

wxSize BitmapButtonBase::DoGetBestSize() const {
    const wxBitmap& normal = bitmaps_[kNormal];
    // Only the normal bitmap sets the best size; wxDefaultSize leaves the size to the sizer or
    // caller.
    return normal.IsOk() ? normal.GetSize() : wxDefaultSize;
}

void BitmapButtonBase::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    const wxBitmap& bitmap = bitmaps_[GetState()];
    if (bitmap.IsOk()) {
        // For example, client height 24 and bitmap height 16 give y = 12 - 8 = 4. A bitmap taller
        // than the client gets a negative y and is cut at top and bottom.
        const int y = GetClientSize().y / 2 - bitmap.GetHeight() / 2;
        dc.DrawBitmap(bitmap, 0, y, true);
    }
    if (drawFocusRect_ && HasFocus()) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(GetClientSize()));
    }
}

void BitmapButtonBase::OnPaint(wxPaintEvent&) {
    // The buffered DC depends on the paint-only background style set in Create, because Draw
    // clears the whole surface itself.
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void BitmapButtonBase::OnLeftDown(wxMouseEvent& event) {
    pressed_ = true;
    // Capture keeps the button-up coming here even when the pointer is released outside, so
    // OnLeftUp always clears pressed_.
    if (!HasCapture()) CaptureMouse();
    Refresh();
    event.Skip();
}

void BitmapButtonBase::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    // The event position is in client coordinates, so a release dragged off the button fails
    // Contains and cancels the click.
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    if (pressed_ && client.Contains(event.GetPosition())) Click();
    pressed_ = false;
    Refresh();
    event.Skip();
}

void BitmapButtonBase::OnLeftDoubleClick(wxMouseEvent& event) {
    // No capture here: the button-up that follows completes a second click.
    pressed_ = true;
    Refresh();
    event.Skip();
}

void BitmapButtonBase::OnEnter(wxMouseEvent& event) {
    hover_ = true;
    Refresh();
    event.Skip();
}

void BitmapButtonBase::OnLeave(wxMouseEvent& event) {
    hover_ = false;
    Refresh();
    event.Skip();
}

// Losing the capture, for example to a dialog, ends the press without a click; hover is cleared
// too, since no leave event may follow.
void BitmapButtonBase::OnCaptureLost(wxMouseCaptureLostEvent&) {
    pressed_ = false;
    hover_ = false;
    Refresh();
}

void BitmapButtonBase::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

}  // namespace kelto
