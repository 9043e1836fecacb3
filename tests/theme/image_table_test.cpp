// The theme's name table and lookup keys, and the raw-bytes holder.

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "theme/image_ids.h"
#include "theme/image_raw_data.h"
#include "theme/image_table.h"

namespace {

class ImageTableTest : public testing::Test {
protected:
    // Rebuilds the table before each test, so a change one test makes to an entry cannot reach
    // another test.
    void SetUp() override { theme::InitImageTable(); }
};

TEST_F(ImageTableTest, HoldsEveryIdInOrderWithGifOnlyForTheTwoAnimations) {
    // The table holds 1074 entries, indexed by id.
    ASSERT_EQ(theme::imageTable.size(), 1074u);
    for (int id = 0; id < theme::kImageCount; ++id) {
        const theme::ImageInfo& info = theme::imageTable[id];
        EXPECT_EQ(info.id, id);
        // Only ids 3 and 4, the two animations, are GIFs; every other entry is a PNG, and each
        // name's extension matches its type.
        const bool gif = id == 3 || id == 4;
        EXPECT_EQ(info.type, gif ? wxBITMAP_TYPE_GIF : wxBITMAP_TYPE_PNG) << id;
        EXPECT_TRUE(info.name.EndsWith(gif ? ".gif" : ".png")) << id << " " << info.name;
    }
    // Writing it again gives the same entries.
    theme::imageTable[7].name = "changed";
    theme::InitImageTable();
    EXPECT_EQ(theme::imageTable.size(), 1074u);
    // The unchanged size and the restored name together show that InitImageTable replaces the
    // table rather than appending to it.
    EXPECT_EQ(theme::imageTable[7].name, "arrow_down.png");
}

TEST_F(ImageTableTest, NamesAtFixedIds) {
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {0, "about_logo.png"},
        {3, "animation_image_loading.gif"},
        {4, "animation_waiting.gif"},
        {240, "main_title_bar_logo.png"},
        {241, "main_title_bar_logo_sendra.png"},
        {371, "slider_rail_foot.png"},
        {374, "slider_thumb.png"},
        {599, "toolbar_button_cr_status_off_low_disabled.png"},
        {1001, "toolbar_button_send_to_sprintRay.png"},
        {1004, "toolbar_button_send_to_sprintRay_toggle.png"},
        {1063, "window_button_close.png"},
        {1073, "zoom_small.png"},
    };
    // Spot checks spread from the first id to the last, 1073.
    for (const auto& c : cases) EXPECT_EQ(theme::imageTable[c.id].name, c.name) << c.id;
}

// The ids the windows use, as named constants, against the names they stand for.
TEST_F(ImageTableTest, WindowIdsNameTheirImages) {
    namespace ids = theme::ids;
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {ids::kAnimationWaiting, "animation_waiting.gif"},
        {ids::kMainTitleBarLogo, "main_title_bar_logo.png"},
        {ids::kWindowButtonClose, "window_button_close.png"},
        {ids::kControlPanelBrightness, "control_panel_brightness.png"},
        {ids::kControlPanelContrast, "control_panel_contrast.png"},
        {ids::kControlPanelEmboss, "control_panel_emboss.png"},
        {ids::kControlPanelGamma, "control_panel_gamma.png"},
        {ids::kControlPanelHue, "control_panel_hue.png"},
        {ids::kControlPanelSaturation, "control_panel_saturation.png"},
        {ids::kControlPanelSoftenSharpen, "control_panel_softensharpen.png"},
        {ids::kCtrlPanelReset, "ctrl_panel_reset.png"},
        {ids::kCtrlPanelResetDisabled, "ctrl_panel_reset_disabled.png"},
        {ids::kCtrlPanelResetHover, "ctrl_panel_reset_hover.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(theme::imageTable[c.id].name, c.name) << c.id;

    const struct {
        int first;
        const char* base;
    } buttons[] = {
        {ids::kToolbarButtonImport2d, "toolbar_button_import_2d"},
        {ids::kToolbarButtonNinetyRotation, "toolbar_button_nintyrotation"},
        {ids::kToolbarButtonFlip, "toolbar_button_flip"},
        {ids::kToolbarButtonMirror, "toolbar_button_mirror"},
        {ids::kToolbarButtonOperation, "toolbar_button_operation"},
    };
    // Each toolbar button takes four consecutive ids from its first one, and the pressed state
    // carries the _toggle suffix.
    for (const auto& b : buttons) {
        const std::string base = b.base;
        EXPECT_EQ(theme::imageTable[b.first + ids::kStateNormal].name, base + ".png");
        EXPECT_EQ(theme::imageTable[b.first + ids::kStateDisabled].name, base + "_disabled.png");
        EXPECT_EQ(theme::imageTable[b.first + ids::kStateHover].name, base + "_hover.png");
        EXPECT_EQ(theme::imageTable[b.first + ids::kStatePressed].name, base + "_toggle.png");
    }
}

TEST_F(ImageTableTest, KeysAreDistinctEvenWithoutCaseAndNamesUseTheNarrowAlphabet) {
    std::set<std::string> keys;
    std::set<std::string> folded;
    int hover = 0, disabled = 0, toggle = 0, upper = 0;
    for (const theme::ImageInfo& info : theme::imageTable) {
        const std::string name = info.name.ToStdString();
        const std::string key = theme::ImageKey(info.name);
        // The name's first dot sits where the key ends, so the key dropped exactly one extension
        // and the name has no other dot: about_logo.png has its dot at 10 and a key of length 10.
        EXPECT_EQ(name.find('.'), key.size()) << name;  // one dot, before the extension
        for (char c : key) {
            // R is the only upper-case letter a key may hold.
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                        c == '_' || c == 'R')
                << name;
            // Since only R can be upper case, this counts the R's across all keys.
            if (std::isupper(static_cast<unsigned char>(c))) ++upper;
        }
        keys.insert(key);
        std::string lower = key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.insert(lower);
        // Checks the length first, so a suffix longer than the key counts as no match.
        auto ends = [&](const char* suffix) {
            return key.size() >= std::strlen(suffix) &&
                   key.compare(key.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
        };
        // Each bool adds as 0 or 1.
        hover += ends("_hover");
        disabled += ends("_disabled");
        toggle += ends("_toggle");
    }
    EXPECT_EQ(keys.size(), 1074u);
    // The keys stay distinct after folding case, so no two images differ only by case.
    EXPECT_EQ(folded.size(), 1074u);
    EXPECT_EQ(upper, 4);  // the send_to_sprintRay family
    EXPECT_EQ(hover, 217);
    EXPECT_EQ(disabled, 223);
    EXPECT_EQ(toggle, 194);
}

TEST(ImageKey, CutsBeforeTheLastDotKeepsCaseAndReplacesWideCharacters) {
    const struct {
        wxString name;
        const char* key;
    } cases[] = {
        {"about_logo.png", "about_logo"},
        {"about_logo.jpg", "about_logo"},
        {"About_Logo.PNG", "About_Logo"},
        {"icons/about_logo.png", "icons/about_logo"},
        {"archive.tar.gz", "archive.tar"},
        {"no_extension", "no_extension"},
        {".hidden", ""},
        {wxString::FromUTF8("button\xC3\xA9info.png"), "button_info"},
        {wxString::FromUTF8("\xE2\x82\xAC\xE2\x82\xAC.png"), "__"},
    };
    // ImageKey cuts at the last dot only, so archive.tar.gz keeps archive.tar, and .hidden gives
    // an empty key. It keeps case and folders, and replaces each non-ASCII character with one
    // underscore whatever its UTF-8 length: é (2 bytes) and € (3 bytes) each become a single _.
    for (const auto& c : cases) EXPECT_EQ(theme::ImageKey(c.name), c.key) << c.name;
    // AsciiName makes the same replacement but keeps the extension.
    EXPECT_EQ(theme::AsciiName(wxString::FromUTF8("caf\xC3\xA9.png")), "caf_.png");
}

TEST(ImageRawData, CopiesOwnTheirBytesAndEmptyObjectsAreInvalid) {
    const unsigned char bytes[] = {1, 2, 3, 4};
    theme::ImageRawData empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.length, 0u);

    // The constructor copies the bytes, so data does not point at the caller's array.
    theme::ImageRawData raw(bytes, sizeof bytes);
    ASSERT_TRUE(raw.IsValid());
    EXPECT_EQ(raw.length, 4u);
    EXPECT_NE(raw.data, bytes);
    EXPECT_EQ(std::memcmp(raw.data, bytes, 4), 0);

    // Copy construction gives the copy its own buffer holding the same bytes.
    theme::ImageRawData copy(raw);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_NE(copy.data, raw.data);
    EXPECT_EQ(std::memcmp(copy.data, bytes, 4), 0);

    theme::ImageRawData assigned;
    assigned = raw;
    EXPECT_NE(assigned.data, raw.data);
    EXPECT_EQ(assigned.length, 4u);
    const unsigned char* before = assigned.data;
    // Self-assignment keeps the buffer: the pointer stays the same.
    assigned = assigned;  // assignment to itself changes nothing
    EXPECT_EQ(assigned.data, before);
    EXPECT_EQ(assigned.length, 4u);

    // Assign with a null pointer or a zero length leaves the object empty.
    theme::ImageRawData cleared(raw);
    // A null pointer with a nonzero length empties the object.
    cleared.Assign(nullptr, 4);
    EXPECT_FALSE(cleared.IsValid());
    cleared.Assign(bytes, 0);
    EXPECT_FALSE(cleared.IsValid());
    EXPECT_EQ(cleared.length, 0u);
    // Assign copies from any start: bytes + 1 gives 2 as the first byte.
    cleared.Assign(bytes + 1, 2);
    EXPECT_EQ(cleared.length, 2u);
    EXPECT_EQ(cleared.data[0], 2);
    cleared.Clear();
    EXPECT_FALSE(cleared.IsValid());
    EXPECT_EQ(cleared.length, 0u);
    EXPECT_EQ(raw.length, 4u);  // the source is untouched throughout
}

}  // namespace
