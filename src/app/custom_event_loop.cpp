#include "app/custom_event_loop.h"

#include <memory>

#include <wx/event.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace orvane {

CustomEventLoop::~CustomEventLoop() = default;

wxWindow* CustomEventLoop::FindWheelTarget(wxWindow* topWindow, const wxPoint& screenPoint) {
    if (topWindow == nullptr) return nullptr;
    wxWindow* under = wxFindWindowAtPoint(screenPoint);
    for (wxWindow* w = under; w != nullptr; w = w->GetParent()) {
        if (w == topWindow) return under;
    }
    return nullptr;
}

bool CustomEventLoop::RouteWheelEvent(wxMouseEvent& event, wxWindow* topWindow, const wxPoint& screenPoint) {
    wxWindow* target = FindWheelTarget(topWindow, screenPoint);
    if (target == nullptr || target == event.GetEventObject()) return false;
    std::unique_ptr<wxMouseEvent> copy(static_cast<wxMouseEvent*>(event.Clone()));
    copy->SetEventObject(target);
    copy->SetId(target->GetId());
    copy->SetPosition(target->ScreenToClient(screenPoint));
    target->GetEventHandler()->ProcessEvent(*copy);
    return true;
}

}  // namespace orvane
