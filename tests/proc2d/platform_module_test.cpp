// The platform layer's module loading and its stand-ins for the system's
// bitmap description and deletion.

#include <cstdlib>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/module.h"

namespace {

TEST(PlatformModule, OpensResolvesAndNamesALibrary) {
    const std::string path = std::string(PROC2D_BINDING_FAKES) + "/complete/" WSM_LIBRARY_FILE_NAME;
    platform::ModuleHandle module = platform::LoadLibrary(wxString::FromUTF8(path));
    ASSERT_NE(module, nullptr);
    EXPECT_NE(platform::GetProcAddress(module, "ImageProcessor2DCreate"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
    wxString name;
    ASSERT_TRUE(platform::GetModuleFileName(module, name));
    EXPECT_EQ(name, wxString::FromUTF8(boost::filesystem::canonical(path).string()));
    EXPECT_TRUE(platform::FreeLibrary(module));
}

TEST(PlatformModule, RefusesNullAndMissing) {
    EXPECT_EQ(platform::LoadLibrary(wxString()), nullptr);
    EXPECT_EQ(platform::LoadLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "ImageProcessor2DCreate"), nullptr);
    EXPECT_FALSE(platform::FreeLibrary(nullptr));
    wxString self;
    ASSERT_TRUE(platform::GetModuleFileName(nullptr, self));
    EXPECT_EQ(self, wxString::FromUTF8(boost::filesystem::read_symlink("/proc/self/exe").string()));
}

TEST(PlatformModule, ErrorModeAnswersThePreviousOne) {
    const unsigned int before = platform::SetErrorMode(platform::kFailCriticalErrors);
    EXPECT_EQ(platform::SetErrorMode(before), platform::kFailCriticalErrors);
}

// A block like the library's, with a release function that counts.
struct TestBitmap {
    WsmBitmapBlock block;
    unsigned char pixels[8];
};
int g_released = 0;
void CountRelease(WsmBitmapBlock*) { ++g_released; }

TestBitmap MakeBitmap() {
    TestBitmap bitmap{};
    bitmap.block.magic = WSM_BITMAP_MAGIC;
    bitmap.block.headerSize = sizeof(WsmBitmapBlock);
    bitmap.block.info = WsmBitmapInfo{0, 2, 2, 4, 1, 8, bitmap.pixels};
    bitmap.block.release = &CountRelease;
    return bitmap;
}

TEST(PlatformBitmap, DescribesAndDeletesALibraryBitmap) {
    TestBitmap bitmap = MakeBitmap();
    bitmap.block.info.bmBits = bitmap.pixels;
    platform::BitmapDescription description{};
    ASSERT_EQ(platform::GetObject(&bitmap.block, sizeof(description), &description),
              static_cast<int>(sizeof(description)));
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmHeight, 2);
    EXPECT_EQ(description.bmWidthBytes, 4);
    EXPECT_EQ(description.bmBitsPixel, 8);
    EXPECT_EQ(description.bmBits, bitmap.pixels);

    g_released = 0;
    EXPECT_TRUE(platform::DeleteObject(&bitmap.block));
    EXPECT_EQ(g_released, 1);
}

TEST(PlatformBitmap, RejectsWhatIsNotALibraryBitmap) {
    platform::BitmapDescription description{};
    TestBitmap wrongMagic = MakeBitmap();
    wrongMagic.block.magic = 0x12345678u;
    TestBitmap shortHeader = MakeBitmap();
    shortHeader.block.headerSize = 4;
    TestBitmap good = MakeBitmap();

    g_released = 0;
    for (TestBitmap* bad : {&wrongMagic, &shortHeader}) {
        EXPECT_EQ(platform::GetObject(&bad->block, sizeof(description), &description), 0);
        EXPECT_FALSE(platform::DeleteObject(&bad->block));
    }
    EXPECT_EQ(platform::GetObject(nullptr, sizeof(description), &description), 0);
    EXPECT_EQ(platform::GetObject(&good.block, sizeof(description) - 1, &description), 0);
    EXPECT_EQ(platform::GetObject(&good.block, sizeof(description), nullptr), 0);
    EXPECT_FALSE(platform::DeleteObject(nullptr));
    EXPECT_EQ(g_released, 0);
}

}  // namespace
