/*
 * Reports whether the mouse pointer is over the given window or one nested in it, searching only
 * within one top-level window.
 */
#include "widgets/pointer.h"

#include <wx/utils.h>
#include <wx/window.h>

namespace kelto {

bool IsMouseInWindow(const wxWindow* window) {
    if (!window) return false;
    for (const wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition()); under; under = under->GetParent()) {
        if (under == window) return true;
        if (under->IsTopLevel()) break;
    }
    return false;
}

}  // namespace kelto
