// The viewer's entry: toolkit diagnostics down, the X11 backend on Wayland
// sessions (the floating window is placed by screen position, which only X11
// honours), then the toolkit with the application object.

#include <wx/app.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/app.h"

wxIMPLEMENT_APP_NO_MAIN(orvane::App);

int main(int argc, char** argv) {
    wxString backend;
    wxString session;
    wxString wayland;
    const bool onWayland = (wxGetEnv("XDG_SESSION_TYPE", &session) && session == "wayland") ||
                           (wxGetEnv("WAYLAND_DISPLAY", &wayland) && !wayland.empty());
    if (onWayland && !wxGetEnv("GDK_BACKEND", &backend)) wxSetEnv("GDK_BACKEND", "x11");

    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
