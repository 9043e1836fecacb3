// A theme whose archive is missing: start-up goes on with empty images. This
// runs in a process of its own, where no archive was ever loaded.

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include "harness/test_support.h"
#include "theme/theme.h"
#include "tracelog/trace_probe.h"

namespace {

TEST(ThemeWithoutArchive, LoadSucceedsWithEmptyImagesAndRawBytesAreTraced) {
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    theme::Theme& theme = *theme::Theme::Instance();
    EXPECT_FALSE(theme.GetImage(240).IsOk());  // before any load

    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/theme/medium.tar";
    traceprobe::ErrorCapture errors;
    EXPECT_TRUE(theme.Load(path));
    EXPECT_TRUE(errors.Empty());  // a missing archive is not traced
    EXPECT_EQ(theme::imageTable.size(), 1074u);
    for (int id = 0; id < theme::kImageCount; ++id) EXPECT_FALSE(theme.GetImage(id).IsOk()) << id;

    boost::shared_ptr<theme::ImageRawData> raw = theme.GetImageRawData(4);
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->IsValid());
    auto last = errors.Last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetLine(), 156);
    EXPECT_EQ(last->GetText(), "Failed to get image raw data \"animation_waiting.gif\" from theme: " + path + "!");
}

}  // namespace
