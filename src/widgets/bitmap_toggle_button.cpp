/*
 * Makes the base button latch. A completed click flips toggled_, GetState treats that like a held
 * press, and the new state is queued to the parent.
 */
#include "widgets/bitmap_toggle_button.h"

#include <wx/tglbtn.h>

namespace kelto {

wxIMPLEMENT_ABSTRACT_CLASS(BitmapToggleButton, BitmapButtonBase);

BitmapToggleButton::~BitmapToggleButton() = default;

void BitmapToggleButton::SetValue(bool toggled) {
    toggled_ = toggled;
    Refresh();
}

int BitmapToggleButton::GetState() const {
    if (!IsThisEnabled()) return kDisabled;
    if (toggled_ || IsPressed()) return kPressed;
    if (IsHover()) return kHover;
    return kNormal;
}

void BitmapToggleButton::Click() {
    if (toggleEnabled_) toggled_ = !toggled_;
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetEventObject(this);
    // The int is read after the flip, so it carries the state that the click produced.
    event.SetInt(toggled_ ? 1 : 0);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
}

}  // namespace kelto
