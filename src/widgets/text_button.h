#pragma once
// An owner-drawn push button that shows its label on a filled, anti-aliased
// shape whose colour follows the button's state (disabled, pressed, hover,
// normal), worked with the mouse and the keyboard: Tab moves the focus on,
// releasing space or Enter clicks. A click queues wxEVT_BUTTON, carrying the
// label as its string, to the parent.

#include <wx/colour.h>
#include <wx/control.h>

namespace kelto {

struct TextButtonColours {
    wxColour normal;
    wxColour pressed;
    wxColour hover;
    wxColour disabled;
    wxColour text;
};

// The two ready sets; grey is a new button's default.
extern const TextButtonColours blueButtonColours;
extern const TextButtonColours greyButtonColours;

class TextButton : public wxControl {
public:
    // The shapes the button can be drawn as.
    enum Shape { kRoundedRectangle = 0, kRectangle = 1, kEllipse = 2 };
    // The notification code of a command that comes from an accelerator.
    static constexpr int kAcceleratorCommand = 1;

    TextButton();
    TextButton(wxWindow* parent, wxWindowID id, const wxString& label);
    ~TextButton() override;

    // Creates the borderless control with the label; the margins are the
    // font's average character width across and half of it down.
    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id, const wxString& label);

    // Copies the set without repainting.
    void SetColours(const TextButtonColours& colours) { colours_ = colours; }
    const TextButtonColours& GetColours() const { return colours_; }

    // Keeps the size as the smallest best size; the toolkit's own minimum size
    // is not touched.
    void SetMinSize(const wxSize& size) override;
    // The toolkit's enable, then a repaint in every case.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return acceptsFocus_; }
    bool AcceptsFocusFromKeyboard() const override { return acceptsFocus_; }

    // An accelerator's command on an enabled button clicks it and answers true.
    bool HandleCommand(int code, wxWindowID id);
    // The button state as the system's button queries answer it: 1 enabled, 0 not.
    int GetButtonState() const { return IsEnabled() ? 1 : 0; }

    // Queues wxEVT_BUTTON with the id, the button as object and the label.
    void Click();

    // The colour the shape is filled with now.
    wxColour GetFillColour() const;
    // Draws the button as painting does.
    void Draw(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxSize minSize_ = wxDefaultSize;
    int marginX_ = 0;
    int marginY_ = 0;
    bool pressed_ = false;
    bool acceptsFocus_ = true;
    bool drawBorder_ = false;
    TextButtonColours colours_;
    int style_ = kRoundedRectangle;

    wxDECLARE_DYNAMIC_CLASS(TextButton);
    wxDECLARE_EVENT_TABLE();
};

// A button with the blue or grey colours and the size as its minimum.
TextButton* CreateBlueTextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size);
TextButton* CreateGreyTextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size);

}  // namespace kelto
