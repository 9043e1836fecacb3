#pragma once
// A bitmap push button: a completed click queues wxEVT_BUTTON to the parent.

#include "widgets/bitmap_button_base.h"

namespace kelto {

class BitmapButton : public BitmapButtonBase {
public:
    // The notification code of a command that comes from an accelerator.
    static constexpr int kAcceleratorCommand = 1;

    BitmapButton() = default;
    BitmapButton(wxWindow* parent, wxWindowID id) : BitmapButtonBase(parent, id) {}
    ~BitmapButton() override;

    // An accelerator's command on an enabled button (parents included) clicks
    // it and answers true; anything else answers false.
    bool HandleCommand(int code, wxWindowID id);

    // Disabled (own flag only), else pressed, else hover, else normal.
    int GetState() const override;
    // Queues a wxEVT_BUTTON with this button's id and the button as its object
    // on the parent's handler.
    void Click() override;

private:
    wxDECLARE_ABSTRACT_CLASS(BitmapButton);
};

}  // namespace kelto
