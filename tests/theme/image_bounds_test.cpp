// The image sizes theme members announce, and the refusal of members far
// larger than any interface picture before they are decoded.

#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "harness/test_support.h"
#include "tar_fixture.h"
#include "theme/image_bounds.h"
#include "theme/theme.h"

namespace {

// Two bytes, low byte first, as GIF stores its sizes: 300 gives 0x2C, then 0x01.
std::string Le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// GIF bytes up to the first image descriptor: a logical screen, an optional
// global colour table of 2 entries, a graphic control extension and a frame.
std::string GifHead(int screenW, int screenH, int frameW, int frameH, bool colourTable) {
    std::string bytes = "GIF89a" + Le16(screenW) + Le16(screenH);
    // 0x80 sets the global colour table flag with all size bits zero, which GIF reads as a table
    // of 2 entries: the 6 bytes added below.
    bytes += static_cast<char>(colourTable ? 0x80 : 0x00);
    bytes += std::string(2, '\0');
    if (colourTable) bytes += std::string(6, '\x7f');
    bytes += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    // Image descriptor: the separator 0x2C, left and top at 0, the frame size, then a zero flag
    // byte meaning no local colour table.
    bytes += "\x2C" + Le16(0) + Le16(0) + Le16(frameW) + Le16(frameH) + std::string(1, '\0');
    return bytes;
}

TEST(ImageBounds, ReadsTheAnnouncedSize) {
    const std::string png = themetest::PngBytes(300, 20);
    const struct {
        const char* name;
        std::string bytes;
        wxBitmapType type;
        bool read;
        int width, height;
    } cases[] = {
        {"png", png, wxBITMAP_TYPE_PNG, true, 300, 20},
        {"png cut in its header", png.substr(0, 20), wxBITMAP_TYPE_PNG, false, 0, 0},
        {"png read as gif", png, wxBITMAP_TYPE_GIF, false, 0, 0},
        {"no image", "plain text, long enough to hold a header", wxBITMAP_TYPE_PNG, false, 0, 0},
        {"gif", GifHead(60, 60, 60, 60, true), wxBITMAP_TYPE_GIF, true, 60, 60},
        {"gif whose first frame is larger", GifHead(60, 60, 9000, 5, false), wxBITMAP_TYPE_GIF, true, 9000, 60},
        {"gif without frames", GifHead(60, 60, 1, 1, true).substr(0, 20), wxBITMAP_TYPE_GIF, true, 60, 60},
        {"gif cut in its header", "GIF89a\x10", wxBITMAP_TYPE_GIF, false, 0, 0},
        {"other types", png, wxBITMAP_TYPE_JPEG, false, 0, 0},
    };
    // The expected sizes show the rule. A GIF announces the larger of screen and first frame on
    // each side: 9000 wide from the frame, 60 high from the screen. A GIF cut after its screen
    // still announces the screen. A PNG cut at 20 bytes lacks its height field, which starts at
    // byte 20.
    for (const auto& c : cases) {
        int width = 0, height = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(theme::AnnouncedImageSize(data, c.bytes.size(), c.type, width, height), c.read) << c.name;
        // Sizes are compared only when the read succeeds.
        if (c.read) {
            EXPECT_EQ(width, c.width) << c.name;
            EXPECT_EQ(height, c.height) << c.name;
        }
    }
    int unused = 0;
    // A null pointer is refused even with a nonzero length.
    EXPECT_FALSE(theme::AnnouncedImageSize(nullptr, 100, wxBITMAP_TYPE_PNG, unused, unused));
}

TEST(ImageBounds, TheThemeDecodesUpToTheLimitAndRefusesLarger) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    testsupport::TempDir dir;
    // One member is exactly kMaxImageSide wide, one is a pixel taller than the limit, and the
    // GIF's frame announces 9000 by 9000.
    const std::string path =
        dir.Write("medium.tar", themetest::TarBuilder()
                                    .Add("arrow_down.png", themetest::PngBytes(theme::kMaxImageSide, 1))
                                    .Add("arrow_up.png", themetest::PngBytes(1, theme::kMaxImageSide + 1))
                                    .Add("animation_waiting.gif", GifHead(60, 60, 9000, 9000, true))
                                    .Bytes());
    theme::Theme& theme = *theme::Theme::Instance();
    ASSERT_TRUE(theme.Load(path));
    // Id 7 is arrow_down.png, exactly at the limit, so it decodes; ids 8 and 4 are expected to be
    // the two members refused before decoding.
    EXPECT_EQ(theme.GetImage(7).GetSize(), wxSize(theme::kMaxImageSide, 1));
    EXPECT_FALSE(theme.GetImage(8).IsOk());
    EXPECT_FALSE(theme.GetImage(4).IsOk());
}

}  // namespace
