// The main of every test binary: a toolkit application named "Brinvale" around
// GoogleTest. Nothing may block a headless run, so toolkit assertions fail the
// running test, the toolkit log goes to standard error and modal dialogs are
// recorded and answered instead of shown.

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#ifdef BRINVALE_TEST_GUI
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#endif

#include "harness/test_support.h"

namespace testsupport::detail {
extern boost::filesystem::path g_testHome;
extern std::vector<ShownDialog> g_dialogs;
extern int g_recorders;
}  // namespace testsupport::detail

namespace {

#ifdef BRINVALE_TEST_GUI
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class RecordingDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        testsupport::ShownDialog shown;
        shown.title = dialog->GetTitle().utf8_string();
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) shown.message = box->GetMessage().utf8_string();
        testsupport::detail::g_dialogs.push_back(shown);
        if (testsupport::detail::g_recorders == 0) {
            ADD_FAILURE() << "unexpected modal dialog \"" << shown.title << "\": " << shown.message;
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};
#else
class TestApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
};
#endif

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion \"" << cond.utf8_string() << "\" in " << func.utf8_string() << ": " << msg.utf8_string();
}

// Every run gets a home of its own, so nothing reads or writes the user's folders.
boost::filesystem::path MakeTestHome() {
    std::string pattern = (boost::filesystem::temp_directory_path() / "brinvale-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    boost::filesystem::path home(buffer.data());
    boost::filesystem::create_directories(home / ".local/share");
    boost::filesystem::create_directories(home / ".config");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    return home;
}

// A "threadsafe" death test runs this binary again for its child, which
// inherits the parent's HOME and ends without the clean-up below: it uses the
// parent's home instead of leaving one of its own behind in the temp folder.
bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool deathTestChild = IsDeathTestChild(argc, argv) && std::getenv("HOME") != nullptr;
    testsupport::detail::g_testHome = deathTestChild ? boost::filesystem::path(std::getenv("HOME")) : MakeTestHome();
    testing::InitGoogleTest(&argc, argv);

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "test main: the toolkit did not start (is DISPLAY set?)\n");
        if (!deathTestChild) {
            boost::system::error_code ec;
            boost::filesystem::remove_all(testsupport::detail::g_testHome, ec);
        }
        return 2;
    }
    wxAppConsole::GetInstance()->SetAppName("Brinvale");
    wxAppConsole::GetInstance()->CallOnInit();
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
#ifdef BRINVALE_TEST_GUI
    RecordingDialogHook hook;
    hook.Register();
#endif
    // The toolkit's start-up switched to the user's locale; numbers are "C" unless a test says otherwise.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());

    int result = RUN_ALL_TESTS();

#ifdef BRINVALE_TEST_GUI
    hook.Unregister();
#endif
    wxAppConsole::GetInstance()->OnExit();
    wxEntryCleanup();
    if (!deathTestChild) {
        boost::system::error_code ec;
        boost::filesystem::remove_all(testsupport::detail::g_testHome, ec);
    }
    return result;
}
