#pragma once
// The toolkit for the annotation fuzzers: texts measure themselves through
// the GUI toolkit, which must be started (on the display in DISPLAY) before
// the first input. A toolkit assertion ends the run as a crash would, with its
// message, so that what the toolkit refuses is found too.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace xmlfuzz {

class FuzzApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion \"%s\" in %s (%s:%d): %s\n", cond.utf8_string().c_str(),
                 func.utf8_string().c_str(), file.utf8_string().c_str(), line, msg.utf8_string().c_str());
    std::abort();
}

// False when the toolkit cannot start (no display).
inline bool StartToolkit(const char* name) {
    static char program[64];
    std::snprintf(program, sizeof program, "%s", name);
    static char* argv[] = {program, nullptr};
    static int argc = 1;
    wxApp::SetInstance(new FuzzApp);
    if (!wxEntryStart(argc, argv)) return false;
    wxTheApp->CallOnInit();
    wxSetAssertHandler(AbortOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    return true;
}

}  // namespace xmlfuzz
