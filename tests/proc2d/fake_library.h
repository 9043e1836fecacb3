#pragma once
// Test fixture over the scriptable stand-in library: binds it as the
// process-wide processing library, resets it for every test and checks that
// each test leaves no processor, local processor or bitmap alive.

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proc2d/fakes/scriptable_fake.h"
#include "proc2d/image_processor.h"
#include "tracelog/TraceLogEntry.h"

namespace proc2dtest {

// An image-information text with the given size and photometric interpretation.
std::string InformationXml(int columns, int rows, const std::string& photometric);

// A picture of one grey level per pixel, rows top first.
fakewsm::Picture GreyPicture(int width, int height, const std::vector<int>& levels);
fakewsm::Picture FlatPicture(int width, int height, int level, int bitsPerPixel = 8);

// The steps and algorithms the stand-in offers unless a test says otherwise.
void OfferUsualSteps();

// The newest ERROR entries the trace manager kept, newest first.
std::vector<TraceLog::LogEntry> RecentErrors();

// A recorded call as the stand-in writes it: the entry point's name and its
// arguments in brackets, separated by commas without blanks.
std::string CallText(const std::string& entry, std::initializer_list<int> arguments);

// Index of the first recorded call that starts with text, or -1.
int FindCall(const std::vector<std::string>& calls, const std::string& text, int from = 0);
// Recorded calls that start with text.
std::vector<std::string> CallsStartingWith(const std::string& text);

class FakeLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A processor for "/images/p.dcm" loaded with the usual steps, a
    // monochrome information of width by height and a flat picture.
    std::unique_ptr<proc2d::ImageProcessor> LoadMonochrome(int frames = 1, int width = 16, int height = 16);
    std::unique_ptr<proc2d::ImageProcessor> LoadColour(int width = 4, int height = 3);
};

}  // namespace proc2dtest
