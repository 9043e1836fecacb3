#pragma once
// A stand-in for the shell's folders and a scoped environment variable.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/shell_folders.h"

namespace foldertest {

// Answers the folders it was given; every other kind fails.
class FakeShellFolders : public platform::ShellFolderSource {
public:
    std::map<platform::ShellFolder, wxString> folders;
    bool Query(platform::ShellFolder kind, wxString& folder) override {
        const auto it = folders.find(kind);
        if (it == folders.end()) return false;
        folder = it->second;
        return true;
    }
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (saved_) {
            setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace foldertest
