#pragma once
// Stand-ins for the shell's folders and the registry, and a scoped
// environment variable.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/registry_read.h"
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

class FakeRegistry : public platform::RegistryReader {
public:
    // key -> (value name -> value)
    std::map<wxString, std::map<wxString, platform::RegistryText>> keys;
    bool KeyExists(platform::RegistryRoot root, const wxString& key) override {
        return root == platform::RegistryRoot::LocalMachine && keys.count(key) > 0;
    }
    bool ReadText(platform::RegistryRoot root, const wxString& key, const wxString& name,
                  platform::RegistryText& value) override {
        if (!KeyExists(root, key) || keys[key].count(name) == 0) return false;
        value = keys[key][name];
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
