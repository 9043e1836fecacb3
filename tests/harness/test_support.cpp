/*
 * Holds the state the test main and the helpers share, namely the run's home, the record of
 * dialogs and the count of live recorders, and implements the helpers over it. TempDir makes its
 * folders below that home, ScopedLocale switches both C and C++ locales and puts them back,
 * DialogRecorder counts itself in and out, and InChild forks and waits.
 */
#include "harness/test_support.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace testsupport {

namespace detail {
boost::filesystem::path g_testHome;
std::vector<ShownDialog> g_dialogs;
int g_recorders = 0;
}  // namespace detail

const boost::filesystem::path& TestHome() { return detail::g_testHome; }

TempDir::TempDir() {
    boost::system::error_code ec;
    // Before the test main sets the home it is empty, and the system temp folder is used instead.
    auto base = detail::g_testHome.empty() ? boost::filesystem::temp_directory_path(ec) : detail::g_testHome;
    // Each % becomes a random hex digit.
    path_ = base / boost::filesystem::unique_path("tmp-%%%%-%%%%-%%%%", ec);
    boost::filesystem::create_directories(path_, ec);
    EXPECT_FALSE(ec) << "cannot create " << path_.string() << ": " << ec.message();
}

TempDir::~TempDir() {
    boost::system::error_code ec;
    // Gives the owner full rights on the folder itself, so that a test which took them away does
    // not keep remove_all from working.
    boost::filesystem::permissions(path_, boost::filesystem::add_perms | boost::filesystem::owner_all, ec);
    boost::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
    auto file = path_ / relative;
    boost::system::error_code ec;
    boost::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file.string(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << file.string();
    return file.string();
}

ScopedLocale::ScopedLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // setlocale can answer null; "C" then stands in as the locale to restore.
    saved_ = current ? current : "C";
    // The C switch is tried first; std::locale throws for a name it does not know, which also
    // counts as failure.
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
    if (ok_) {
        try {
            std::locale::global(std::locale(name));
        } catch (const std::exception&) {
            ok_ = false;
        }
    }
    if (!ok_) {
        // Puts the C locale back when either step failed, so no half switch stays.
        std::setlocale(LC_ALL, saved_.c_str());
        ADD_FAILURE() << "locale " << name << " is not available (scripts/install-deps makes it)";
    }
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    try {
        // If std::locale cannot be built from the saved name, the classic locale is used.
        std::locale::global(std::locale(saved_ == "C" ? "C" : saved_.c_str()));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
}

bool RunningAsRoot() { return geteuid() == 0; }

DialogRecorder::DialogRecorder() {
    ++detail::g_recorders;
    // Clearing on construction means Shown holds only dialogs recorded since the newest recorder;
    // nested recorders share one record.
    detail::g_dialogs.clear();
}
DialogRecorder::~DialogRecorder() { --detail::g_recorders; }
const std::vector<ShownDialog>& DialogRecorder::Shown() const { return detail::g_dialogs; }

int InChild(const std::function<int()>& body) {
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    // _exit skips atexit handlers and static destructors in the child.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // Example: a child ended by signal 6 answers 106.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace testsupport
