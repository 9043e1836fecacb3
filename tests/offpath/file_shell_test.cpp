// Type icons and handing paths to the file manager.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "harness/test_support.h"
#include "offpath_platform/process.h"
#include "offpath/file_shell.h"
#include "offpath/folder_test_support.h"

namespace fs = boost::filesystem;
using foldertest::Text;

namespace {

// Wraps an image as an icon by way of a bitmap, so cases can set single pixels.
wxIcon IconOf(const wxImage& image) {
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

wxImage Transparent(int size) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 0, 0, 0);
    image.InitAlpha();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
    }
    return image;
}

TEST(HasLargeIconContent, LooksAtFivePointsOfAFullSizedIcon) {
    // A fully transparent full-sized icon and an invalid default icon both count as having no
    // content.
    EXPECT_FALSE(utility::HasLargeIconContent(IconOf(Transparent(256))));
    EXPECT_FALSE(utility::HasLargeIconContent(wxIcon()));

    // Rows count from the bottom: storage row 80 is the picture's row 175.
    struct Case {
        int x;
        int y;
        bool content;
    };
    // In picture coordinates the cases place the five probed points at the centre (128,127) and at
    // x 80 or 176 with y 79 or 175; (80,80) and (128,128) each lie one row off a point.
    const Case cases[] = {{128, 127, true}, {80, 175, true}, {176, 175, true}, {80, 79, true},
                          {176, 79, true},  {80, 80, false}, {10, 10, false},  {128, 128, false}};
    for (const Case& c : cases) {
        wxImage image = Transparent(256);
        image.SetAlpha(c.x, c.y, 255);
        image.SetRGB(c.x, c.y, 200, 10, 10);
        EXPECT_EQ(utility::HasLargeIconContent(IconOf(image)), c.content) << c.x << "," << c.y;
    }

    // A small icon is not large, whatever it shows.
    wxImage small = Transparent(48);
    // A 48-pixel icon painted fully opaque still has no large content: its size alone rules it
    // out.
    small.SetRGB(wxRect(0, 0, 48, 48), 255, 255, 255);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) small.SetAlpha(x, y, 255);
    }
    EXPECT_FALSE(utility::HasLargeIconContent(IconOf(small)));
}

TEST(GetShellIcon, AnswersALargeIconOrNone) {
    for (const char* path : {"/nowhere/picture.png", "/nowhere/notes.txt", "/nowhere/no-extension"}) {
        const wxIcon icon = utility::GetShellIcon(path);
        if (!icon.IsOk()) continue;  // a desktop without an icon theme has none
        // An icon that exists must be 256 pixels wide with content at the probed points, or else
        // 48 wide.
        if (icon.GetWidth() == 256) {
            EXPECT_TRUE(utility::HasLargeIconContent(icon)) << path;
        } else {
            EXPECT_EQ(icon.GetWidth(), 48) << path;
        }
    }
}

// A stand-in for the desktop's opener that writes its arguments, one a line, into a file.
class RecordingOpener {
public:
    // The script prints each argument on its own line into record.new and then renames it to
    // record, so record appears only when complete and Await never reads it half written.
    RecordingOpener() {
        const std::string script = dir_.Write(
            "opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                          (dir_.Path() / "record.new").string() + "\"\nmv \"" + (dir_.Path() / "record.new").string() +
                          "\" \"" + (dir_.Path() / "record").string() + "\"\n");
        chmod(script.c_str(), 0755);
        // The previous opener is kept for the destructor to restore.
        previous_ = platform::SetDesktopOpener(Text(script));
    }
    ~RecordingOpener() { platform::SetDesktopOpener(previous_); }

    // The arguments the opener got; empty when it did not run within the test's patience.
    std::string Await() {
        const fs::path record = dir_.Path() / "record";
        const auto end = std::chrono::steady_clock::now() + testsupport::kPatience;
        // Polls every 10 ms until the record appears or the patience runs out; if it never
        // appears, the stream fails to open and the answer is empty.
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record.string());
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removing the record makes the next Await wait for the opener's next run rather than read
        // this one again.
        fs::remove(record);
        return all;
    }

private:
    testsupport::TempDir dir_;
    wxString previous_;
};

TEST(FileManager, GetsThePathAsOneArgument) {
    RecordingOpener opener;
    testsupport::TempDir dir;
    // Blanks and double quotes would split or garble a path passed unquoted through a shell; one
    // expected line proves it arrived as a single argument.
    const std::string folder = (dir.Path() / "with blank \"quoted\"").string();
    fs::create_directory(folder);
    const std::string file = dir.Write("with blank \"quoted\"/a file.txt", "x");

    utility::OpenInExplorer(Text(file));
    EXPECT_EQ(opener.Await(), file + "\n");
    utility::OpenFolderInExplorer(Text(folder));
    EXPECT_EQ(opener.Await(), folder + "\n");
    // The item's folder is opened.
    utility::ShowInExplorer(Text(file));
    // Showing an item hands over its folder with a trailing separator.
    EXPECT_EQ(opener.Await(), folder + "/\n");
}

}  // namespace
