/*
 * Builds the busy animation control from the theme's GIF data, read from memory, and places it
 * centred in the window's client area.
 */
#include "app/busy_animation.h"

#include <wx/animate.h>
#include <wx/mstream.h>

#include "theme/image_ids.h"
#include "theme/theme.h"

namespace orvane {

namespace {

constexpr int kAnimationSide = 60;

}  // namespace

wxAnimationCtrl* CreateBusyAnimation(wxWindow* window) {
    const auto raw = theme::Theme::Instance()->GetImageRawData(theme::ids::kAnimationWaiting);
    if (!raw || !raw->IsValid()) return nullptr;
    wxMemoryInputStream stream(raw->data, raw->length);
    wxAnimation animation;
    if (!animation.Load(stream, wxANIMATION_TYPE_GIF)) return nullptr;
    const wxSize client = window->GetClientSize();
    // The offset is counted from the client-area origin. For example, a 300 by 200 client area
    // puts the 60-pixel square's corner at (120, 70).
    const wxPoint position =
        window->GetClientAreaOrigin() + wxPoint((client.x - kAnimationSide) / 2, (client.y - kAnimationSide) / 2);
    return new wxAnimationCtrl(window, wxID_ANY, animation, position, wxDefaultSize, wxBORDER_NONE, "animationctrl");
}

}  // namespace orvane
