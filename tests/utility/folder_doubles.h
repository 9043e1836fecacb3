#pragma once
// Stand-ins for the shell's folders and the registry, and a scoped
// environment variable.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "harness/test_support.h"
#include "platform/registry.h"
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

// Both registry roots in files of a folder of the test's own; Set makes the
// key on the way, Clear starts both roots again with no keys.
class ScopedRegistry {
public:
    ScopedRegistry() { Clear(); }
    ~ScopedRegistry() {
        platform::SetRegistryFile(platform::RegistryRoot::LocalMachine, "");
        platform::SetRegistryFile(platform::RegistryRoot::CurrentUser, "");
    }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    void Set(const wxString& key, const wxString& name, const wxString& data, bool expandable = false) {
        const auto root = platform::RegistryRoot::LocalMachine;
        platform::CreateRegistryKey(root, key);
        platform::WriteRegistryValue(
            root, key, name,
            {expandable ? platform::RegistryValueType::ExpandString : platform::RegistryValueType::String, data});
    }
    void Clear() {
        const std::string generation = std::to_string(++generation_);
        platform::SetRegistryFile(platform::RegistryRoot::LocalMachine,
                                  wxString::FromUTF8((dir_.Path() / ("machine" + generation)).string()));
        platform::SetRegistryFile(platform::RegistryRoot::CurrentUser,
                                  wxString::FromUTF8((dir_.Path() / ("user" + generation)).string()));
    }

private:
    testsupport::TempDir dir_;
    int generation_ = 0;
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
