#pragma once
// Helpers shared by every test binary: temporary folders, locale switching,
// the root check and the record of modal dialogs that GUI code tried to show.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace testsupport {

// A fresh folder below the test run's temporary home, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const boost::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }
    // Writes bytes into a file below the folder and answers its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;

private:
    boost::filesystem::path path_;
};

// Switches the C and C++ locales (all categories) for the object's life; fails
// the current test when the locale does not exist, it never skips.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// How long a test waits for what another process, the display or the
// toolkit does before it calls it a fault: far beyond what a busy machine
// (or a sanitizer build) needs, so that only a fault reaches it.
inline constexpr std::chrono::seconds kPatience{60};

// The German locale, whose decimal separator is a comma (made by scripts/install-deps).
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Permission tests cannot work for root, who reads and writes everything.
bool RunningAsRoot();

// Runs the body in a child process of its own (for what a process may do
// only once, or what ends it) and waits for it; answers its exit code, or
// 100 + the signal that ended it.
int InChild(const std::function<int()>& body);

// Modal dialogs are never shown under test: each one is recorded here and
// answered with OK. A dialog that no test expected fails the running test.
struct ShownDialog {
    std::string title;
    std::string message;
};
class DialogRecorder {
public:
    DialogRecorder();  // while one exists, dialogs are expected
    ~DialogRecorder();
    const std::vector<ShownDialog>& Shown() const;
};

// The temporary HOME the test main made for this run.
const boost::filesystem::path& TestHome();

}  // namespace testsupport
