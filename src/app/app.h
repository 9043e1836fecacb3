#pragma once
// The application object: the start-up sequence, the main loop object and the
// orderly end. Everything here runs on the interface thread.

#include <memory>

#include <boost/shared_ptr.hpp>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/intl.h>

namespace orvane {

class ImageModel;
class LoadTarget;
class MainFrame;

class App : public wxApp {
public:
    // The toolkit's code of English (U.S.), the language whose users read
    // Universal tooth numbers.
    static constexpr int kEnglishUs = wxLANGUAGE_ENGLISH_US;

    App();
    ~App() override;

    // The start-up sequence; false ends the program before any window shows.
    // Besides the steps of the start-up, it routes the end requests of the
    // system (SIGTERM, SIGINT) to an orderly end and removes the unpack
    // folders that no running viewer holds.
    bool OnInit() override;
    // Has the loads still running give up, waits for them for a bounded time
    // (WaitForLoadsAtExit) and removes the unpack folders of those that did
    // not end; when one did not end, the program ends right there, without
    // the exit-time clean-up that the load would still use.
    int OnExit() override;
    // Runs the loop object that OnInit installed.
    int MainLoop() override;
    // Sends mouse-wheel events to the window under the pointer.
    int FilterEvent(wxEvent& event) override;

    // Loads the theme archive beside the executable; false after telling the user.
    [[nodiscard]] bool CheckThemeFiles();
    // Makes, shows and raises the main window over the first display's work area.
    void CreateMainFrame();
    // The main window's icons, from the pictures built into the program.
    void SetFrameIcons();
    // The main window; null before it is made and once it has gone.
    MainFrame* GetMainFrame() const { return mainFrame_; }

    // Waits until no load runs any more, at most for the exit's allowance;
    // true when none runs.
    [[nodiscard]] static bool WaitForLoadsAtExit();

    // The system's language (a toolkit language code), taken at start-up.
    static int systemLanguage;

private:
    // Starts loading the command line's file on a worker, before the window
    // is made, so that the two overlap; the main panel takes the document
    // once it exists. When no worker could be had, nothing is started and
    // the window opens the file itself.
    void StartCommandLineLoad(const wxString& path);
    // The command line load's result, handed on to the main panel while the
    // main window exists.
    void OnCommandLineLoadResult(wxCommandEvent& event);
    // The main window goes: nothing may reach it any more, and the command
    // line load's result is dropped.
    void OnMainFrameDestroyed(wxWindowDestroyEvent& event);

    MainFrame* mainFrame_ = nullptr;
    boost::shared_ptr<ImageModel> commandLineDocument_;
    std::unique_ptr<LoadTarget> commandLineTarget_;
};

// Assigns the folder from which the processing library is bound.
void SetProcessingFolder(const wxString& folder);

}  // namespace orvane
