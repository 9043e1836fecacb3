#pragma once
// Permission checks that root would pass: run as a user without privileges.
// A test run as root (as CI runs) runs the check in a forked child that has
// given up root for the user "nobody" first; any other user runs it in the
// test's own process.

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "harness/test_support.h"

namespace unprivileged {

// The user and group "nobody".
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// Runs check(folder) with a fresh folder that the checking user owns; the
// folder goes afterwards. Answers what the check answered; false also when
// the child could not give up root, could not make its folder, or died.
// In a child, the check reports through its answer alone (no test macros).
inline bool Run(const std::function<bool(const boost::filesystem::path& folder)>& check) {
    namespace fs = boost::filesystem;
    if (!testsupport::RunningAsRoot()) {
        testsupport::TempDir dir;
        return check(dir.Path());
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobodyUser) != 0 || geteuid() == 0) {
            _exit(2);
        }
        // The test run's home is root's alone: the folder goes into the system's
        // temporary folder, or /tmp when that one is closed to the user too.
        boost::system::error_code ec;
        fs::path folder;
        for (const fs::path& base : {fs::temp_directory_path(ec), fs::path("/tmp")}) {
            const std::string pattern = (base / "brinvale-unprivileged-XXXXXX").string();
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            if (!base.empty() && mkdtemp(buffer.data()) != nullptr) {
                folder = buffer.data();
                break;
            }
        }
        if (folder.empty()) _exit(3);
        const bool passed = check(folder);
        fs::remove_all(folder, ec);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace unprivileged
