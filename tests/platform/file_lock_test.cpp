// Exclusive locks on files: one holder at a time, within a process as
// between processes, let go when the holder ends however it ends, and never
// taken through a link or on a file that the path no longer names.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "platform/file_lock.h"
#include "platform/folder_handle.h"

namespace {

namespace fs = boost::filesystem;

// The test's folder, held open: locks are taken on files in it.
class FileLockTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Open(dir_.Str())); }

    testsupport::TempDir dir_;
    platform::FolderHandle folder_;
};

TEST_F(FileLockTest, OneHolderAtATimeWithinTheProcess) {
    const fs::path path = dir_.Path() / "a.lock";
    platform::FileLock first;
    platform::FileLock second;
    ASSERT_TRUE(first.TryLock(folder_, "a.lock", true));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.TryLock(folder_, "a.lock", false));
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(second.TryLock(folder_, "a.lock", true)) << "the file exists";
    EXPECT_TRUE(second.TryLock(folder_, "a.lock", false));
    second.RemoveAndRelease();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(second.IsHeld());
}

TEST_F(FileLockTest, NeitherThroughALinkNorOnSomethingElse) {
    const std::string target = dir_.Write("target", "");
    fs::create_symlink(target, dir_.Path() / "link.lock");
    fs::create_directory(dir_.Path() / "folder.lock");
    platform::FileLock lock;
    EXPECT_FALSE(lock.TryLock(folder_, "link.lock", false));
    EXPECT_FALSE(lock.TryLock(folder_, "folder.lock", false));
    // Only a file in the folder itself, and only in an open one.
    EXPECT_FALSE(lock.TryLock(folder_, "folder.lock/a.lock", false));
    EXPECT_FALSE(lock.TryLock(folder_, "", false));
    EXPECT_FALSE(lock.TryLock(platform::FolderHandle(), "a.lock", false));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(lock.TryLock(folder_, "target", false));  // the target itself is a file like any other
}

// A holder that finds, once it has the lock, that the file was removed (and
// another made) in the meantime holds nothing: the lock guards only the file
// that the path names.
TEST_F(FileLockTest, ALockOnARemovedFileDoesNotCount) {
    platform::FileLock holder;
    ASSERT_TRUE(holder.TryLock(folder_, "a.lock", true));
    holder.RemoveAndRelease();
    platform::FileLock next;
    ASSERT_TRUE(next.TryLock(folder_, "a.lock", true)) << "a new file of the name";
    platform::FileLock other;
    EXPECT_FALSE(other.TryLock(folder_, "a.lock", false));
}

// Another process holds the lock until it ends, also when it is killed.
TEST_F(FileLockTest, AnotherProcessHoldsItUntilItEnds) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        int ready[2];
        int end[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(end), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            close(end[1]);
            platform::FileLock lock;
            const char held = lock.TryLock(folder_, "a.lock", false) ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1) _exit(1);
            char byte;
            while (read(end[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(end[0]);
        char held = 0;
        ASSERT_EQ(read(ready[0], &held, 1), 1);
        close(ready[0]);
        EXPECT_EQ(held, 'y');
        platform::FileLock lock;
        EXPECT_FALSE(lock.TryLock(folder_, "a.lock", false));
        if (killed) kill(child, SIGKILL);
        close(end[1]);
        waitpid(child, nullptr, 0);
        EXPECT_TRUE(lock.TryLock(folder_, "a.lock", false));
    }
}

// A lock call that answers a fixed error, as a file system does.
class FailingLockCall : public platform::FileLockCall {
public:
    explicit FailingLockCall(int error) : error_(error) {}
    int LockExclusive(int) override {
        errno = error_;
        return -1;
    }

private:
    int error_;
};

// A file system that takes no locks is told from a lock that another holder
// has; the file is there all the same, and nothing is held.
TEST_F(FileLockTest, NoLocksToBeHadIsToldFromALockHeldElsewhere) {
    struct Case {
        const char* what;
        int error;
        platform::FileLockResult result;
    };
    const Case cases[] = {
        {"ENOLCK", ENOLCK, platform::FileLockResult::Unsupported},
        {"EOPNOTSUPP", EOPNOTSUPP, platform::FileLockResult::Unsupported},
        {"EWOULDBLOCK", EWOULDBLOCK, platform::FileLockResult::HeldByOther},
        {"EIO", EIO, platform::FileLockResult::Failed},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingLockCall call(c.error);
        platform::ScopedFileLockCall scoped(&call);
        const std::string name = std::to_string(++made) + ".lock";
        platform::FileLock lock;
        EXPECT_EQ(lock.Take(folder_, name, true), c.result);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_TRUE(fs::is_regular_file(dir_.Path() / name));
    }
    // The system's flock again, and a holder of its own.
    platform::FileLock holder;
    ASSERT_EQ(holder.Take(folder_, "held.lock", true), platform::FileLockResult::Taken);
    platform::FileLock other;
    EXPECT_EQ(other.Take(folder_, "held.lock", false), platform::FileLockResult::HeldByOther);
    EXPECT_EQ(other.Take(folder_, "missing/a.lock", false), platform::FileLockResult::Failed);
}

}  // namespace
