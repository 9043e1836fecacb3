// The viewer's entry: toolkit diagnostics down, the X11 backend on Wayland
// sessions (the floating window is placed by screen position, which only X11
// honours), the dialogs' own settings kept in the process, then the toolkit
// with the application object and the arguments as text.

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/app.h"
#include "platform/native_dialogs.h"
#include "platform/paths.h"

wxIMPLEMENT_APP_NO_MAIN(orvane::App);

int main(int argc, char** argv) {
    wxString backend;
    wxString session;
    wxString wayland;
    const bool onWayland = (wxGetEnv("XDG_SESSION_TYPE", &session) && session == "wayland") ||
                           (wxGetEnv("WAYLAND_DISPLAY", &wayland) && !wayland.empty());
    if (onWayland && !wxGetEnv("GDK_BACKEND", &backend)) wxSetEnv("GDK_BACKEND", "x11");
    // The open dialog would keep its own settings in the desktop's settings store.
    platform::KeepDialogSettingsInProcess();

    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);

    // Converted here rather than by the toolkit, which would drop a file name
    // that is not valid in the locale's encoding, and the viewer would open
    // empty without a word.
    std::vector<std::wstring> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(platform::ArgumentToText(argv[i]).ToStdWstring());
    std::vector<wxChar*> arguments;
    for (std::wstring& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    return wxEntry(argc, arguments.data());
}
