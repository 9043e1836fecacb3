// The platform layer's module loading.

#include <cstdlib>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "platform/module.h"
#include "wessomar/wessomar.h"

namespace {

TEST(PlatformModule, OpensResolvesAndNamesALibrary) {
    // The fake library sits in the "complete" folder under the fakes directory given to the build.
    const std::string path = std::string(PROC2D_BINDING_FAKES) + "/complete/" WSM_LIBRARY_FILE_NAME;
    platform::ModuleHandle module = platform::LoadLibrary(wxString::FromUTF8(path));
    ASSERT_NE(module, nullptr);
    EXPECT_NE(platform::GetProcAddress(module, "ImageProcessor2DCreate"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
    wxString name;
    ASSERT_TRUE(platform::GetModuleFileName(module, name));
    // The reported name is compared with the canonical path, so it must be the absolute path with
    // links resolved.
    EXPECT_EQ(name, wxString::FromUTF8(boost::filesystem::canonical(path).string()));
    EXPECT_TRUE(platform::FreeLibrary(module));
}

TEST(PlatformModule, RefusesNullAndMissing) {
    EXPECT_EQ(platform::LoadLibrary(wxString()), nullptr);
    EXPECT_EQ(platform::LoadLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "ImageProcessor2DCreate"), nullptr);
    EXPECT_FALSE(platform::FreeLibrary(nullptr));
    wxString self;
    // With a null module, the call still succeeds and gives the running executable's path, as read
    // from /proc/self/exe.
    ASSERT_TRUE(platform::GetModuleFileName(nullptr, self));
    EXPECT_EQ(self, wxString::FromUTF8(boost::filesystem::read_symlink("/proc/self/exe").string()));
}

TEST(PlatformModule, ErrorModeAnswersThePreviousOne) {
    // SetErrorMode returns the mode that was set before. Setting `before` again returns the
    // critical-errors mode set here, and it also restores the original mode.
    const unsigned int before = platform::SetErrorMode(platform::kFailCriticalErrors);
    EXPECT_EQ(platform::SetErrorMode(before), platform::kFailCriticalErrors);
}

}  // namespace
