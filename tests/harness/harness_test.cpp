/*
 * Checks the set-up the test main gives every run: toolkit assertions become test failures, and
 * HOME and the XDG folders point into a fresh run folder. It also checks the C numeric locale, the
 * application name, the comma locale, TempDir clean-up and the toolkit log on standard error.
 */
#include <clocale>
#include <cstdlib>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/log.h>

#include "harness/test_support.h"

TEST(Harness, ToolkitAssertionFailsTheTestInsteadOfShowingADialog) {
    // The assertion handler turns this into a non-fatal failure whose message carries
    // "deliberate".
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate"), "deliberate");
}

TEST(Harness, RunsInAFreshHomeUnderTheCLocale) {
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(std::string(std::getenv("HOME")), testsupport::TestHome().string());
    EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), (testsupport::TestHome() / ".local/share").string());
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), (testsupport::TestHome() / ".config").string());
    EXPECT_TRUE(boost::filesystem::is_directory(testsupport::TestHome() / ".config"));
    // A fresh folder of this run, not the user's home.
    EXPECT_NE(testsupport::TestHome().filename().string().find("brinvale-test-"), std::string::npos);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(wxAppConsole::GetInstance()->GetAppName(), "Brinvale");
}

TEST(Harness, CommaLocaleIsAvailable) {
    // The locale goes back to what it was when `german` leaves scope, so later tests still see
    // "C".
    testsupport::ScopedLocale german(testsupport::kCommaLocale);
    ASSERT_TRUE(german.Ok());
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5");
}

TEST(Harness, TempDirWritesBelowItselfAndGoesAway) {
    std::string file;
    boost::filesystem::path folder;
    {
        testsupport::TempDir dir;
        folder = dir.Path();
        file = dir.Write("a/b.txt", "xyz");
        EXPECT_TRUE(boost::filesystem::exists(file));
    }
    // The folder and the file written below it are gone once the TempDir is destroyed.
    EXPECT_FALSE(boost::filesystem::exists(folder));
}

TEST(Harness, ToolkitLogGoesToStandardError) {
    testing::internal::CaptureStderr();
    wxLogError("harness log probe %d", 42);
    // Flushing makes the log write out now, before the capture of standard error ends.
    wxLog::FlushActive();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("harness log probe 42"), std::string::npos) << err;
}
