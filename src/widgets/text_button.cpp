/*
 * Mouse and key handlers update pressed_ and the cursor and call Refresh. Draw then repaints from
 * GetFillColour, which reads the enabled state, pressed_ and the pointer position on every call. A
 * release inside the button, an accelerator command, or a released space or Enter all go through
 * Click, which queues the event on the parent instead of sending it. Create must succeed before
 * the button is used. The margins and the best size come from the font and from SetMinSize.
 */
#include "widgets/text_button.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "widgets/pointer.h"

namespace kelto {

const TextButtonColours blueButtonColours = {wxColour(0, 120, 255), wxColour(0, 120, 255), wxColour(0, 85, 255),
                                             wxColour(151, 184, 233), wxColour(255, 255, 255)};
const TextButtonColours greyButtonColours = {wxColour(60, 59, 59), wxColour(60, 59, 59), wxColour(38, 38, 38),
                                             wxColour(155, 155, 155), wxColour(255, 255, 255)};

wxIMPLEMENT_DYNAMIC_CLASS(TextButton, wxControl);

wxBEGIN_EVENT_TABLE(TextButton, wxControl)
    EVT_PAINT(TextButton::OnPaint)
    EVT_LEFT_DOWN(TextButton::OnLeftDown)
    EVT_LEFT_UP(TextButton::OnLeftUp)
    EVT_ENTER_WINDOW(TextButton::OnEnter)
    EVT_LEAVE_WINDOW(TextButton::OnLeave)
    EVT_MOUSE_CAPTURE_LOST(TextButton::OnCaptureLost)
    EVT_KEY_DOWN(TextButton::OnKeyDown)
    EVT_KEY_UP(TextButton::OnKeyUp)
    EVT_SET_FOCUS(TextButton::OnFocus)
    EVT_KILL_FOCUS(TextButton::OnFocus)
wxEND_EVENT_TABLE()

namespace {
constexpr double kCornerRadius = 4.0;
const wxColour kBorderColour(175, 175, 175);

}  // namespace

TextButton::TextButton() : colours_(greyButtonColours) {}

TextButton::TextButton(wxWindow* parent, wxWindowID id, const wxString& label) : colours_(greyButtonColours) {
    // A constructor cannot answer: as with the toolkit's own windows, one that
    // could not be made is left uncreated.
    static_cast<void>(Create(parent, id, label));
}

// Gives back a capture taken in OnLeftDown if the button is destroyed between press and release.
TextButton::~TextButton() {
    if (HasCapture()) ReleaseMouse();
}

bool TextButton::Create(wxWindow* parent, wxWindowID id, const wxString& label) {
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                           wxDefaultValidator, "control")) {
        return false;
    }
    SetLabel(label);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    SetLayoutDirection(wxLayout_LeftToRight);
    // The dc is cleared in this colour behind the shape, so the corners outside the rounded shape
    // match the parent.
    SetBackgroundColour(parent->GetBackgroundColour());
    // Paint style leaves all erasing to OnPaint, as wxAutoBufferedPaintDC expects.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    marginX_ = GetCharWidth();
    marginY_ = marginX_ / 2;
    return true;
}

void TextButton::SetMinSize(const wxSize& size) { minSize_ = size; }

bool TextButton::Enable(bool enable) {
    const bool result = wxControl::Enable(enable);
    Refresh();
    return result;
}

// The label extent plus a margin on each side, raised per component to minSize_. A label of 60 by
// 15 with margins 8 and 4 gives 76 by 23; a minimum of (100, -1) makes it 100 by 23, since -1
// never raises a component.
wxSize TextButton::DoGetBestSize() const {
    wxCoord width = 0;
    wxCoord height = 0;
    GetTextExtent(GetLabel(), &width, &height);
    wxSize best(width + 2 * marginX_, height + 2 * marginY_);
    if (minSize_ != wxDefaultSize) best.IncTo(minSize_);
    return best;
}

bool TextButton::HandleCommand(int code, wxWindowID) {
    if (code == kAcceleratorCommand && IsEnabled()) {
        Click();
        return true;
    }
    return false;
}

// AddPendingEvent runs the parent's handler later from the event loop, after the current mouse or
// key handler has returned. Without a parent nothing is sent.
void TextButton::Click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    event.SetString(GetLabel());
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
}

wxColour TextButton::GetFillColour() const {
    // The first match wins: disabled, then pressed, then hover, then normal.
    if (!IsEnabled()) return colours_.disabled;
    if (pressed_) return colours_.pressed;
    if (IsMouseInWindow(this)) return colours_.hover;
    return colours_.normal;
}

void TextButton::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    const wxColour fill = GetFillColour();
    const wxPoint origin = GetClientAreaOrigin();
    const wxSize size = GetClientSize();
    std::unique_ptr<wxGraphicsContext> gc;
    // Only a memory or window DC gets the filled shape; any other DC gets only the label and
    // border.
    if (auto* memory = dynamic_cast<wxMemoryDC*>(&dc)) {
        gc.reset(wxGraphicsContext::Create(*memory));
    } else if (auto* window = dynamic_cast<wxWindowDC*>(&dc)) {
        gc.reset(wxGraphicsContext::Create(*window));
    }
    if (gc) {
        gc->SetPen(wxPen(fill, 1, wxPENSTYLE_SOLID));
        gc->SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        switch (style_) {
            case kRectangle:
                gc->DrawRectangle(origin.x, origin.y, size.x, size.y);
                break;
            case kEllipse:
                // One pixel less keeps the 1-pixel pen inside the button: an 80 by 24 button draws
                // a 79 by 23 outline.
                gc->DrawEllipse(origin.x, origin.y, size.x - 1, size.y - 1);
                break;
            default:
                gc->DrawRoundedRectangle(origin.x, origin.y, size.x - 1, size.y - 1, kCornerRadius);
                break;
        }
        // Destroying the context before the label is drawn on dc flushes the shape first, so the
        // text lies on top of it.
        gc.reset();
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(colours_.text);
    // Mnemonic markers are stripped, so "&OK" shows as "OK".
    dc.DrawLabel(wxStripMenuCodes(GetLabel(), wxStrip_Mnemonics), wxRect(origin, size),
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    if (drawBorder_) {
        dc.SetPen(wxPen(kBorderColour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The border starts at (0, 0), not at the client origin.
        dc.DrawRectangle(wxRect(size));
    }
}

void TextButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void TextButton::OnLeftDown(wxMouseEvent& event) {
    pressed_ = true;
    // Capture keeps the release coming here even after the pointer leaves the button.
    if (!HasCapture()) CaptureMouse();
    Refresh();
    event.Skip();
}

void TextButton::OnLeftUp(wxMouseEvent& event) {
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    // A release outside the client rectangle only ends the press, without a click.
    if (client.Contains(event.GetPosition())) Click();
    if (HasCapture()) ReleaseMouse();
    pressed_ = false;
    Refresh();
    event.Skip();
}

void TextButton::OnEnter(wxMouseEvent& event) {
    if (IsEnabled()) SetCursor(wxCursor(wxCURSOR_HAND));
    Refresh();
    event.Skip();
}

void TextButton::OnLeave(wxMouseEvent& event) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
    Refresh();
    event.Skip();
}

void TextButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Capture went elsewhere, so the press ends without a click and without ReleaseMouse.
    pressed_ = false;
    Refresh();
}

void TextButton::OnKeyDown(wxKeyEvent& event) {
    // Skipped first so other handlers still see every key; only Tab is turned into a navigation
    // event for the parent.
    event.Skip();
    if (event.GetKeyCode() != WXK_TAB) return;
    wxNavigationKeyEvent navigation;
    navigation.SetFromTab(true);
    // true is forward, so Shift+Tab moves the focus backward.
    navigation.SetDirection(!event.ShiftDown());
    navigation.SetCurrentFocus(nullptr);
    navigation.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(navigation);
}

void TextButton::OnKeyUp(wxKeyEvent& event) {
    // Clicking on release rather than press means a held, auto-repeating key clicks once.
    if (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_RETURN) Click();
    event.Skip();
}

void TextButton::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

TextButton* CreateBlueTextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size) {
    auto* button = new TextButton(parent, id, label);
    button->SetColours(blueButtonColours);
    // This sets only the best-size minimum; the new window belongs to the parent.
    button->SetMinSize(size);
    return button;
}

TextButton* CreateGreyTextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size) {
    auto* button = new TextButton(parent, id, label);
    button->SetColours(greyButtonColours);
    button->SetMinSize(size);
    return button;
}

}  // namespace kelto
