// The viewer as a user starts it: the real executable on the shared display,
// looked at through screen grabs (ImageMagick's import) and driven by a real
// click; the window list comes from xwininfo. The main window
// fills the work area (there is no window manager on the test display), so
// the banner and the tool buttons are at known places.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/app_fixture.h"
#include "app/main_frame.h"
#include "app/main_title_bar.h"
#include "app/operate_window.h"
#include "app/x_windows.h"
#include "image/package_files.h"
#include "image/package_fixtures.h"
#include "image/unpack_folder.h"
#include "offpath/processes.h"
#include "utility/files.h"
#include "theme/image_ids.h"
#include "theme/theme.h"

// AddressSanitizer's allocator holds freed memory in its quarantine, and
// the C library's heaps, whose memory the viewer hands back, are not used.
#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWER_OWN_ALLOCATOR 0
#endif
#endif
#ifndef VIEWER_OWN_ALLOCATOR
#define VIEWER_OWN_ALLOCATOR 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The whole display as the X server has it now (the toolkit's own screen
// context may answer an older picture of other clients' windows).
wxImage GrabScreen(const std::string& file) {
    const std::string command = "import -window root -depth 8 png:'" + file + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return wxImage();
    return wxImage(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
}

// What an X tool prints about the display (empty when it cannot run).
std::string XToolOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    return out;
}

// The names of the top-level windows on the display, as the X tools list them.
std::string WindowNames() { return XToolOutput("xwininfo -root -tree"); }

// Whether some window whose listing holds `name` is on the screen. Listed
// only, a window may still be on its way there (its title is set before it is
// shown), and a close request, a click or a screenshot finds nothing of it yet.
bool IsWindowShown(const std::string& name) {
    const std::string names = WindowNames();
    for (std::size_t line = 0; line < names.size();) {
        std::size_t next = names.find('\n', line);
        if (next == std::string::npos) next = names.size();
        const std::string text = names.substr(line, next - line);
        line = next + 1;
        if (text.find(name) == std::string::npos) continue;
        const std::size_t id = text.find("0x");
        if (id == std::string::npos) continue;
        const std::string window = text.substr(id, text.find(' ', id) - id);
        if (XToolOutput("xwininfo -id " + window).find("IsViewable") != std::string::npos) return true;
    }
    return false;
}

// Waits up to a minute for a window whose listing holds `name` to be shown.
bool WaitForWindow(const std::string& name) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (IsWindowShown(name)) return true;
    }
    return false;
}

// What a row of the screen shows of the picture: the first and the last
// pixel that is not the black background, as grey levels.
struct RowEnds {
    int first = -1;
    int last = -1;
};
RowEnds PictureEnds(const wxImage& screen, int y) {
    RowEnds ends;
    for (int x = 0; x < screen.GetWidth(); ++x) {
        const int grey = (screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y)) / 3;
        if (grey > 40) {
            if (ends.first < 0) ends.first = grey;
            ends.last = grey;
        }
    }
    return ends;
}

// Pixels of the banner's grey lettering in the middle of the banner.
int BannerLetterPixels(const wxImage& screen) {
    int n = 0;
    const int mid = screen.GetWidth() / 2;
    for (int y = 4; y < orvane::MainTitleBar::kHeight - 4; ++y) {
        for (int x = mid - 300; x < mid + 300; ++x) {
            const int r = screen.GetRed(x, y);
            if (std::abs(r - 122) <= 8 && r == screen.GetGreen(x, y) && r == screen.GetBlue(x, y)) ++n;
        }
    }
    return n;
}

// The middle of the mirror button, the fourth of the tool row.
wxPoint MirrorButtonCentre() {
    int x = 0;
    const int ids[] = {theme::ids::kToolbarButtonImport2d, theme::ids::kToolbarButtonNinetyRotation,
                       theme::ids::kToolbarButtonFlip, theme::ids::kToolbarButtonMirror};
    wxSize mirror;
    for (int id : ids) {
        mirror = theme::Theme::Instance()->GetImage(id).GetSize();
        x += 2 + (id == theme::ids::kToolbarButtonMirror ? mirror.x / 2 : mirror.x);
    }
    return wxPoint(x, orvane::MainTitleBar::kHeight + 2 + mirror.y / 2);
}

// Waits up to a minute for the test to hold; answers whether it did.
bool WaitUntil(const std::function<bool()>& test) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (!test() && Clock::now() < end) apptest::Pump(50);
    return test();
}

// The state letter of a thread (R running or about to, S asleep, D in a
// disk wait, ...) from its stat file; 0 when it cannot be read.
char ThreadState(const std::string& task) {
    std::ifstream stat(task + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // After the name in parentheses, which may hold anything.
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : 0;
}

// Whether the process has nothing left to do until the user (or a request
// from outside) gives it something: its main thread sleeps in the event
// loop's wait without a time limit (no timer or idle work is due), and every
// other thread of it sleeps as well (no helper thread's answer is on its
// way). False when the process cannot be read.
bool HasNothingLeftToDo(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    // The call a sleeping thread is in: its number and arguments ("running" while it runs).
    std::ifstream call(process + "/task/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string arguments[3];
    if (!(call >> number >> arguments[0] >> arguments[1] >> arguments[2])) return false;
    const unsigned long long limit = std::strtoull(arguments[2].c_str(), nullptr, 16);
    bool waitsForEver = false;
#ifdef SYS_poll
    // poll(descriptors, count, milliseconds): a negative time waits for ever.
    if (number == SYS_poll) waitsForEver = static_cast<int>(limit) < 0;
#endif
    // ppoll(descriptors, count, time, mask, size): without a time it waits for ever.
    if (number == SYS_ppoll) waitsForEver = limit == 0;
    if (!waitsForEver) return false;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(process + "/task", ec), end; !ec && it != end; it.increment(ec)) {
        if (ThreadState(it->path().string()) != 'S') return false;
    }
    return !ec;
}

// The open dialog's window as the X server has it now; an invalid image
// when the dialog is not on the screen.
wxImage OpenDialogNow() {
    for (const apptest::ScreenWindow& window : apptest::StackedWindowsOnScreen()) {
        if (window.name == "Open") return apptest::GrabScreenRect(window.rect);
    }
    return wxImage();
}

// The top of the open dialog's chosen row, -1 without one (or without the
// dialog). The chosen row of its list shows across the list in the
// selection's blue (paler while the dialog is not the active window); the
// dialog chooses the first file of a folder once it has read the folder.
int ChosenRowTop() {
    const wxImage dialog = OpenDialogNow();
    if (!dialog.IsOk()) return -1;
    for (int y = 0; y < dialog.GetHeight(); ++y) {
        int blue = 0;
        for (int x = 0; x < dialog.GetWidth(); ++x) {
            const int r = dialog.GetRed(x, y);
            const int g = dialog.GetGreen(x, y);
            if (dialog.GetBlue(x, y) > 200 && r < 140 && g > 110 && g < 190) ++blue;
        }
        // The list takes most of the dialog's width.
        if (blue > dialog.GetWidth() / 2) return y;
    }
    return -1;
}

// The middle of a tool button with the theme image `id`, whose top-left
// corner is at `corner` (or, for a negative coordinate, whose right or bottom
// edge meets the screen's).
wxPoint ButtonCentre(int id, const wxPoint& corner) {
    const wxSize button = theme::Theme::Instance()->GetImage(id).GetSize();
    const wxSize screen = wxGetDisplaySize();
    return wxPoint(corner.x < 0 ? screen.x - button.x / 2 : corner.x + button.x / 2,
                   corner.y < 0 ? screen.y - button.y / 2 : corner.y + button.y / 2);
}

class Viewer : public testing::Test {
protected:
    void SetUp() override { apptest::SetUpViewerEnvironment(); }
    void TearDown() override { Stop(); }

    // Starts the viewer on the file, or on none when the path is empty, with
    // this process's environment or the one given.
    void Start(const std::string& path, char* const* environment = environ) {
        Stop();  // one viewer at a time
        pid_ = fork();
        if (pid_ == 0) {
            // As from a terminal: a run of the tests that ignores hang-ups (nohup) does not pass that on.
            signal(SIGHUP, SIG_DFL);
            if (!workingFolder_.empty() && chdir(workingFolder_.c_str()) != 0) _exit(127);
            if (path.empty()) {
                char* const arguments[] = {const_cast<char*>(BRINVALE_VIEWER), nullptr};
                execve(BRINVALE_VIEWER, arguments, environment);
            } else {
                char* const arguments[] = {const_cast<char*>(BRINVALE_VIEWER), const_cast<char*>(path.c_str()),
                                           nullptr};
                execve(BRINVALE_VIEWER, arguments, environment);
            }
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }
    // The exit status, or -1 when the viewer still runs after the time.
    int WaitForExit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (WaitForExit(std::chrono::seconds(10)) < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // Grabs the screen until the test holds (or the time is up); answers the last grab.
    wxImage WaitForScreen(const std::function<bool(const wxImage&)>& test, std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        wxImage screen;
        do {
            apptest::Pump(200);
            screen = GrabScreen((dir_.Path() / "screen.png").string());
            if (screen.IsOk() && test(screen)) break;
        } while (Clock::now() < end);
        return screen;
    }

    // Clicks the import button, the first of the tool row, and waits until
    // the open dialog is on the screen and takes the keys typed: the X input
    // focus is on a window of the viewer (without a window manager it stays
    // on the main window), and the toolkit hands the keys that any window of
    // the viewer gets to the modal dialog, which holds that grab from before
    // it is on the screen.
    bool ShowOpenDialog(wxUIActionSimulator& input) {
        input.MouseMove(
            ButtonCentre(theme::ids::kToolbarButtonImport2d, wxPoint(2, orvane::MainTitleBar::kHeight + 2)));
        input.MouseClick();
        return WaitForWindow("\"Open\"") &&
               WaitUntil([this] { return apptest::InputFocusProcess() == static_cast<unsigned long>(pid_); });
    }
    // Opens the file through the open dialog: typed, a path opens the
    // dialog's location field, and Return opens the file. False when the
    // dialog did not show or did not close.
    bool OpenThroughDialog(wxUIActionSimulator& input, const std::string& path) {
        if (!ShowOpenDialog(input)) return false;
        input.Text(path.c_str());
        input.Char(WXK_RETURN);
        return WaitUntil([] { return !IsWindowShown("\"Open\""); });
    }

    pid_t pid_ = -1;
    // The viewer's working folder; empty for this process's.
    std::string workingFolder_;
    testsupport::TempDir dir_;
};

TEST_F(Viewer, AMissingFileEndsTheViewerWithoutAWindow) {
    Start((dir_.Path() / "no-such-image.dcm").string());
    EXPECT_GT(WaitForExit(testsupport::kPatience), 0);
    EXPECT_EQ(WindowNames().find("Arvenna Brin Vale"), std::string::npos);
}

TEST_F(Viewer, ShowsThePatientAndThePictureAndMirrorsOnAClick) {
    // Bright left half, mid-grey right half.
    const std::string path = apptest::WriteHalvesDicom((dir_.Path() / "halves.dcm").string(), 800, 500, 400, 1, 1500);
    Start(path);
    const int row = 500;  // through the middle of the picture
    auto brightLeft = [row](const wxImage& s) {
        const RowEnds e = PictureEnds(s, row);
        return e.first > 200 && e.last > 60 && e.last < 140 && BannerLetterPixels(s) > 20;
    };
    wxImage screen = WaitForScreen(brightLeft, std::chrono::seconds(60));
    screen.SaveFile(wxString::FromUTF8(BRINVALE_SHOT_DIR "/viewer-end-to-end.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(brightLeft(screen)) << "no picture with its banner (first " << PictureEnds(screen, row).first
                                    << ", last " << PictureEnds(screen, row).last << ", banner pixels "
                                    << BannerLetterPixels(screen) << ")";
    const std::string windows = WindowNames();
    EXPECT_NE(windows.find("\"Arvenna Brin Vale \":"), std::string::npos);
    EXPECT_EQ(windows.find("\"Brinvale\":"), std::string::npos) << "a failure box";

    // A real click on the mirror button.
    wxUIActionSimulator mouse;
    mouse.MouseMove(MirrorButtonCentre());
    mouse.MouseClick();
    auto brightRight = [row](const wxImage& s) {
        const RowEnds e = PictureEnds(s, row);
        return e.first > 60 && e.first < 140 && e.last > 200;
    };
    screen = WaitForScreen(brightRight, testsupport::kPatience);
    EXPECT_TRUE(brightRight(screen)) << "the mirror click did not swap the halves";
    mouse.MouseMove(800, 990);
}

// Whether a signal sent to the process waits to be taken.
bool IsSignalPending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The signals sent to the process as a whole, one bit each from bit 0 for signal 1.
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U;
    }
    return false;
}

// Whether the process has its own handler for the signal (it takes it as an
// end request from then on; before, the signal's own action ends it).
bool IsSignalCaught(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U;
    }
    return false;
}

// The bytes the process has read so far through its read calls, or -1.
long long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") return value;
    }
    return -1;
}

// The minor page faults of a process so far, or -1.
long MinorFaults(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    std::array<char, 2048> line{};
    const bool read = std::fgets(line.data(), line.size(), f) != nullptr;
    std::fclose(f);
    if (!read) return -1;
    // After the name in parentheses: state, ppid, pgrp, session, tty,
    // tpgid, flags, then minflt.
    const char* p = std::strrchr(line.data(), ')');
    long fields[8] = {};
    char state = 0;
    if (p == nullptr || std::sscanf(p + 1, " %c %ld %ld %ld %ld %ld %ld %ld", &state, &fields[0], &fields[1],
                                    &fields[2], &fields[3], &fields[4], &fields[5], &fields[6]) != 8) {
        return -1;
    }
    return fields[6];
}

TEST_F(Viewer, TheFirstClickAfterAnOpenMapsNoNewDisplayMemory) {
    // A picture that fills the view: the display gets about 5 MB a paint.
    const std::string path = apptest::WriteHalvesDicom((dir_.Path() / "wide.dcm").string(), 3000, 1500, 1500, 1, 1500);
    Start(path);
    const int row = 500;
    auto brightLeft = [row](const wxImage& s) {
        const RowEnds e = PictureEnds(s, row);
        return e.first > 200 && e.last > 60 && e.last < 140;
    };
    ASSERT_TRUE(brightLeft(WaitForScreen(brightLeft, std::chrono::seconds(60))));

    wxUIActionSimulator mouse;
    mouse.MouseMove(MirrorButtonCentre());
    // The pointer's arrival handled (the button drawn as under it): the faults counted are the click's.
    ASSERT_TRUE(WaitUntil([this] { return HasNothingLeftToDo(pid_); })) << "the viewer never came to rest";
    const long before = MinorFaults(pid_);
    mouse.MouseClick();
    auto brightRight = [row](const wxImage& s) {
        const RowEnds e = PictureEnds(s, row);
        return e.first > 60 && e.first < 140 && e.last > 200;
    };
    EXPECT_TRUE(brightRight(WaitForScreen(brightRight, testsupport::kPatience)));
    const long faults = MinorFaults(pid_) - before;
    mouse.MouseMove(800, 990);
    ASSERT_GE(before, 0);
    // The shown picture's pages are about 1,250 (1596 x 798 x 4 bytes); a
    // first click that maps fresh shared memory for it faults them all in.
    EXPECT_LT(faults, 500) << "page faults of the first click";
}

// A file's name whose bytes are not valid UTF-8 (from an old archive or a
// Windows share; the toolkit drops such an argument) still names the file.
TEST_F(Viewer, AFileNameThatIsNotUtf8OpensThatFile) {
    const std::string path =
        apptest::WriteHalvesDicom((dir_.Path() / "caf\xe9 radiograph.dcm").string(), 800, 500, 400, 1, 1500);
    Start(path);
    auto brightLeft = [](const wxImage& s) {
        const RowEnds e = PictureEnds(s, 500);  // through the middle of the picture
        return e.first > 200 && e.last > 60 && e.last < 140 && BannerLetterPixels(s) > 20;
    };
    EXPECT_TRUE(brightLeft(WaitForScreen(brightLeft, std::chrono::seconds(60)))) << "no picture with its banner";
}

// The open dialog's answer keeps such a name as well (the toolkit's own
// answer loses it).
TEST_F(Viewer, AFileNameThatIsNotUtf8OpensThroughTheDialog) {
    const boost::filesystem::path folder = dir_.Path() / "archive";
    boost::filesystem::create_directories(folder);
    apptest::WriteHalvesDicom((folder / "caf\xe9.dcm").string(), 800, 500, 400, 1, 1500);
    // The dialog opens in the viewer's working folder: the file is its only entry.
    workingFolder_ = folder.string();
    Start(std::string());
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    wxUIActionSimulator input;
    ASSERT_TRUE(ShowOpenDialog(input));
    // Once listed, the file is chosen; Return opens it.
    ASSERT_TRUE(WaitUntil([] { return ChosenRowTop() >= 0; })) << "the file was not listed";
    input.Char(WXK_RETURN);
    auto brightLeft = [](const wxImage& s) {
        const RowEnds e = PictureEnds(s, 500);  // through the middle of the picture
        return e.first > 200 && e.last > 60 && e.last < 140 && BannerLetterPixels(s) > 20;
    };
    EXPECT_TRUE(brightLeft(WaitForScreen(brightLeft, std::chrono::seconds(60)))) << "no picture with its banner";
    input.MouseMove(800, 990);
}

TEST_F(Viewer, AFileThatDoesNotLoadIsReportedInABox) {
    for (const char* name : {"broken.dcm", "broken \xe9t\xe9.dcm"}) {
        SCOPED_TRACE(name);
        Start(dir_.Write(name, "these bytes are no image"));
        const auto end = Clock::now() + std::chrono::seconds(60);
        bool boxShown = false;
        while (!boxShown && Clock::now() < end) {
            apptest::Pump(200);
            boxShown = IsWindowShown("\"Brinvale\":");
        }
        EXPECT_TRUE(boxShown);
    }
}

// The places of the viewer's main window and of its floating window among the
// windows on the screen, counted from the bottom; -1 for one not shown.
struct ViewerStacking {
    int main = -1;
    int floating = -1;
    unsigned long mainId = 0;
    bool FloatingIsAbove() const { return main >= 0 && floating > main; }
};
ViewerStacking StackingNow() {
    ViewerStacking stacking;
    const std::vector<apptest::ScreenWindow> windows = apptest::StackedWindowsOnScreen();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].name == orvane::MainFrame::kCaption) {
            stacking.main = static_cast<int>(i);
            stacking.mainId = windows[i].id;
        }
        // Nameless, as wide as the floating window: the toolkit's other
        // nameless windows are not shown.
        if (windows[i].name.empty() && windows[i].rect.width == orvane::OperateWindow::kWidth) {
            stacking.floating = static_cast<int>(i);
        }
    }
    return stacking;
}

// Without a window manager the viewer itself keeps its floating window over
// the main window: while the failure box of a load is up (the box runs a loop
// of its own) and when another program raises the main window.
TEST_F(Viewer, TheFloatingWindowStaysOverTheMainWindowUnderAFailureBoxAndWhenRaised) {
    const std::string path = apptest::WriteHalvesDicom((dir_.Path() / "halves.dcm").string(), 800, 500, 400, 1, 1500);
    const std::string broken = dir_.Write("broken.dcm", "these bytes are no image");
    Start(path);
    auto shown = [](const wxImage& s) {
        return BannerLetterPixels(s) > 20;
    };
    ASSERT_TRUE(shown(WaitForScreen(shown, std::chrono::seconds(60)))) << "the file did not open";

    wxUIActionSimulator input;
    input.MouseMove(ButtonCentre(theme::ids::kToolbarButtonOperation, wxPoint(-1, -1)));
    input.MouseClick();
    ASSERT_TRUE(WaitUntil([] { return StackingNow().FloatingIsAbove(); })) << "the floating window did not show";

    // A file that does not load, through the open dialog.
    ASSERT_TRUE(OpenThroughDialog(input, broken));
    ASSERT_TRUE(WaitForWindow("\"Brinvale\":")) << "no failure box";
    EXPECT_TRUE(WaitUntil([] { return StackingNow().FloatingIsAbove(); })) << "under the main window with the box up";

    const ViewerStacking before = StackingNow();
    ASSERT_NE(before.mainId, 0u);
    apptest::RaiseFromAnotherProgram(before.mainId);
    EXPECT_TRUE(WaitUntil([] { return StackingNow().FloatingIsAbove(); })) << "under the main window once raised";
    input.MouseMove(800, 990);
}

// The viewer's package folder (the viewers started here share the tests' home).
boost::filesystem::path PackageFolder() {
    return boost::filesystem::path(orvane::GetPackageFolder(orvane::kPackageFolderName).utf8_string());
}

// The unpack folders in the package folder now.
std::vector<std::string> UnpackFolders() {
    std::vector<std::string> found;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(PackageFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (boost::filesystem::is_directory(it->path())) found.push_back(it->path().string());
    }
    return found;
}

// Waits until an unpack folder shows (a load is unpacking); answers it, or
// an empty text when none showed in time.
std::string WaitForUnpacking(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const std::vector<std::string> folders = UnpackFolders();
        if (!folders.empty()) return folders.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::string();
}

class ViewerEnd : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        boost::filesystem::remove_all(PackageFolder());
    }
    // A package whose unpacking takes a while: 900 MiB of padding in a
    // folder of its own before the image.
    std::string SlowPackage() {
        const std::string image = apptest::WriteHalvesDicom((dir_.Path() / "image.dcm").string(), 200, 100, 100);
        std::string bytes;
        EXPECT_TRUE(utility::ReadFileToString(wxString::FromUTF8(image), bytes));
        const std::string path = (dir_.Path() / "slow.sendra").string();
        imagetest::WriteZip(
            path, {{"padding/filler.bin", "", false, 0, std::string(1 << 20, '\0'), 900}, {"image.dcm", bytes}});
        return path;
    }
};

// Ended from outside while it unpacks, the viewer ends in order and removes
// what it unpacked: nothing of the patient's image stays behind.
TEST_F(ViewerEnd, AnEndRequestDuringUnpackingLeavesNothingBehind) {
    const std::string package = SlowPackage();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Start(package);
        ASSERT_FALSE(WaitForUnpacking(std::chrono::seconds(60)).empty());
        kill(pid_, signal);
        EXPECT_EQ(WaitForExit(testsupport::kPatience), 0);
        EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
    }
}

// An X server of a test's own (Xvfb on the first free display number), to
// be ended as a logout ends one, or killed as when a remote session drops.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The server writes the number it took, once it listens, to this descriptor.
            if (dup2(report[1], kReportDescriptor) < 0 || fcntl(kReportDescriptor, F_SETFD, 0) != 0) _exit(127);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(report[1]);
        // Until the server has written its number, or has ended without one.
        pollfd ready{report[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && poll(&ready, 1, kStartLimitMilliseconds) == 1 && read(report[0], &c, 1) == 1 && c != '\n') {
            number_ += c;
        }
        close(report[0]);
    }
    ~PrivateDisplay() { End(SIGKILL); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":<number>", empty when no server started.
    std::string Name() const { return number_.empty() ? number_ : ":" + number_; }

    // Ends the server with the signal and waits for it; true when it was running.
    bool End(int signal) {
        if (pid_ <= 0) return false;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        // A killed server leaves its lock (which holds its process id) and its socket.
        const std::string lock = "/tmp/.X" + number_ + "-lock";
        std::string holder;
        if (!number_.empty() && utility::ReadFileToString(wxString::FromUTF8(lock), holder) &&
            std::atoi(holder.c_str()) == pid_) {
            unlink(("/tmp/.X11-unix/X" + number_).c_str());
            unlink(lock.c_str());
        }
        pid_ = -1;
        return true;
    }

private:
    static constexpr int kReportDescriptor = 3;
    static constexpr int kStartLimitMilliseconds = 30000;
    pid_t pid_ = -1;
    std::string number_;
};

// This process's environment for a viewer on the other display.
std::vector<std::string> EnvironmentOn(const std::string& display) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("DISPLAY=" + display);
    return environment;
}

// The display lost while the viewer unpacks (its X server ends, as at logout,
// or is killed, as when a remote session drops): the toolkit ends the viewer
// on the spot, and still nothing of the patient's image stays behind.
TEST_F(ViewerEnd, TheDisplayLostDuringUnpackingLeavesNothingBehind) {
    const std::string package = SlowPackage();
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "the X server ended" : "the X server killed");
        boost::filesystem::remove_all(PackageFolder());  // what an earlier round may have left
        PrivateDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "no X server of the test's own";
        std::vector<std::string> environment = EnvironmentOn(display.Name());
        std::vector<char*> pointers;
        for (std::string& entry : environment) pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        Start(package, pointers.data());
        ASSERT_FALSE(WaitForUnpacking(std::chrono::seconds(60)).empty());
        ASSERT_TRUE(display.End(signal));
        EXPECT_NE(WaitForExit(std::chrono::seconds(30)), -1) << "the viewer outlived its display";
        EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
    }
}

// A package whose image takes the processing library about a second to
// decode (several large JPEG 2000 frames).
std::string SlowDecodingPackage(const testsupport::TempDir& dir) {
    std::string image;
    EXPECT_TRUE(utility::ReadFileToString(wxString::FromUTF8(BRINVALE_SLOW_SAMPLE), image)) << "no slow sample";
    const std::string path = (dir.Path() / "slow-decoding.sendra").string();
    imagetest::WriteZip(path, {{"image.dcm", image}});
    return path;
}

// The resident size of a process now, in bytes; -1 when it cannot be read.
long long ResidentBytes(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
    if (f == nullptr) return -1;
    long long size = 0;
    long long resident = 0;
    const bool read = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
    std::fclose(f);
    return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The mean colour of a small square at the offset from the middle of the
// screen, about the middle of the view (the busy animation covers the middle
// itself while a load runs).
wxColour ColourNearTheMiddle(const wxImage& screen, const wxPoint& offset) {
    constexpr int kHalfSide = 5;
    const int cx = screen.GetWidth() / 2 + offset.x;
    const int cy = screen.GetHeight() / 2 + offset.y;
    long r = 0;
    long g = 0;
    long b = 0;
    long n = 0;
    for (int y = cy - kHalfSide; y <= cy + kHalfSide; ++y) {
        for (int x = cx - kHalfSide; x <= cx + kHalfSide; ++x) {
            r += screen.GetRed(x, y);
            g += screen.GetGreen(x, y);
            b += screen.GetBlue(x, y);
            ++n;
        }
    }
    return wxColour(r / n, g / n, b / n);
}

// An image replaced by another gives its memory back to the system: after a
// large multi-frame image (8 frames of 2500 by 2500, 100 MB of pixels, whose
// load decodes them on the processing library's threads) has been replaced by
// a small picture, twice, the viewer is about as large as it was on the small
// picture alone; what the decoding libraries keep once used stays, less than
// the large image's frames. (Kept, the image and the buffers it was decoded
// in hold 250 to 650 MB more.) The floating window is shown, its control
// panels given each document in turn.
TEST_F(Viewer, AReplacedImageGivesItsMemoryBack) {
    if (!VIEWER_OWN_ALLOCATOR) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
    constexpr long long kFrameBytes = 8LL * 2500 * 2500 * 2;
    wxImage blue(300, 200);
    blue.SetRGB(wxRect(0, 0, 300, 200), 0, 0, 255);
    const std::string small = (dir_.Path() / "small.png").string();
    ASSERT_TRUE(blue.SaveFile(wxString::FromUTF8(small), wxBITMAP_TYPE_PNG));
    const std::string large = SlowDecodingPackage(dir_);
    // Beside the animation, inside the small picture; above it, inside the
    // large image only (a square as high as the view).
    auto smallShown = [](const wxImage& s) {
        const wxColour c = ColourNearTheMiddle(s, wxPoint(100, 0));
        return c.Blue() > 200 && c.Red() < 40 && c.Green() < 40;
    };
    auto largeShown = [](const wxImage& s) {
        const wxColour c = ColourNearTheMiddle(s, wxPoint(0, -200));
        return std::abs(c.Red() - c.Blue()) < 8 && c.Red() > 20;
    };
    Start(small);
    ASSERT_TRUE(smallShown(WaitForScreen(smallShown, std::chrono::seconds(60)))) << "the small picture did not show";
    wxUIActionSimulator input;
    input.MouseMove(ButtonCentre(theme::ids::kToolbarButtonOperation, wxPoint(-1, -1)));
    input.MouseClick();
    ASSERT_TRUE(WaitUntil([] { return StackingNow().floating >= 0; })) << "the floating window did not show";
    // The dialog once used, as it is for the measures below.
    ASSERT_TRUE(OpenThroughDialog(input, small));
    ASSERT_TRUE(smallShown(WaitForScreen(smallShown, std::chrono::seconds(60)))) << "the small picture did not show";
    const long long start = ResidentBytes(pid_);
    ASSERT_GT(start, 0);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OpenThroughDialog(input, large));
        ASSERT_TRUE(largeShown(WaitForScreen(largeShown, std::chrono::seconds(120)))) << "the large image did not show";
        const long long large = ResidentBytes(pid_);
        ASSERT_TRUE(OpenThroughDialog(input, small));
        ASSERT_TRUE(smallShown(WaitForScreen(smallShown, std::chrono::seconds(60))))
            << "the small picture did not show";
        const long long now = ResidentBytes(pid_);
        EXPECT_LT(now - start, kFrameBytes)
            << "resident: " << start / 1000000 << " MB on the small picture, " << large / 1000000
            << " MB on the large image, " << now / 1000000 << " MB once it was replaced";
    }
    input.MouseMove(800, 990);
}

// Viewers started at once on the file, each to be ended from outside.
class Viewers {
public:
    explicit Viewers(const std::string& path, int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                execl(BRINVALE_VIEWER, BRINVALE_VIEWER, path.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~Viewers() {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    const std::vector<pid_t>& Pids() const { return pids_; }
    // How the i-th ended (its exit code, or 128 + the signal); -1 when it still runs after the time.
    int WaitForExit(std::size_t i, std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
                pids_.erase(pids_.begin() + static_cast<long>(i));
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    std::vector<pid_t> pids_;
};

// Ended from outside at any moment of a load that decodes for a while (while
// it unpacks, while the library decodes, as the load ends), the viewer waits
// for the load's thread to end before the toolkit's exit-time clean-up runs:
// every end is clean and leaves nothing behind. Twenty requests, five
// viewers at a time, each at a moment of its own.
TEST_F(ViewerEnd, EndRequestsAtAnyMomentOfALoadEndCleanly) {
    const std::string package = SlowDecodingPackage(dir_);
    constexpr int kRounds = 4;
    constexpr int kAtOnce = 5;
    for (int round = 0; round < kRounds; ++round) {
        Viewers viewers(package, kAtOnce);
        ASSERT_EQ(viewers.Pids().size(), static_cast<std::size_t>(kAtOnce));
        // A signal sent before a viewer takes end requests ends it by the
        // signal's own action, which tells nothing of its end: the moments
        // count from when every viewer takes them, however busy the machine.
        for (pid_t pid : viewers.Pids()) {
            ASSERT_TRUE(apptest::WaitUntil([pid] {
                return IsSignalCaught(pid, SIGTERM) && IsSignalCaught(pid, SIGINT);
            })) << "a viewer took no end requests";
        }
        // The 20 moments lie 100 ms apart, from 0 to 1.9 s after that.
        const auto start = Clock::now();
        for (int i = 0; i < kAtOnce; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (i * kRounds + round)));
            kill(viewers.Pids()[static_cast<std::size_t>(i)], (round + i) % 2 == 0 ? SIGTERM : SIGINT);
        }
        for (int i = 0; i < kAtOnce; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", viewer " + std::to_string(i));
            EXPECT_EQ(viewers.WaitForExit(0, testsupport::kPatience), 0);
        }
    }
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

// A second request ends the viewer at once, also while the end waits for a
// load that still decodes, and still removes the unpacked image first.
TEST_F(ViewerEnd, ASecondEndRequestEndsAtOnceAndLeavesNothingBehind) {
    const std::string package = SlowDecodingPackage(dir_);
    // The viewer reads the package whole as it unpacks it, and the library
    // then reads the unpacked image whole before it decodes it.
    const auto readInTheLibrary = static_cast<long long>(boost::filesystem::file_size(package) +
                                                         boost::filesystem::file_size(BRINVALE_SLOW_SAMPLE));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        boost::filesystem::remove_all(PackageFolder());  // what an earlier round may have left
        Start(package);
        const std::string folder = WaitForUnpacking(std::chrono::seconds(60));
        ASSERT_FALSE(folder.empty());
        // Until the image is in the library, which decodes it for a while:
        // the first request's orderly end waits for that.
        ASSERT_TRUE(apptest::WaitUntil([&] { return BytesRead(pid_) >= readInTheLibrary; }))
            << "the image did not reach the library";
        kill(pid_, signal);
        // Two requests of one signal sent before the first was taken are one:
        // the second goes once the first has been.
        ASSERT_TRUE(apptest::WaitUntil([&] { return !IsSignalPending(pid_, signal); }));
        // The load removes its folder as it ends: until then the orderly end waits.
        ASSERT_TRUE(boost::filesystem::exists(folder + "/image.dcm")) << "the load ended before the second request";
        kill(pid_, signal);
        // The orderly end exits with 0 once the load has ended; the signal's
        // own action, which the second request ends with, gives 128 + signal.
        EXPECT_EQ(WaitForExit(testsupport::kPatience), 128 + signal) << "the second request did not end it at once";
        EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
        EXPECT_FALSE(boost::filesystem::exists(folder));
        EXPECT_FALSE(boost::filesystem::exists(folder + ".lock"));
    }
}

// Closed as a user closes it while the command line's package still unpacks,
// the viewer ends in order: the window goes first, the load's result (queued
// then or still to come) finds no window and is dropped, and what the load
// unpacked goes with the end.
TEST_F(ViewerEnd, ClosingTheWindowDuringTheCommandLineLoadEndsTheViewerInOrder) {
    Start(SlowPackage());
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    ASSERT_FALSE(WaitForUnpacking(std::chrono::seconds(60)).empty());
    // Only asked here: the viewer, a child of this process, counts as ended
    // once reaped, which WaitForExit does. Given no time to wait for the end,
    // its answer tells nothing; the exit below does.
    static_cast<void>(utility::CloseProcessWindows(pid_, 0));
    EXPECT_EQ(WaitForExit(testsupport::kPatience), 0);
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

// A viewer that waits for the user gets no event but the request itself: it
// still ends, at once.
TEST_F(ViewerEnd, AnEndRequestEndsAnIdleViewer) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        Start(std::string());
        ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
        ASSERT_TRUE(WaitUntil([this] { return HasNothingLeftToDo(pid_); })) << "the viewer never came to rest";
        kill(pid_, signal);
        EXPECT_EQ(WaitForExit(testsupport::kPatience), 0);
    }
}

// A modal box has a loop of its own: an end request still ends the viewer.
TEST_F(ViewerEnd, AnEndRequestEndsTheViewerAlsoUnderAFailureBox) {
    const std::string path = dir_.Write("broken.dcm", "these bytes are no image");
    Start(path);
    ASSERT_TRUE(WaitForWindow("\"Brinvale\":"));
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitForExit(testsupport::kPatience), 0);
}

// A viewer killed while it unpacks leaves its folder; the next viewer to
// start removes it, and leaves the folder that another running viewer holds.
TEST_F(ViewerEnd, TheNextStartRemovesAKilledViewersFolderAndKeepsARunningOnes) {
    Start(SlowPackage());
    const std::string killed = WaitForUnpacking(std::chrono::seconds(60));
    ASSERT_FALSE(killed.empty());
    kill(pid_, SIGKILL);
    EXPECT_EQ(WaitForExit(testsupport::kPatience), 128 + SIGKILL);
    ASSERT_TRUE(boost::filesystem::exists(killed));

    imagetest::FolderHolder running(PackageFolder().string());
    ASSERT_FALSE(running.Path().empty());
    Start(apptest::WriteHalvesDicom((dir_.Path() / "next.dcm").string(), 200, 100, 100));
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    EXPECT_FALSE(boost::filesystem::exists(killed));
    EXPECT_FALSE(boost::filesystem::exists(killed + ".lock"));
    EXPECT_TRUE(boost::filesystem::exists(running.Path() + "image.dcm"));
    EXPECT_TRUE(boost::filesystem::exists(running.Folder() + ".lock"));
    EXPECT_TRUE(running.End());
    Stop();
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

// A viewer in a home of its own, as a user's first start finds it: what the
// viewer and the desktop library leave in the home shows there.
class ViewerInAFreshHome : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        home_ = dir_.Path() / "home";
        boost::filesystem::create_directories(home_);
        // This run's environment without its folders: the desktop's defaults in the new home.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0 || text.rfind("GSETTINGS_BACKEND=", 0) == 0) {
                continue;
            }
            environment_.push_back(text);
        }
        environment_.push_back("HOME=" + home_.string());
        // The desktop's settings store: the key file in the new home, GLib's
        // store where no settings service runs (as here).
        environment_.push_back("GSETTINGS_BACKEND=keyfile");
    }
    void StartInHome(const std::string& path) {
        std::vector<char*> pointers;
        for (std::string& entry : environment_) pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        Start(path, pointers.data());
    }
    // Ends the viewer as the desktop ends it; true when it ended in order.
    bool End() {
        kill(pid_, SIGTERM);
        return WaitForExit(testsupport::kPatience) == 0;
    }
    // The folders in the home's data folder.
    std::vector<std::string> DataFolders() const {
        std::vector<std::string> found;
        boost::system::error_code ec;
        for (boost::filesystem::directory_iterator it(home_ / ".local/share", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (boost::filesystem::is_directory(it->symlink_status())) found.push_back(it->path().string());
        }
        return found;
    }

    // The files below the home's folder of configuration files.
    std::vector<std::string> ConfigurationFiles() const {
        std::vector<std::string> found;
        boost::system::error_code ec;
        for (boost::filesystem::recursive_directory_iterator it(home_ / ".config", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!boost::filesystem::is_directory(it->symlink_status())) found.push_back(it->path().string());
        }
        return found;
    }
    boost::filesystem::path home_;
    std::vector<std::string> environment_;
};

// Started without a file and ended, the viewer makes no folder: the start-up
// clean-up of unpack folders only looks for the package folder.
TEST_F(ViewerInAFreshHome, AStartWithoutAFileMakesNoFolders) {
    StartInHome(std::string());
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    // Its start done: whatever it would make is made.
    ASSERT_TRUE(WaitUntil([this] { return HasNothingLeftToDo(pid_); })) << "the viewer never came to rest";
    EXPECT_TRUE(End());
    EXPECT_EQ(DataFolders(), std::vector<std::string>());
}

// A file opened through the open dialog stays out of the desktop's list of
// recent files, which every other program of the user shows.
TEST_F(ViewerInAFreshHome, AFileOpenedThroughTheDialogStaysOutOfTheRecentFiles) {
    const std::string name = "doe-jane-radiograph.dcm";
    const std::string path = apptest::WriteHalvesDicom((dir_.Path() / name).string(), 800, 500, 400, 1, 1500);
    StartInHome(std::string());
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    wxUIActionSimulator input;
    ASSERT_TRUE(OpenThroughDialog(input, path));
    const wxImage screen =
        WaitForScreen([](const wxImage& s) { return BannerLetterPixels(s) > 20; }, std::chrono::seconds(60));
    ASSERT_GT(BannerLetterPixels(screen), 20) << "the file did not open";
    input.MouseMove(800, 990);
    // The desktop library writes its list on a timer after a change: by the time nothing is left to do, it would have.
    ASSERT_TRUE(WaitUntil([this] { return HasNothingLeftToDo(pid_); })) << "the viewer never came to rest";
    EXPECT_TRUE(End());

    std::string recent;
    // No list at all keeps the path out as well as a list without it.
    static_cast<void>(
        utility::ReadFileToString(wxString::FromUTF8((home_ / ".local/share/recently-used.xbel").string()), recent));
    EXPECT_EQ(recent.find(name), std::string::npos) << recent;
}

// The open dialog's own settings (its size and place, its location mode, its
// sort order, whether it shows hidden files) stay in the viewer: nothing is
// read from or written to the desktop's settings store.
TEST_F(ViewerInAFreshHome, TheOpenDialogKeepsItsSettingsOutOfTheDesktopsStore) {
    // The dialog opens in the viewer's working folder: a file and a hidden one.
    const boost::filesystem::path folder = dir_.Path() / "radiographs";
    boost::filesystem::create_directories(folder);
    dir_.Write("radiographs/doe-jane.dcm", "not read");
    dir_.Write("radiographs/.hidden", "not read");
    workingFolder_ = folder.string();
    StartInHome(std::string());
    ASSERT_TRUE(WaitForWindow("\"Arvenna Brin Vale"));
    wxUIActionSimulator input;
    ASSERT_TRUE(ShowOpenDialog(input));
    int fileRow = -1;
    ASSERT_TRUE(WaitUntil([&fileRow] { return (fileRow = ChosenRowTop()) >= 0; })) << "the file was not listed";
    // A setting changed: hidden files shown, the hidden one listed above the chosen file.
    input.Char('h', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([fileRow] { return ChosenRowTop() > fileRow; })) << "hidden files were not shown";
    input.Char(WXK_ESCAPE);
    // The dialog keeps its settings as it closes.
    EXPECT_TRUE(WaitUntil([] { return !IsWindowShown("\"Open\""); })) << "the dialog did not close";
    EXPECT_TRUE(End());
    EXPECT_EQ(ConfigurationFiles(), std::vector<std::string>());
}

}  // namespace
