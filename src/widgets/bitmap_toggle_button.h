#pragma once
// A bitmap toggle button: each click flips the toggled state and queues
// wxEVT_TOGGLEBUTTON to the parent, its int 1 when toggled and 0 when not.
// While toggled the button shows its pressed bitmap.

#include "widgets/bitmap_button_base.h"

namespace kelto {

class BitmapToggleButton : public BitmapButtonBase {
public:
    BitmapToggleButton() = default;
    BitmapToggleButton(wxWindow* parent, wxWindowID id) : BitmapButtonBase(parent, id) {}
    ~BitmapToggleButton() override;

    // Sets the toggled state and repaints; sends no event.
    void SetValue(bool toggled);
    bool GetValue() const { return toggled_; }
    // The check state as the system's button queries answer it: 1 toggled, 0 not.
    int GetCheck() const { return toggled_ ? 1 : 0; }

    // Disabled (own flag only), else pressed when toggled or pressed, else
    // hover, else normal.
    int GetState() const override;
    void Click() override;

private:
    bool toggled_ = false;
    bool toggleEnabled_ = true;

    wxDECLARE_ABSTRACT_CLASS(BitmapToggleButton);
};

}  // namespace kelto
