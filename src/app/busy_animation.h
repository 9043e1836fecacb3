#pragma once
// The busy animation shown over the image view while a load runs.

class wxAnimationCtrl;
class wxWindow;

namespace orvane {

// A 60 by 60 animation from the theme, centred in the window's client area;
// null when the theme holds no animation.
wxAnimationCtrl* CreateBusyAnimation(wxWindow* window);

}  // namespace orvane
