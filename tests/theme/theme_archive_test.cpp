// The theme loaded from archives the tests write: which member fills which
// slot, what is traced, and the raw bytes read back through the toolkit's
// virtual file system.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "harness/test_support.h"
#include "tar_fixture.h"
#include "theme/theme.h"
#include "tracelog/trace_probe.h"

namespace {

using themetest::PngBytes;
using themetest::TarBuilder;

std::string GifBytes(int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 20, 30);
    wxImage quantised = image.ConvertToGreyscale();
    // A one-colour palette is all the encoder needs.
    unsigned char level = quantised.GetRed(0, 0);
    wxPalette palette(1, &level, &level, &level);
    quantised.SetPalette(palette);
    wxMemoryOutputStream out;
    EXPECT_TRUE(quantised.SaveFile(out, wxBITMAP_TYPE_GIF));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class ThemeArchiveTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        static bool handlerAdded = false;
        if (!handlerAdded) wxFileSystem::AddHandler(new wxArchiveFSHandler);
        handlerAdded = true;
    }
    theme::Theme& Theme() { return *theme::Theme::Instance(); }
    std::string Write(const std::string& name, const std::string& bytes) { return dir_.Write(name, bytes); }

    testsupport::TempDir dir_;
};

// One archive with a member for each rule of the lookup; the slots and the
// traces tell which rule each member met.
TEST_F(ThemeArchiveTest, MembersFillTheSlotsOfTheirKeysDecodedWithTheTableType) {
    testsupport::ScopedLocale utf8("C.UTF-8");  // member names are decoded with the system's conversion
    ASSERT_TRUE(utf8.Ok());
    TarBuilder tar;
    tar.Add("about_logo.jpg", PngBytes(3, 2))                    // 0: extension ignored, decoded as PNG
        .Add("about_logo_sendra.png", "not an image at all")     // 1: does not decode: empty, untraced
        .Add("icons/analysis_panel_delete.png", PngBytes(4, 4))  // not matched: a folder is part of the key
        .Add("Arrow_Down.png", PngBytes(4, 4))                   // not matched: keys keep their case
        .Add("arrow_up", PngBytes(5, 1))                         // 8: no dot, the whole name is the key
        .Add("avi_default_icon.png", PngBytes(6, 6))             // 9: then overwritten ...
        .Add("avi_default_icon.gif", "garbage")                  // ... by a later member that does not decode
        .Add("button_clear.png", PngBytes(2, 2))                 // 10: the later one decides
        .Add("button_clear.png", PngBytes(7, 3))
        .Add("button\xC3\xA9info.png", PngBytes(9, 9))                // 18: button_info, "_" for the wide character
        .Add("main_title_bar_logo_sendra.png", PngBytes(8, 2))        // 241, not 240
        .Add("toolbar_button_send_to_sprintray.png", PngBytes(2, 2))  // not matched: the table has "sprintRay"
        .Add("toolbar_button_send_to_sprintRay.png", PngBytes(3, 3))  // 1001
        .Add("animation_image_loading.png", GifBytes(4, 5))           // 3: GIF data under a .png name decodes
        .Add("animation_waiting.gif", PngBytes(4, 4));                // 4: PNG data is not a GIF: empty
    const std::string path = Write("medium.tar", tar.Bytes());

    traceprobe::ErrorCapture errors;
    ASSERT_TRUE(Theme().Load(path));

    const struct {
        int id;
        int width;  // 0: the slot is empty
        int height;
    } slots[] = {
        {0, 3, 2},  {1, 0, 0},   {2, 0, 0},   {7, 0, 0},    {8, 5, 1},    {9, 0, 0}, {10, 7, 3},
        {18, 9, 9}, {240, 0, 0}, {241, 8, 2}, {1001, 3, 3}, {1002, 0, 0}, {3, 4, 5}, {4, 0, 0},
    };
    for (const auto& s : slots) {
        const wxImage& image = Theme().GetImage(s.id);
        if (s.width == 0) {
            EXPECT_FALSE(image.IsOk()) << s.id;
        } else {
            ASSERT_TRUE(image.IsOk()) << s.id;
            EXPECT_EQ(image.GetSize(), wxSize(s.width, s.height)) << s.id;
        }
    }

    std::vector<std::string> texts;
    for (const TraceLog::LogEntry& entry : errors.All()) {
        EXPECT_EQ(entry.GetFile(), "src\\theme\\theme");
        EXPECT_EQ(entry.GetLine(), 214);
        EXPECT_EQ(entry.GetId(), TraceLog::Id::NONE);
        EXPECT_EQ(entry.GetLevel(), TraceLog::ERROR);
        texts.insert(texts.begin(), entry.GetText());  // oldest first
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Image name not in the name id map: icons/analysis_panel_delete",
                         "Image name not in the name id map: Arrow_Down",
                         "Image name not in the name id map: toolbar_button_send_to_sprintray",
                     }));
}

TEST_F(ThemeArchiveTest, UnreadableArchivesAndMembersLeaveSlotsAsTheyWere) {
    const std::string good = Write("good.tar", TarBuilder().Add("arrow_down.png", PngBytes(2, 3)).Bytes());
    ASSERT_TRUE(Theme().Load(good));
    ASSERT_TRUE(Theme().GetImage(7).IsOk());

    traceprobe::ErrorCapture errors;
    // A file that is no tar archive, an empty file and a folder at the path.
    for (const std::string& path :
         {Write("noise.tar", std::string(3000, '\x5a')), Write("empty.tar", ""), dir_.Str()}) {
        EXPECT_TRUE(Theme().Load(path)) << path;
        EXPECT_EQ(Theme().GetImage(7).GetSize(), wxSize(2, 3)) << path;
        EXPECT_EQ(Theme().GetArchivePath(), path);
    }
    // A member whose data the archive does not hold in full decodes to nothing.
    const std::string png = PngBytes(6, 6);
    const std::string cut = Write(
        "cut.tar",
        TarBuilder().Add("arrow_down.png", png.substr(0, png.size() / 2), static_cast<long>(png.size())).Truncated());
    EXPECT_TRUE(Theme().Load(cut));
    EXPECT_FALSE(Theme().GetImage(7).IsOk());
    EXPECT_TRUE(errors.Empty());

    // Ids outside the table answer an empty image.
    EXPECT_FALSE(Theme().GetImage(-1).IsOk());
    EXPECT_FALSE(Theme().GetImage(1074).IsOk());
}

TEST_F(ThemeArchiveTest, RawBytesComeFreshFromTheArchive) {
    const std::string gif = GifBytes(6, 6);
    // The folder name holds characters that the file system's locations give a meaning to.
    const std::string path =
        Write("odd # folder%20/medium.tar", TarBuilder().Add("animation_waiting.gif", gif).Bytes());
    ASSERT_TRUE(Theme().Load(path));

    traceprobe::ErrorCapture errors;
    boost::shared_ptr<theme::ImageRawData> raw = Theme().GetImageRawData(4);
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->IsValid());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->data), raw->length), gif);

    // Read at the time of the call: a changed archive gives the new bytes.
    Write("odd # folder%20/medium.tar", TarBuilder().Add("animation_waiting.gif", "").Bytes());
    raw = Theme().GetImageRawData(4);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->IsValid());  // a zero-length member is a buffer of length 0
    EXPECT_EQ(raw->length, 0u);
    EXPECT_TRUE(errors.Empty());
}

TEST_F(ThemeArchiveTest, RawBytesThatCannotBeReadAreEmptyAndTraced) {
    const std::string gif = GifBytes(6, 6);
    const std::string path = Write("medium.tar", TarBuilder().Add("about_logo.png", PngBytes(2, 2)).Bytes());
    const std::string cut =
        Write("cut/medium.tar",
              TarBuilder().Add("animation_waiting.gif", gif.substr(0, 10), static_cast<long>(gif.size())).Truncated());
    const struct {
        std::string archive;
        int id;
        std::string name;
    } cases[] = {
        {path, 4, "animation_waiting.gif"},                         // no such member
        {dir_.Str() + "/missing.tar", 4, "animation_waiting.gif"},  // no archive
        {cut, 4, "animation_waiting.gif"},                          // fewer bytes than announced
        {path, -1, ""},                                             // ids outside the table
        {path, 1074, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Theme().Load(c.archive));
        traceprobe::ErrorCapture errors;
        boost::shared_ptr<theme::ImageRawData> raw = Theme().GetImageRawData(c.id);
        ASSERT_TRUE(raw) << c.archive;
        EXPECT_FALSE(raw->IsValid()) << c.archive << " " << c.id;
        EXPECT_EQ(raw->length, 0u);
        auto last = errors.Last();
        ASSERT_TRUE(last) << c.archive << " " << c.id;
        EXPECT_EQ(last->GetLine(), 156);
        EXPECT_EQ(last->GetFile(), "src\\theme\\theme");
        EXPECT_EQ(last->GetText(), "Failed to get image raw data \"" + c.name + "\" from theme: " + c.archive + "!");
    }
}

}  // namespace
