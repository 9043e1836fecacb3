#pragma once
// A stand-in for the registry: both roots in files of the test's own.

#include <string>

#include "harness/test_support.h"
#include "offpath_platform/registry.h"

namespace foldertest {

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
        ASSERT_TRUE(platform::CreateRegistryKey(root, key));
        ASSERT_TRUE(platform::WriteRegistryValue(
            root, key, name,
            {expandable ? platform::RegistryValueType::ExpandString : platform::RegistryValueType::String, data}));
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

}  // namespace foldertest
