// The art the build makes: the theme archive beside the viewer, read through
// the theme as the windows read it, and the bitmaps embedded in the program.

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>

#include "art/app_icons.h"
#include "art/slider_bitmaps.h"
#include "theme/image_ids.h"
#include "theme/theme.h"
#include "tracelog/trace_probe.h"

namespace {

namespace ids = theme::ids;

class BuiltArtTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        static bool handlerAdded = false;
        if (!handlerAdded) wxFileSystem::AddHandler(new wxArchiveFSHandler);
        handlerAdded = true;
    }
};

bool TransparentAt(const wxImage& image, int x, int y) { return image.HasAlpha() && image.GetAlpha(x, y) == 0; }

TEST_F(BuiltArtTest, TheArchiveServesEveryImageTheWindowsAskFor) {
    const wxString path = wxString(BRINVALE_THEME_DIR) + "/medium.tar";
    traceprobe::ErrorCapture errors;
    theme::Theme& theme = *theme::Theme::Instance();
    ASSERT_TRUE(theme.Load(path));
    // Every member carries a name of the table.
    EXPECT_TRUE(errors.Empty()) << errors.Last()->GetText();

    // Icons beside the sliders and the close button: about 16 by 16.
    for (int id : {ids::kControlPanelBrightness, ids::kControlPanelContrast, ids::kControlPanelGamma,
                   ids::kControlPanelHue, ids::kControlPanelSaturation, ids::kControlPanelEmboss,
                   ids::kControlPanelSoftenSharpen, ids::kWindowButtonClose}) {
        const wxImage& image = theme.GetImage(id);
        ASSERT_TRUE(image.IsOk()) << id;
        EXPECT_EQ(image.GetSize(), wxSize(16, 16)) << id;
        EXPECT_TRUE(TransparentAt(image, 0, 0)) << id;
    }
    // The reset button: three states of one size, at most 20 high.
    const wxSize reset = theme.GetImage(ids::kCtrlPanelReset).GetSize();
    EXPECT_LE(reset.y, 20);
    EXPECT_GT(reset.y, 0);
    for (int id : {ids::kCtrlPanelReset, ids::kCtrlPanelResetHover, ids::kCtrlPanelResetDisabled}) {
        ASSERT_TRUE(theme.GetImage(id).IsOk()) << id;
        EXPECT_EQ(theme.GetImage(id).GetSize(), reset) << id;
    }
    // The logo: at most 48 high.
    const wxImage& logo = theme.GetImage(ids::kMainTitleBarLogo);
    ASSERT_TRUE(logo.IsOk());
    EXPECT_LE(logo.GetHeight(), 48);
    EXPECT_TRUE(TransparentAt(logo, 0, 0));
    // The tool buttons: four states of one size each, about 36 by 36, and the
    // states differ from one another.
    for (int first : {ids::kToolbarButtonImport2d, ids::kToolbarButtonNinetyRotation, ids::kToolbarButtonFlip,
                      ids::kToolbarButtonMirror, ids::kToolbarButtonOperation}) {
        for (int state = 0; state < 4; ++state) {
            const wxImage& image = theme.GetImage(first + state);
            ASSERT_TRUE(image.IsOk()) << first + state;
            EXPECT_EQ(image.GetSize(), wxSize(36, 36)) << first + state;
            EXPECT_TRUE(TransparentAt(image, 0, 0)) << first + state;
            for (int other = 0; other < state; ++other) {
                const wxImage& earlier = theme.GetImage(first + other);
                EXPECT_FALSE(std::equal(image.GetData(), image.GetData() + 36 * 36 * 3, earlier.GetData()) &&
                             std::equal(image.GetAlpha(), image.GetAlpha() + 36 * 36, earlier.GetAlpha()))
                    << first << " states " << other << " and " << state;
            }
        }
    }
    // The busy animation: raw bytes of an animated GIF of exactly 60 by 60.
    boost::shared_ptr<theme::ImageRawData> raw = theme.GetImageRawData(ids::kAnimationWaiting);
    ASSERT_TRUE(raw && raw->IsValid());
    wxMemoryInputStream frames(raw->data, raw->length);
    EXPECT_GT(wxImage::GetImageCount(frames, wxBITMAP_TYPE_GIF), 1);
    wxMemoryInputStream first(raw->data, raw->length);
    wxImage frame(first, wxBITMAP_TYPE_GIF);
    ASSERT_TRUE(frame.IsOk());
    EXPECT_EQ(frame.GetSize(), wxSize(60, 60));
    EXPECT_TRUE(frame.HasMask());  // transparent around the glyph
    EXPECT_TRUE(errors.Empty());
}

// The archive holds the 33 images the windows use, each once, under its table
// name at the top level, and nothing else.
TEST_F(BuiltArtTest, TheArchiveHoldsExactlyTheWindowsImagesUnderTheirTableNames) {
    theme::InitImageTable();
    std::set<std::string> expected;
    for (int id :
         {ids::kAnimationWaiting, ids::kMainTitleBarLogo, ids::kWindowButtonClose, ids::kControlPanelBrightness,
          ids::kControlPanelContrast, ids::kControlPanelGamma, ids::kControlPanelHue, ids::kControlPanelSaturation,
          ids::kControlPanelEmboss, ids::kControlPanelSoftenSharpen, ids::kCtrlPanelReset, ids::kCtrlPanelResetHover,
          ids::kCtrlPanelResetDisabled}) {
        expected.insert(theme::imageTable[id].name.ToStdString());
    }
    for (int first : {ids::kToolbarButtonImport2d, ids::kToolbarButtonNinetyRotation, ids::kToolbarButtonFlip,
                      ids::kToolbarButtonMirror, ids::kToolbarButtonOperation}) {
        for (int state = 0; state < 4; ++state) expected.insert(theme::imageTable[first + state].name.ToStdString());
    }
    ASSERT_EQ(expected.size(), 33u);

    wxFFileInputStream file(wxString(BRINVALE_THEME_DIR) + "/medium.tar");
    ASSERT_TRUE(file.IsOk());
    wxTarInputStream tar(file);
    std::multiset<std::string> names;
    std::set<std::string> keys;
    for (std::unique_ptr<wxTarEntry> entry(tar.GetNextEntry()); entry; entry.reset(tar.GetNextEntry())) {
        EXPECT_FALSE(entry->IsDir()) << entry->GetInternalName();
        names.insert(entry->GetInternalName().ToStdString());
        keys.insert(theme::ImageKey(entry->GetInternalName()));
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), 33u);  // no member twice
    EXPECT_EQ(keys.size(), 33u);   // nor two with the same stem
}

TEST_F(BuiltArtTest, EmbeddedBitmapsDecodeAtTheirSizes) {
    const struct {
        const unsigned char* data;
        std::size_t length;
        wxSize size;
    } cases[] = {
        {art::kSliderTrackLeft, sizeof art::kSliderTrackLeft, wxSize(7, 8)},
        {art::kSliderTrackMiddle, sizeof art::kSliderTrackMiddle, wxSize(3, 8)},
        {art::kSliderTrackRight, sizeof art::kSliderTrackRight, wxSize(7, 8)},
        {art::kSliderThumb, sizeof art::kSliderThumb, wxSize(11, 13)},
        {art::kIcon16, sizeof art::kIcon16, wxSize(16, 16)},
        {art::kIcon32, sizeof art::kIcon32, wxSize(32, 32)},
        {art::kIcon48, sizeof art::kIcon48, wxSize(48, 48)},
        {art::kIcon64, sizeof art::kIcon64, wxSize(64, 64)},
        {art::kIcon96, sizeof art::kIcon96, wxSize(96, 96)},
    };
    for (const auto& c : cases) {
        wxMemoryInputStream stream(c.data, c.length);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(image.GetSize(), c.size);
        EXPECT_TRUE(image.HasAlpha());
    }
    // The track: a bar in rows 2 to 5, light, dark, dark, light; rows 0, 1 and 7 clear.
    wxMemoryInputStream stream(art::kSliderTrackMiddle, sizeof art::kSliderTrackMiddle);
    wxImage middle(stream, wxBITMAP_TYPE_PNG);
    for (int x = 0; x < 3; ++x) {
        for (int y : {0, 1, 7}) EXPECT_EQ(middle.GetAlpha(x, y), 0) << x << "," << y;
        EXPECT_EQ(middle.GetRed(x, 2), 179);
        EXPECT_EQ(middle.GetRed(x, 3), 84);
        EXPECT_EQ(middle.GetRed(x, 4), 84);
        EXPECT_EQ(middle.GetRed(x, 5), 179);
        EXPECT_EQ(middle.GetAlpha(x, 3), 255);
    }
}

}  // namespace
