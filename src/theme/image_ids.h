#pragma once
// The ids of the theme images that the windows ask for. A button's four states
// follow its first id N: normal N, disabled N + 1, hover N + 2, pressed N + 3.

namespace theme::ids {

inline constexpr int kAnimationWaiting = 4;    // "animation_waiting.gif", the busy animation (60 by 60)
inline constexpr int kMainTitleBarLogo = 240;  // the logo of the title banner
inline constexpr int kWindowButtonClose = 1063;

// Icons beside the adjustment sliders.
inline constexpr int kControlPanelBrightness = 79;
inline constexpr int kControlPanelContrast = 80;
inline constexpr int kControlPanelEmboss = 81;
inline constexpr int kControlPanelGamma = 83;
inline constexpr int kControlPanelHue = 85;
inline constexpr int kControlPanelSaturation = 91;
inline constexpr int kControlPanelSoftenSharpen = 97;

// The reset button of the control panels.
inline constexpr int kCtrlPanelReset = 129;
inline constexpr int kCtrlPanelResetDisabled = 130;
inline constexpr int kCtrlPanelResetHover = 131;

// First ids of the tool buttons' state families.
inline constexpr int kToolbarButtonFlip = 787;
inline constexpr int kToolbarButtonImport2d = 831;
inline constexpr int kToolbarButtonMirror = 871;
inline constexpr int kToolbarButtonNinetyRotation = 879;
inline constexpr int kToolbarButtonOperation = 889;

// Offsets of a button's states from its first id.
inline constexpr int kStateNormal = 0;
inline constexpr int kStateDisabled = 1;
inline constexpr int kStateHover = 2;
inline constexpr int kStatePressed = 3;

}  // namespace theme::ids
