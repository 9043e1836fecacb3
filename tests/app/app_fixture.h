#pragma once
// The viewer's windows under a real display, with the real processing
// library of the build and the theme archive the build makes: a main window
// made as the application makes it, loads through its main panel, and an
// event pump.

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "harness/test_support.h"

class wxPoint;

namespace orvane {
class ImagePanel;
class MainFrame;
class MainPanel;
}  // namespace orvane

namespace apptest {

// Once per process: processing folder, image handlers, archive file system,
// theme, measuring context.
void SetUpViewerEnvironment();

// Delivers queued events and lets the toolkit paint, for about the time.
void Pump(int milliseconds);

// Delivers queued events and lets the toolkit paint until the condition
// holds; false when it did not hold within the limit.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = testsupport::kPatience);

// A DICOM radiograph of width by height whose left `brightColumns` columns
// are bright and the rest dark (at `darkValue` of 4095); the patient is
// doe^jane.
std::string WriteHalvesDicom(const std::string& path, int width, int height, int brightColumns, int frames = 1,
                             int darkValue = 100);

// Hands the view one wheel step at the client point (rotation 120: one step
// up, toward the picture).
void Wheel(orvane::ImagePanel* view, const wxPoint& at, int rotation);

// The mean grey (red + green + blue) / 3 of a rectangle of the image.
double MeanGrey(const wxImage& image, const wxRect& rect);

class ViewerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    orvane::MainPanel* Panel() const;
    // Opens the path and waits until its result has been handled (the load
    // ended and nothing is queued); false when the load did not start or
    // that did not happen in time.
    bool Open(const std::string& path);
    // Waits until no load runs and the queued events are delivered.
    bool Settle();
    std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

    orvane::MainFrame* frame_ = nullptr;
    testsupport::TempDir dir_;
};

}  // namespace apptest
