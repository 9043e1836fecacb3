// Named mutexes: the first holder of a name and the later ones, in one
// process and across processes, and letting go.

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/named_mutex.h"
#include "offpath_platform/process.h"
#include "offpath/folder_test_support.h"
#include "offpath/processes.h"

namespace fs = boost::filesystem;
using foldertest::Text;

namespace {

// How long the test waits for a holder to end, in milliseconds.
constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(testsupport::kPatience).count());

// Gives every test folders of its own for the names' files.
class NamedMutexTest : public ::testing::Test {
protected:
    NamedMutexTest() { platform::NamedMutexLock::SetFolders(Global(), User()); }
    ~NamedMutexTest() override { platform::NamedMutexLock::SetFolders("", ""); }

    wxString Global() const { return Text(dir_.Path() / "global"); }
    wxString User() const { return Text(dir_.Path() / "user"); }

    // Starts a holder of the name in another process; answers what it found.
    std::string StartHolder(const wxString& name, bool global, platform::ChildProcess& holder) {
        const char* program = std::getenv("NAMED_MUTEX_HOLDER");
        if (!program) return "no holder program";
        const fs::path ready = dir_.Path() / ("ready-" + std::to_string(++holders_));
        if (!platform::SpawnProcess({program, name, global ? "1" : "0", Global(), User(), Text(ready)}, holder)) {
            return "not started";
        }
        const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
        while (!fs::exists(ready) && !holder.Wait(0) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(ready.string());
        std::string found;
        in >> found;
        return found;
    }

    testsupport::TempDir dir_;
    int holders_ = 0;
};

TEST_F(NamedMutexTest, TheFirstHolderCreatesAndLaterOnesFindIt) {
    utility::NamedMutex first("Brinvale.Single/Instance", false);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_FALSE(first.AlreadyExisted());
    utility::NamedMutex second("Brinvale.Single/Instance", false);
    EXPECT_TRUE(second.AlreadyExisted());
    // Another name, or the same name among global ones, is another mutex.
    EXPECT_FALSE(utility::NamedMutex("Brinvale.Other", false).AlreadyExisted());
    EXPECT_FALSE(utility::NamedMutex("Brinvale.Single/Instance", true).AlreadyExisted());

    // The name lives while any holder holds it.
    first.Close();
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(utility::NamedMutex("Brinvale.Single/Instance", false).AlreadyExisted());
    second.Close();
    EXPECT_FALSE(utility::NamedMutex("Brinvale.Single/Instance", false).AlreadyExisted());
    // A closed mutex keeps what it found.
    EXPECT_TRUE(second.AlreadyExisted());
}

TEST_F(NamedMutexTest, ANameHeldByAnotherProcessExistsUntilThatProcessEnds) {
    for (bool global : {false, true}) {
        platform::ChildProcess holder;
        ASSERT_EQ(StartHolder("Brinvale.Shared", global, holder), "created");
        EXPECT_TRUE(utility::NamedMutex("Brinvale.Shared", global).AlreadyExisted()) << global;
        // A second holder elsewhere finds it as well.
        platform::ChildProcess late;
        EXPECT_EQ(StartHolder("Brinvale.Shared", global, late), "existed");
        kill(static_cast<pid_t>(late.Id()), SIGKILL);
        // A holder that dies lets go of the name.
        kill(static_cast<pid_t>(holder.Id()), SIGKILL);
        ASSERT_TRUE(holder.Wait(kPatienceMs));
        ASSERT_TRUE(late.Wait(kPatienceMs));
        EXPECT_FALSE(utility::NamedMutex("Brinvale.Shared", global).AlreadyExisted()) << global;
    }
}

TEST_F(NamedMutexTest, AGlobalNameIsOpenToEveryUser) {
    utility::NamedMutex mutex("Brinvale.Everyone", true);
    utility::NamedMutex own("Brinvale.MineOnly", false);
    ASSERT_TRUE(mutex.IsOpen());
    ASSERT_TRUE(own.IsOpen());
    EXPECT_EQ(fs::status(fs::path(Global().utf8_string())).permissions() & fs::perms_mask,
              fs::all_all | fs::sticky_bit);
    for (fs::directory_iterator it(fs::path(Global().utf8_string())), end; it != end; ++it) {
        EXPECT_EQ(it->status().permissions() & fs::all_all,
                  fs::all_all & ~(fs::owner_exe | fs::group_exe | fs::others_exe))
            << it->path();
    }
    EXPECT_EQ(fs::status(fs::path(User().utf8_string())).permissions() & fs::perms_mask, fs::owner_all);
}

}  // namespace
