/*
 * Maps the base's press and hover flags to one of four bitmap indexes, and turns completed clicks
 * and accelerator commands into a queued wxEVT_BUTTON.
 */
#include "widgets/bitmap_button.h"

namespace kelto {

wxIMPLEMENT_ABSTRACT_CLASS(BitmapButton, BitmapButtonBase);

BitmapButton::~BitmapButton() = default;

bool BitmapButton::HandleCommand(int code, wxWindowID) {
    if (code == kAcceleratorCommand && IsEnabled()) {
        Click();
        return true;
    }
    return false;
}

int BitmapButton::GetState() const {
    if (!IsThisEnabled()) return kDisabled;
    if (IsPressed()) return kPressed;
    if (IsHover()) return kHover;
    return kNormal;
}

void BitmapButton::Click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    // With no parent, the click is dropped without any event.
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
}

}  // namespace kelto
