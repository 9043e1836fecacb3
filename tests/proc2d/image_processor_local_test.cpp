// The image processor's local processors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_library.h"
#include "wessomar/ids.h"

namespace {

using proc2dtest::CallsStartingWith;
using proc2dtest::FakeLibraryTest;

using Local = FakeLibraryTest;

// Exact text the processor traces when the zoom it keeps differs from the one asked for;
// ZoomWarnings finds entries by this text alone.
const char* kZoomWarning = "Real zoom factor is different from the original zoom factor!";

// Counts the recent trace entries that carry the zoom warning. Each match must also come from the
// image processor's source at the expected position and level 4, so a warning traced from anywhere
// else fails the test instead of being counted.
int ZoomWarnings() {
    int count = 0;
    for (const TraceLog::LogEntry& entry : proc2dtest::RecentErrors()) {
        if (entry.GetText() == kZoomWarning) {
            EXPECT_EQ(entry.GetLine(), 997);
            EXPECT_EQ(entry.GetFile(), "src\\proc2d\\image_processor");
            EXPECT_EQ(entry.GetLevel(), 4);
            ++count;
        }
    }
    return count;
}

// Local processor 0 is made on first use: the first GetLocal0 creates it at the current size, 400
// by 400 by default, and sends no parameter. Every later call sends the size again as parameters 0
// and 1. Local processor 1 also gets parameter 2, the zoom of 150, when it is created and again on
// each later use.
TEST_F(Local, MadeOnFirstUseAndSizedOnEveryLaterUse) {
    // With no arguments LoadMonochrome gives one frame on main handle 1, so creation reads
    // "LocalCreate(1,0,...)": handle 1, kind 0.
    auto processor = LoadMonochrome();
    EXPECT_EQ(processor->GetLocal0(), 1001);
    EXPECT_EQ(CallsStartingWith("LocalCreate"), (std::vector<std::string>{"LocalCreate(1,0,400,400,1001)"}));
    EXPECT_TRUE(CallsStartingWith("LocalSetParameter").empty());
    EXPECT_EQ(processor->GetLocal0(), 1001);
    EXPECT_EQ(CallsStartingWith("LocalSetParameter"),
              (std::vector<std::string>{"LocalSetParameter(1001,0,400)", "LocalSetParameter(1001,1,400)"}));

    // Clearing the log lets the next checks see only the calls that GetLocal1 makes.
    fakewsm::ClearCalls();
    EXPECT_EQ(processor->GetLocal1(), 1002);
    // Creation takes the size; the zoom is set by the creating call itself.
    EXPECT_EQ(CallsStartingWith("LocalCreate"), (std::vector<std::string>{"LocalCreate(1,1,500,500,1002)"}));
    EXPECT_EQ(CallsStartingWith("LocalSetParameter"), (std::vector<std::string>{"LocalSetParameter(1002,2,150)"}));
    fakewsm::ClearCalls();
    EXPECT_EQ(processor->GetLocal1(), 1002);
    // A second use creates nothing; it only sends the size and the zoom again.
    EXPECT_TRUE(CallsStartingWith("LocalCreate").empty());
    EXPECT_EQ(CallsStartingWith("LocalSetParameter"),
              (std::vector<std::string>{"LocalSetParameter(1002,0,500)", "LocalSetParameter(1002,1,500)",
                                        "LocalSetParameter(1002,2,150)"}));
    // A single-frame image has no per-frame processors, so frame 0 answers 0 and does not fall
    // back to the main processor.
    EXPECT_EQ(processor->GetLocal0ForFrame(0), 0);  // no frames
}

// The first magnified picture, of the main picture or of a frame, is already
// rendered at the processor's zoom, not at the library's default.
TEST_F(Local, FirstMagnifiedPictureUsesTheZoom) {
    struct Case {
        const char* name;
        int frames;
        int frame;  // -1: the main picture
    };
    // Both render paths are run: the main picture of a one-frame image, and frame 2 of a
    // three-frame image, each 16 by 8.
    for (const Case& c : {Case{"main", 1, -1}, Case{"frame", 3, 2}}) {
        SCOPED_TRACE(c.name);
        auto processor = LoadMonochrome(c.frames, 16, 8);
        fakewsm::SetLocalPicture(proc2dtest::GreyPicture(1, 1, {9}));
        fakewsm::ClearCalls();
        wxBitmap bitmap;
        ASSERT_TRUE(c.frame < 0 ? processor->RenderLocal1At(wxPoint(1, 1), bitmap)
                                : processor->RenderLocal1InFrame(c.frame, wxPoint(1, 1), bitmap));
        const std::vector<std::string> created = CallsStartingWith("LocalCreate");
        ASSERT_EQ(created.size(), 1u);
        // "LocalCreate(handle,kind,width,height,local)"
        const std::string local = created[0].substr(created[0].rfind(',') + 1, 4);
        const std::vector<std::string> calls = fakewsm::Calls();
        // A negative index means the call was not found, which the checks below count as a
        // failure. The zoom must be set before the first execution, so the first picture already
        // uses 150.
        const int zoomAt = proc2dtest::FindCall(calls, "LocalSetParameter(" + local + ",2,150)");
        const int executeAt = proc2dtest::FindCall(calls, "LocalExecute(" + local + ",");
        ASSERT_GE(executeAt, 0);
        EXPECT_GE(zoomAt, 0);
        EXPECT_LT(zoomAt, executeAt);
        // Besides the order of the calls, the library's stored value for parameter 2 of that local
        // must end at 150.
        EXPECT_EQ(fakewsm::LocalParameterOf(std::stoi(local), 2), 150);
    }
}

// Per-frame locals are created on the frame's own handle. With frames on handles 2, 3 and 4, frame
// 2 uses handle 4 and frame 0 uses handle 2. Index 3, equal to the frame count, and index -1
// answer 0.
TEST_F(Local, PerFrameProcessors) {
    auto processor = LoadMonochrome(3);
    EXPECT_EQ(processor->GetLocal0ForFrame(2), 1001);
    EXPECT_EQ(processor->GetLocal1ForFrame(0), 1002);
    EXPECT_EQ(CallsStartingWith("LocalCreate"),
              (std::vector<std::string>{"LocalCreate(4,0,400,400,1001)", "LocalCreate(2,1,500,500,1002)"}));
    EXPECT_EQ(processor->GetLocal0ForFrame(3), 0);
    EXPECT_EQ(processor->GetLocal1ForFrame(-1), 0);
    EXPECT_EQ(processor->CreateLocal(0, 8, 8, 7), 0);

    // When creation fails on handle 3, which is frame 1's processor, the getter answers 0 instead
    // of an id.
    fakewsm::FailOn("LocalCreate", 3);
    EXPECT_EQ(processor->GetLocal0ForFrame(1), 0);
}

// The frames' local processors end with the last frame: -1 and the frame
// count are no frame, and asking for their processors, plain or to render,
// makes and calls nothing in the library. Six frames, because the tables of
// six per-frame processors end where the allocator keeps the size of the next
// block, which is never 0: a slot read past the end is then taken for a
// processor and shows as a call, in a build without address checks too.
TEST_F(Local, TheFramesEndWithTheLastFrame) {
    constexpr int kFrames = 6;
    auto processor = LoadMonochrome(kFrames, 16, 8);
    fakewsm::SetLocalPicture(proc2dtest::GreyPicture(1, 1, {9}));
    // askFor makes all four requests on one frame and reports which succeeded, so a single
    // comparison covers both getters and both renders.
    auto askFor = [&](int frame) {
        wxBitmap plain, magnified;
        std::pair<int, int> values{0, 0};
        return std::vector<bool>{processor->GetLocal0ForFrame(frame) != 0, processor->GetLocal1ForFrame(frame) != 0,
                                 processor->RenderLocal0InFrame(frame, wxPoint(1, 1), values, plain),
                                 processor->RenderLocal1InFrame(frame, wxPoint(1, 1), magnified)};
    };
    const std::vector<bool> none(4, false);
    // The out-of-range indices are visited both before and after the last frame's locals exist, so
    // the slots past the end are read while the tables are empty and again once they are filled.
    for (const int frame : {-1, kFrames, kFrames - 1, kFrames, -1}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        fakewsm::ClearCalls();
        // Only frame 5 is a real frame here: it must create both of its locals and succeed on all
        // four requests.
        if (frame == kFrames - 1) {
            EXPECT_EQ(askFor(frame), std::vector<bool>(4, true));
            // The last frame's processor (handle 7: the main one was 1, frames 2 to 7).
            EXPECT_EQ(CallsStartingWith("LocalCreate"),
                      (std::vector<std::string>{"LocalCreate(7,0,400,400,1001)", "LocalCreate(7,1,500,500,1002)"}));
        } else {
            EXPECT_EQ(askFor(frame), none);
            EXPECT_EQ(CallsStartingWith("Local"), std::vector<std::string>());
        }
    }
}

TEST_F(Local, SizesAreClampedToTheLibrarysRange) {
    auto processor = LoadMonochrome();
    // The range is set for parameter 0, the size parameter, and it clamps both local sizes.
    fakewsm::SetLocalRange(0, 64, 1024);
    struct Case {
        int asked, kept;
    };
    // 10 is raised to the minimum of 64 and 2000 is lowered to 1024, while 300 and the boundary 64
    // stay as asked. The setter answers true even when it changes the value.
    for (const Case& c : {Case{10, 64}, Case{2000, 1024}, Case{300, 300}, Case{64, 64}}) {
        EXPECT_TRUE(processor->SetLocal0Size(c.asked));
        EXPECT_EQ(processor->GetLocal0Size(), c.kept) << c.asked;
        EXPECT_TRUE(processor->SetLocal1Size(c.asked));
        EXPECT_EQ(processor->GetLocal1Size(), c.kept) << c.asked;
    }
    // The new size reaches the library at the next use.
    ASSERT_TRUE(processor->SetLocal0Size(128));
    fakewsm::ClearCalls();
    const int local = processor->GetLocal0();
    // The size reaches the library as both parameter 0 and parameter 1, giving a square local of
    // 128.
    EXPECT_EQ(fakewsm::LocalParameterOf(local, 0), 128);
    EXPECT_EQ(fakewsm::LocalParameterOf(local, 1), 128);
}

// With no range reported, both sizes are kept exactly as asked.
TEST_F(Local, WithoutARangeTheAskedSizeStands) {
    auto processor = LoadMonochrome();
    EXPECT_TRUE(processor->SetLocal0Size(250));
    EXPECT_EQ(processor->GetLocal0Size(), 250);
    EXPECT_TRUE(processor->SetLocal1Size(333));
    EXPECT_EQ(processor->GetLocal1Size(), 333);
}

// With a zoom range of 50 to 200, asking for 300 keeps 200, traces one warning and sends 200 as
// parameter 2. Asking for 120 is inside the range, so the warning count stays at 1.
TEST_F(Local, ZoomIsClampedAndADifferenceTraced) {
    auto processor = LoadMonochrome();
    fakewsm::SetLocalRange(2, 50, 200);
    EXPECT_TRUE(processor->SetZoom(300));
    EXPECT_EQ(processor->GetZoom(), 200);
    EXPECT_EQ(ZoomWarnings(), 1);
    EXPECT_EQ(CallsStartingWith("LocalSetParameter").back(), "LocalSetParameter(1001,2,200)");

    EXPECT_TRUE(processor->SetZoom(120));
    EXPECT_EQ(processor->GetZoom(), 120);
    EXPECT_EQ(ZoomWarnings(), 1);
}

// With no range, the zoom kept is always 100: asking for 100 traces nothing, and asking for 300
// still keeps 100 and traces the warning once.
TEST_F(Local, ZoomWithoutARangeIs100) {
    auto processor = LoadMonochrome();
    EXPECT_TRUE(processor->SetZoom(100));
    EXPECT_EQ(processor->GetZoom(), 100);
    EXPECT_EQ(ZoomWarnings(), 0);
    EXPECT_TRUE(processor->SetZoom(300));
    EXPECT_EQ(processor->GetZoom(), 100);
    EXPECT_EQ(ZoomWarnings(), 1);
}

TEST_F(Local, SettingsNeedAMainProcessorAndALocalOne) {
    // Constructed but never loaded, so there is no main handle and every setting and render
    // answers false.
    proc2d::ImageProcessor unloaded("/i.dcm");
    EXPECT_FALSE(unloaded.SetLocal0Size(100));
    EXPECT_FALSE(unloaded.SetZoom(100));
    wxBitmap bitmap;
    std::pair<int, int> values{0, 0};
    EXPECT_FALSE(unloaded.RenderLocal0At(wxPoint(0, 0), values, bitmap));
    EXPECT_FALSE(unloaded.RenderLocal1At(wxPoint(0, 0), bitmap));

    auto processor = LoadMonochrome();
    // On a loaded processor where local creation fails, every setting or render that needs local 1
    // answers false.
    fakewsm::FailOn("LocalCreate", 0);
    EXPECT_FALSE(processor->SetLocal1Size(100));
    EXPECT_FALSE(processor->SetZoom(100));
    EXPECT_FALSE(processor->RenderLocal1At(wxPoint(0, 0), bitmap));
}

// RenderLocal0At passes the point unchanged to LocalExecute and turns the library's picture into a
// bitmap of its size, here 2 by 1, with the grey value in each channel.
TEST_F(Local, RenderingAtAPoint) {
    auto processor = LoadMonochrome(1, 16, 8);
    fakewsm::SetLocalPicture(proc2dtest::GreyPicture(2, 1, {30, 60}));
    wxBitmap bitmap;
    std::pair<int, int> values{3, 4};
    ASSERT_TRUE(processor->RenderLocal0At(wxPoint(15, 7), values, bitmap));
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(2, 1));
    EXPECT_EQ(bitmap.ConvertToImage().GetRed(1, 0), 60);
    EXPECT_EQ(CallsStartingWith("LocalExecute"), (std::vector<std::string>{"LocalExecute(1001,15,7)"}));

    // Outside the plain display size: false, without a call.
    fakewsm::ClearCalls();
    // Points are checked against the plain display size of 16 by 8: x of 16 and y of 8 lie one
    // past the edge, and -1 lies before it. None of them reaches the library.
    for (wxPoint point : {wxPoint(16, 0), wxPoint(0, 8), wxPoint(-1, 0)}) {
        EXPECT_FALSE(processor->RenderLocal1At(point, bitmap)) << point.x << "," << point.y;
    }
    EXPECT_TRUE(CallsStartingWith("LocalExecute").empty());
    EXPECT_FALSE(processor->RenderLocal(0, 1, 1, nullptr, nullptr, bitmap));

    // Nothing from the library: still true, with an invalid bitmap.
    fakewsm::SetLocalPicture(fakewsm::Picture{});
    // An empty picture from the library still counts as success, but the bitmap stays invalid, so
    // callers must check IsOk.
    EXPECT_TRUE(processor->RenderLocal1At(wxPoint(1, 1), bitmap));
    EXPECT_FALSE(bitmap.IsOk());
}

// With extreme marking on and colour map 1 enabled, the magnified render goes through table 1 with
// extremes and the map is on again afterwards. A 24-bit picture, or no picture at all, makes the
// render fail but still leaves the map on.
TEST_F(Local, ColourTableRendering) {
    auto processor = LoadMonochrome(1, 16, 8);
    ASSERT_TRUE(processor->SetExtremeMarking(true));
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1, true, 0);
    fakewsm::SetLocalPicture(proc2dtest::GreyPicture(2, 1, {0, 100}));
    wxBitmap bitmap;
    ASSERT_TRUE(processor->RenderLocal1At(wxPoint(2, 2), bitmap));
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetBlue(0, 0), 255);  // extreme marking of level 0
    proc2d::ColorTableEntries table;
    // Table 1 with extremes, matching the marking switched on above.
    proc2d::ColorTable().GetTable(1, true, table);
    EXPECT_EQ(image.GetRed(1, 0), table[100].red);
    EXPECT_EQ(image.GetGreen(1, 0), table[100].green);
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1));

    fakewsm::SetLocalPicture(proc2dtest::FlatPicture(2, 1, 5, 24));
    EXPECT_FALSE(processor->RenderLocal1At(wxPoint(2, 2), bitmap));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_1));
    fakewsm::SetLocalPicture(fakewsm::Picture{});
    EXPECT_FALSE(processor->RenderLocal1At(wxPoint(2, 2), bitmap));
}

TEST_F(Local, FrameRendering) {
    auto processor = LoadMonochrome(2, 16, 8);
    fakewsm::SetLocalPicture(proc2dtest::GreyPicture(1, 1, {9}));
    wxBitmap bitmap;
    std::pair<int, int> values{0, 0};
    EXPECT_TRUE(processor->RenderLocal0InFrame(1, wxPoint(1, 1), values, bitmap));
    EXPECT_TRUE(processor->RenderLocal1InFrame(0, wxPoint(1, 1), bitmap));
    EXPECT_FALSE(processor->RenderLocal1InFrame(2, wxPoint(1, 1), bitmap));
    EXPECT_EQ(CallsStartingWith("LocalCreate"),
              (std::vector<std::string>{"LocalCreate(3,0,400,400,1001)", "LocalCreate(2,1,500,500,1002)"}));
}

}  // namespace
