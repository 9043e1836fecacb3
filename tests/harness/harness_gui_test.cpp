/*
 * Checks that the test main answers a message box with OK and records it while a DialogRecorder
 * lives, fails the test for one shown without a recorder, and lets a frame be shown.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "harness/test_support.h"

TEST(HarnessGui, MessageBoxIsRecordedNotShown) {
    testsupport::DialogRecorder dialogs;
    EXPECT_EQ(wxMessageBox("Failed to load image.", "Brinvale"), wxOK);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "Brinvale");
    EXPECT_EQ(dialogs.Shown()[0].message, "Failed to load image.");
}

TEST(HarnessGui, UnexpectedMessageBoxFailsTheTest) {
    // No recorder is alive here, so the hook's failure is the single one the macro expects.
    EXPECT_NONFATAL_FAILURE(wxMessageBox("surprise", "Brinvale"), "unexpected modal dialog");
}

TEST(HarnessGui, WindowsCanBeShownOnTheVirtualDisplay) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxDefaultPosition, wxSize(200, 100));
    frame->Show();
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
}
