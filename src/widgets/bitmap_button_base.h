#pragma once
// Owner-drawn, borderless buttons that show one of four bitmaps by state and
// report a completed click to their parent through its queue of pending
// events, never synchronously. The base draws and tracks the mouse; the
// concrete kinds decide which bitmap to show and what a click does.

#include <wx/bitmap.h>
#include <wx/control.h>

namespace kelto {

class BitmapButtonBase : public wxControl {
public:
    // Indexes of the four bitmaps, and the states GetState answers.
    enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kStateCount = 4 };

    BitmapButtonBase();
    BitmapButtonBase(wxWindow* parent, wxWindowID id);
    ~BitmapButtonBase() override;

    // Creates the borderless control, lets the update-UI pass reach it, paints
    // its own background in the parent's colour and shows the hand cursor.
    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);

    // Bitmap setters; none repaints.
    void SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed, const wxBitmap& disabled);
    // The hover bitmap also serves as the pressed one.
    void SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& disabled);
    // One bitmap for every state.
    void SetBitmap(const wxBitmap& bitmap);
    // The normal bitmap also for hover and pressed.
    void SetBitmapWithDisabled(const wxBitmap& normal, const wxBitmap& disabled);
    // The hover bitmap also for pressed, the normal one also for disabled.
    void SetBitmapWithHover(const wxBitmap& normal, const wxBitmap& hover);
    const wxBitmap& GetBitmap(State state) const { return bitmaps_[state]; }

    // The toolkit's enable; repaints and answers true when the state changed.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return acceptsFocus_; }
    bool AcceptsFocusFromKeyboard() const override { return acceptsFocus_; }

    // The bitmap to draw now.
    virtual int GetState() const = 0;
    // The button's action.
    virtual void Click() = 0;

    // Draws the button as painting does: the background, the bitmap of the
    // state vertically centred at the left edge, and the focus rectangle when
    // that is switched on and the button has the focus.
    void Draw(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override;

    bool IsPressed() const { return pressed_; }
    bool IsHover() const { return hover_; }

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxBitmap bitmaps_[kStateCount];
    bool pressed_ = false;
    bool hover_ = false;
    bool acceptsFocus_ = true;
    bool drawFocusRect_ = false;

    wxDECLARE_ABSTRACT_CLASS(BitmapButtonBase);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace kelto
