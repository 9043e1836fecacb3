// The image processor against the scriptable stand-in library: loading,
// values, steps, parameters, defaults and feature kinds.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_library.h"
#include "wessomar/ids.h"

namespace {

using proc2d::ImageProcessor;
using proc2dtest::CallsStartingWith;
using proc2dtest::CallText;
using proc2dtest::FakeLibraryTest;
using proc2dtest::FindCall;
using proc2dtest::InformationXml;

// The newest trace entry, which each failing load writes.
void ExpectTrace(int line, const std::string& text) {
    // Entry 0 is taken as the newest, so each failing load must write its trace before anything
    // else is traced.
    const auto errors = proc2dtest::RecentErrors();
    ASSERT_FALSE(errors.empty()) << "no trace for line " << line;
    EXPECT_EQ(errors[0].GetFile(), "src\\proc2d\\image_processor");
    EXPECT_EQ(errors[0].GetLine(), line);
    EXPECT_EQ(errors[0].GetId(), 0);
    EXPECT_EQ(errors[0].GetLevel(), 4);
    EXPECT_EQ(errors[0].GetText(), text);
}

// Before any load, both constructors report a monochrome image, every mode off, the default sizes
// 400 and 500, zoom 150, a dot set, handle 0 and no frame handles.
TEST(Construction, BothConstructorsStartFromTheSameDefaults) {
    const ImageProcessor plain;
    const ImageProcessor withPath(wxString::FromUTF8("/images/a.dcm"));
    for (const ImageProcessor* processor : {&plain, &withPath}) {
        EXPECT_TRUE(processor->IsMonochromeImage());
        EXPECT_FALSE(processor->IsExtremeMarkingOn());
        EXPECT_FALSE(processor->IsIsodensityActive());
        EXPECT_FALSE(processor->IsDisplayModeOn());
        EXPECT_EQ(processor->GetLocal0Size(), 400);
        EXPECT_EQ(processor->GetLocal1Size(), 500);
        EXPECT_EQ(processor->GetZoom(), 150);
        EXPECT_NE(processor->GetIsodensityDots(), nullptr);
        EXPECT_EQ(processor->GetHandle(), 0);
        EXPECT_TRUE(processor->GetFrameHandles().empty());
    }
}

using Load = FakeLibraryTest;

// A single-frame load creates handle 1 and loads the path. Gamma is enabled before the information
// is read. The histogram counts all 16*8 = 128 pixels at level 40.
TEST_F(Load, SingleFrameImage) {
    proc2dtest::OfferUsualSteps();
    fakewsm::SetImageInformation(InformationXml(16, 8, "MONOCHROME1"));
    fakewsm::SetPicture(proc2dtest::FlatPicture(16, 8, 40));
    {
        // The non-ASCII name shows how the path is converted on its way to the library.
        ImageProcessor processor(wxString::FromUTF8("/images/ä.dcm"));
        EXPECT_TRUE(processor.IsMonochromeImage());  // until a load decides
        ASSERT_TRUE(processor.Load("", true));
        EXPECT_EQ(processor.GetHandle(), 1);
        EXPECT_TRUE(processor.GetFrameHandles().empty());
        EXPECT_EQ(processor.GetFrameCount(), 1);
        EXPECT_EQ(processor.GetImageSize(), wxSize(16, 8));
        EXPECT_TRUE(processor.IsMonochrome());
        EXPECT_TRUE(processor.IsMonochromeImage());
        EXPECT_EQ(processor.GetHistogram().GetCounts()[40], 128u);

        const auto calls = fakewsm::Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "Create(1)");
        EXPECT_EQ(calls[1], "LoadImage(1,/images/\xc3\xa4.dcm)");  // the path as UTF-8
        EXPECT_LT(FindCall(calls, CallText("EnableAlgo", {1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, 1})),
                  FindCall(calls, "GetImageInformation(1)"));
        EXPECT_EQ(CallsStartingWith("Create").size(), 1u);
        EXPECT_EQ(CallsStartingWith("SetAlgoParameter").size(), 6u);  // the histogram's neutral window and back
        for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
            EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, algo)) << algo;
        fakewsm::ClearCalls();
    }
    // Leaving the scope destroys handle 1 and makes no other call.
    EXPECT_EQ(fakewsm::Calls(), (std::vector<std::string>{"Destroy(1)"}));
}

// The main handle 1 loads the image and reads the frame count, then one handle per frame loads its
// frame, and handle 1 is destroyed. From then on, frame 0's handle 2 acts as the main handle.
// Destruction releases the frames in order.
TEST_F(Load, ThreeFrameImageGetsAProcessorPerFrame) {
    proc2dtest::OfferUsualSteps();
    fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
    fakewsm::SetImageInformation(InformationXml(4, 4, "MONOCHROME2"));
    fakewsm::SetPicture(proc2dtest::FlatPicture(4, 4, 10));
    {
        ImageProcessor processor("/images/multi.dcm");
        ASSERT_TRUE(processor.Load("", true));
        EXPECT_EQ(processor.GetFrameHandles(), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(processor.GetHandle(), 2);  // frame 0 is the main processor
        EXPECT_EQ(processor.GetFrameCount(), 3);
        const auto calls = fakewsm::Calls();
        const std::vector<std::string> expected = {
            "Create(1)",
            "LoadImage(1,/images/multi.dcm)",
            CallText("GetIntegerValue", {1, WSM_INTEGER_FRAME_COUNT}),
            "Create(2)",
            "LoadFrame(2,/images/multi.dcm,0)",
            "Create(3)",
            "LoadFrame(3,/images/multi.dcm,1)",
            "Create(4)",
            "LoadFrame(4,/images/multi.dcm,2)",
            "Destroy(1)",
        };
        ASSERT_GE(calls.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
        for (int frame : {2, 3, 4})
            EXPECT_TRUE(fakewsm::IsEnabled(frame, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS)) << frame;
        fakewsm::ClearCalls();
    }
    EXPECT_EQ(CallsStartingWith("Destroy"), (std::vector<std::string>{"Destroy(2)", "Destroy(3)", "Destroy(4)"}));
}

// Each case arranges one failure and checks the text and position it traces. Whatever the failed
// load created must be released when the processor goes.
TEST_F(Load, EveryFailureIsTracedWithItsLineAndText) {
    struct Case {
        const char* name;
        void (*arrange)();
        const char* path;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {"empty path", [] {}, "", 356, "The image to be loaded in the 2D processing SDK is invalid."},
        {"no processor", [] { fakewsm::FailCreateCall(1); }, "/i.dcm", 369,
         "Failed to obtain a valid image processor instance."},
        {"load refused", [] { fakewsm::FailOn("LoadImage", 0); }, "/i.dcm", 375,
         "Failed to load the image in the image processor."},
        {"frame processor",
         [] {
             fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
             // The third Create is frame 1's, after the main processor and frame 0, which gives
             // the traced frame number 1.
             fakewsm::FailCreateCall(3);
         },
         "/i.dcm", 392, "Failed to create processor for frame: 1"},
        {"frame refused",
         [] {
             fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
             // Handle 4 belongs to frame 2, whose load is refused after frames 0 and 1 have
             // loaded.
             fakewsm::FailOn("LoadFrame", 4);
         },
         "/i.dcm", 397, "Failed to load frame: 2"},
        {"no histogram", [] { fakewsm::SetNoPicture(true); }, "/i.dcm", 444, "Failed to build the image's histogram."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakewsm::Reset();
        proc2dtest::OfferUsualSteps();
        fakewsm::SetImageInformation(InformationXml(4, 4, "MONOCHROME2"));
        fakewsm::SetPicture(proc2dtest::FlatPicture(4, 4, 10));
        c.arrange();
        {
            ImageProcessor processor(c.path);
            EXPECT_FALSE(processor.Load("", true));
            ExpectTrace(c.line, c.text);
            // Only the empty path is rejected before any call reaches the library.
            if (c.line == 356) {
                EXPECT_TRUE(fakewsm::Calls().empty()) << "no call into the library";
            }
        }
        // Whatever the load made is released with the processor.
        EXPECT_EQ(fakewsm::LiveProcessors(), 0);
    }
}

// A second load on a loaded processor is traced and refused at once, with no library call, and
// handle 1 is kept.
TEST_F(Load, SecondLoadIsRefusedAndChangesNothing) {
    auto processor = LoadMonochrome();
    EXPECT_FALSE(processor->Load("", true));
    ExpectTrace(362, "Abnormal existing image processor handle(s) detected.");
    EXPECT_TRUE(fakewsm::Calls().empty());
    EXPECT_EQ(processor->GetHandle(), 1);
}

// With the folder and the library instance cleared, loading fails and the getters give neutral
// answers: one frame, false, null, empty text, no steps and a fixed API version text.
TEST_F(Load, WithoutTheLibrary) {
    proc2d::ProcessingFolder.clear();
    proc2d::ProcessingDLL::Instance().Clear();
    {
        ImageProcessor processor("/images/p.dcm");
        EXPECT_FALSE(processor.Load("<state/>", true));
        ExpectTrace(350, "The 2D processing SDK DLL seems to be not correctly loaded.");
        int value = 5;
        float number = 0.5f;
        EXPECT_EQ(processor.GetFrameCount(), 1);
        EXPECT_FALSE(processor.GetIntegerValue(WSM_INTEGER_FRAME_COUNT, value));
        EXPECT_FALSE(processor.GetFloatValue(WSM_FLOAT_SPACING_X, number));
        EXPECT_EQ(processor.GetStringValue(WSM_STRING_KIND_CODE), nullptr);
        EXPECT_EQ(processor.GetKindCode(), "");
        EXPECT_EQ(processor.GetStepCount(), 0);
        EXPECT_FALSE(processor.HasStep(WSM_STEP_GEOMETRY));
        EXPECT_FALSE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 4));
        EXPECT_FALSE(processor.GetProcessedImage(false).IsOk());
        EXPECT_EQ(processor.GetApiVersionText(), "1.0");
        EXPECT_EQ(processor.GetDllVersionText(), "");
    }
    // No call reached the library; setting the folder again binds it on the next check.
    EXPECT_TRUE(fakewsm::Calls().empty());
    // Binding comes back with the folder.
    proc2d::ProcessingFolder = wxString::FromUTF8(PROC2D_FAKE_DIR "/");
    EXPECT_TRUE(ImageProcessor::IsLibraryBound());
    EXPECT_EQ(ImageProcessor().GetApiVersionText(), "3.1");
}

TEST_F(Load, DefaultWindowCodeSetsTheWindowOnEveryFrame) {
    // Codes 88 and 89 set brightness 125, contrast 121 and gamma 0 on every frame, which is three
    // parameter calls per frame. Other codes send no value. All three algorithms are enabled
    // either way, and GetIntegerValue38 reports the code.
    for (int code : {88, 89, 0, 65}) {
        SCOPED_TRACE(code);
        fakewsm::Reset();
        proc2dtest::OfferUsualSteps();
        fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 2);
        fakewsm::SetIntegerValue(WSM_INTEGER_DEFAULT_WINDOW, code);
        fakewsm::SetImageInformation(InformationXml(4, 4, "RGB"));
        ImageProcessor processor("/i.dcm");
        ASSERT_TRUE(processor.Load("", true));
        const bool window = code == 88 || code == 89;
        for (int frame : processor.GetFrameHandles()) {
            EXPECT_EQ(fakewsm::ParameterOf(frame, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), window ? 125 : 0);
            EXPECT_EQ(fakewsm::ParameterOf(frame, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), window ? 121 : 0);
            EXPECT_EQ(fakewsm::ParameterOf(frame, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA), 0);
            for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
                EXPECT_TRUE(fakewsm::IsEnabled(frame, WSM_STEP_ADJUSTMENTS, algo));
        }
        EXPECT_EQ(CallsStartingWith("SetAlgoParameter").size(), window ? 6u : 0u);
        EXPECT_EQ(processor.GetIntegerValue38(), code);
    }
}

// The state goes to the frames in order and stops at the one that refuses: handle 3 fails, so
// handle 4 never gets it. Load still answers true.
TEST_F(Load, ProcessingStateGoesToTheFramesUntilOneRefuses) {
    proc2dtest::OfferUsualSteps();
    fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
    fakewsm::SetImageInformation(InformationXml(4, 4, "RGB"));
    fakewsm::FailOn("SetState", 3);
    ImageProcessor processor("/i.dcm");
    ASSERT_TRUE(processor.Load("<state a='1'/>", true));  // the state's result does not count
    EXPECT_EQ(fakewsm::StateOf(2), "<state a='1'/>");
    EXPECT_EQ(fakewsm::StateOf(4), "");
    EXPECT_EQ(CallsStartingWith("SetState").size(), 2u);

    EXPECT_FALSE(processor.SetStateAll("x"));
    // Index 2 is handle 4, index 3 is outside, and -1 means the main processor, which is frame 0
    // on handle 2.
    EXPECT_TRUE(processor.SetStateOn("y", 2));
    EXPECT_EQ(fakewsm::StateOf(4), "y");
    EXPECT_FALSE(processor.SetStateOn("y", 3));
    EXPECT_TRUE(processor.SetStateOn("z", -1));
    EXPECT_EQ(fakewsm::StateOf(2), "z");

    fakewsm::ClearCalls();
    // An empty state is refused before any library call.
    EXPECT_FALSE(processor.ApplyProcessingState(""));
    EXPECT_TRUE(fakewsm::Calls().empty());
    EXPECT_TRUE(processor.ApplyProcessingState("w"));
    EXPECT_EQ(fakewsm::StateOf(2), "w");

    fakewsm::SetStateText("<kept/>");
    std::string state;
    EXPECT_TRUE(processor.GetState(state));
    EXPECT_EQ(state, "<kept/>");
}

TEST_F(Load, MissingOrBrokenInformation) {
    {
        // No information: the load succeeds, the size reads 0 by 0 and the
        // image counts as colour (no histogram is needed).
        proc2dtest::OfferUsualSteps();
        ImageProcessor processor("/i.dcm");
        ASSERT_TRUE(processor.Load("", true));
        EXPECT_EQ(processor.GetImageSize(), wxSize(0, 0));
        EXPECT_FALSE(processor.IsMonochromeImage());
        EXPECT_TRUE(CallsStartingWith("GetProcessedHBITMAP").empty());
    }
    {
        fakewsm::Reset();
        fakewsm::SetImageInformation(
            "<w><imagefile><information><patient><x key=\"id\" value=\"P1\"/></patient><study/><series/>"
            "<instance><image><number key=\"columns\" value=\"9\"/></image></instance></information></imagefile></w>");
        ImageProcessor processor("/i.dcm");
        // The patient id is read from the information, while columns stays 0.
        ASSERT_TRUE(processor.Load("", true));
        EXPECT_EQ(processor.GetImageInformation().patientId, "P1");
        EXPECT_EQ(processor.GetImageInformation().columns, 0);
    }
}

TEST_F(Load, PartialLoadsReleaseEveryProcessor) {
    // Frame 2's load fails after frames 0 and 1 were made: the first main
    // processor and both frames go with the processor.
    proc2dtest::OfferUsualSteps();
    fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
    fakewsm::FailOn("LoadFrame", 4);
    {
        ImageProcessor processor("/i.dcm");
        EXPECT_FALSE(processor.Load("", true));
        // Four processors are still live: the main handle 1 and frames 2, 3 and 4. Handle 4 was
        // created before its load failed.
        EXPECT_EQ(fakewsm::LiveProcessors(), 4);
    }
    EXPECT_EQ(fakewsm::LiveProcessors(), 0);

    // Not loading the frames keeps the main processor, with empty frame slots.
    fakewsm::Reset();
    proc2dtest::OfferUsualSteps();
    fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
    {
        ImageProcessor processor("/i.dcm");
        // Loading without frames keeps a 0 slot for each of the three frames, and the main
        // processor stays on handle 1.
        ASSERT_TRUE(processor.Load("", false));
        EXPECT_EQ(processor.GetFrameHandles(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(processor.GetHandle(), 1);
    }
    EXPECT_EQ(fakewsm::LiveProcessors(), 0);
}

using Values = FakeLibraryTest;

// Before any value is scripted, reads answer false or a neutral value: frame count 1, 0, empty
// text or false.
TEST_F(Values, AnsweredOrNeutral) {
    auto processor = LoadMonochrome();
    int value = -3;
    float number = -3.0f;
    EXPECT_FALSE(processor->GetIntegerValue(WSM_INTEGER_ORIENTATION_FORM, value));
    EXPECT_EQ(processor->GetFrameCount(), 1);
    EXPECT_EQ(processor->GetIntegerValue38(), 0);
    EXPECT_EQ(processor->GetStringValue6(), "");
    EXPECT_FALSE(processor->GetPixelSpacing(number, number));
    EXPECT_EQ(processor->GetFloatValue4(), 0.0f);
    EXPECT_FALSE(processor->GetIntegerFlag2());

    fakewsm::SetIntegerValue(WSM_INTEGER_ORIENTATION_FORM, 195);
    fakewsm::SetIntegerValue(WSM_INTEGER_FLAG_2, 1);
    fakewsm::SetIntegerValue(WSM_INTEGER_FLAG_3, 0);
    fakewsm::SetFloatValue(WSM_FLOAT_SPACING_X, 0.1f);
    fakewsm::SetFloatValue(WSM_FLOAT_VALUE_4, 2.5f);
    fakewsm::SetFloatValue(WSM_FLOAT_VALUE_5, -1.5f);
    fakewsm::SetStringValue(WSM_STRING_DEVICE_VERSION, "v6");
    fakewsm::SetStringValue(WSM_STRING_IMAGE_TYPE, "INTRAORAL");
    fakewsm::SetStringValue(WSM_STRING_KIND_CODE, "CRIO");
    EXPECT_TRUE(processor->GetIntegerValue(WSM_INTEGER_ORIENTATION_FORM, value));
    EXPECT_EQ(value, 195);
    EXPECT_TRUE(processor->GetIntegerFlag2());
    EXPECT_FALSE(processor->GetIntegerFlag3());
    EXPECT_EQ(processor->GetFloatValue4(), 2.5f);
    EXPECT_EQ(processor->GetFloatValue5(), -1.5f);
    EXPECT_EQ(processor->GetStringValue6(), "v6");
    EXPECT_EQ(processor->GetImageType(), "INTRAORAL");
    EXPECT_EQ(processor->GetKindCode(), "CRIO");
    EXPECT_STREQ(processor->GetStringValue(WSM_STRING_KIND_CODE), "CRIO");

    float x = 0, y = 0;
    // Pixel spacing needs both X and Y; with only X set it answers false.
    EXPECT_FALSE(processor->GetPixelSpacing(x, y));  // only one of the two
    fakewsm::SetFloatValue(WSM_FLOAT_SPACING_Y, 0.2f);
    EXPECT_TRUE(processor->GetPixelSpacing(x, y));
    EXPECT_FLOAT_EQ(x, 0.1f);
    EXPECT_FLOAT_EQ(y, 0.2f);

    // SaveImage passes both of its arguments to the library unchanged.
    EXPECT_TRUE(processor->SaveImage(7, 8));
    EXPECT_EQ(CallsStartingWith("SaveImage"), (std::vector<std::string>{"SaveImage(7,8)"}));
}

using Algorithms = FakeLibraryTest;

// The counts and ids come from the steps the library offers. Step 5 and step 9 are not offered.
// Median has one algorithm, so index 1 fails.
TEST_F(Algorithms, StepsAndAlgorithmsOfTheLibrary) {
    auto processor = LoadMonochrome();
    EXPECT_EQ(processor->GetStepCount(), 5);
    EXPECT_TRUE(processor->HasStep(WSM_STEP_MEDIAN));
    EXPECT_FALSE(processor->HasStep(5));
    EXPECT_EQ(processor->GetStepAlgoCount(WSM_STEP_GEOMETRY), 3);
    EXPECT_EQ(processor->GetStepAlgoCount(9), 0);
    EXPECT_TRUE(processor->HasAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90));
    EXPECT_FALSE(processor->HasAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_MEDIAN));
    EXPECT_FALSE(processor->HasAlgo(5, WSM_ALGO_MEDIAN));
    int id = 0;
    EXPECT_TRUE(processor->GetStepAlgoId(WSM_STEP_MEDIAN, 0, id));
    EXPECT_EQ(id, WSM_ALGO_MEDIAN);
    EXPECT_FALSE(processor->GetStepAlgoId(WSM_STEP_MEDIAN, 1, id));
}

// A colour image is answered without asking the library. A monochrome image has all four maps even
// when the library lists none, but only the maps, not NEGATIVE.
TEST_F(Algorithms, ColourMapsExistExactlyForMonochromeImages) {
    auto colour = LoadColour();
    for (int algo : {WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2})
        EXPECT_FALSE(colour->HasAlgo(WSM_STEP_ADJUSTMENTS, algo));
    EXPECT_TRUE(fakewsm::Calls().empty()) << "answered without the library";
    colour.reset();

    fakewsm::Reset();
    auto mono = LoadMonochrome();
    fakewsm::SetSteps({});  // even a library that does not list them
    for (int algo : {WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2})
        EXPECT_TRUE(mono->HasAlgo(WSM_STEP_ADJUSTMENTS, algo));
    EXPECT_FALSE(mono->HasAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE));
}

// SetAlgo enables the algorithm, then sends the value only when the reported range is not empty.
// Disabling sends no value and keeps the old 40.
TEST_F(Algorithms, SetAlgoSetsAValueOnlyWithARange) {
    auto processor = LoadMonochrome();
    struct Case {
        int step, algorithm;
        bool enable;
        int value;
        bool expectedValue;
    };
    // Brightness has a range; the negative answers (0, 0); the median answers none.
    for (const Case& c : {Case{WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 40, true},
                          Case{WSM_STEP_ADJUSTMENTS, WSM_ALGO_NEGATIVE, true, 5, false},
                          Case{WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, true, 5, false}}) {
        fakewsm::ClearCalls();
        EXPECT_TRUE(processor->SetAlgo(c.step, c.algorithm, c.enable, c.value)) << c.algorithm;
        EXPECT_TRUE(fakewsm::IsEnabled(1, c.step, c.algorithm));
        EXPECT_EQ(CallsStartingWith("SetAlgoParameter").size(), c.expectedValue ? 1u : 0u) << c.algorithm;
        EXPECT_EQ(fakewsm::ParameterOf(1, c.step, c.algorithm), c.expectedValue ? c.value : 0);
    }
    fakewsm::ClearCalls();
    EXPECT_TRUE(processor->SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, false, 99));
    EXPECT_FALSE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS));
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 40);
    EXPECT_TRUE(CallsStartingWith("SetAlgoParameter").empty());

    // When enabling fails on handle 1, no value is sent, so contrast stays 0.
    fakewsm::FailOn("EnableAlgo", 1);
    EXPECT_FALSE(processor->SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, true, 10));
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), 0);
}

// SetAlgoParameterAll keeps going past a failing frame and answers false, so frames 2 and 4 still
// get 17. EnableAlgoAll stops at the failing frame, so frame 4 stays off.
TEST_F(Algorithms, AllFramesRulesForAFailingFrame) {
    auto processor = LoadMonochrome(3);
    ASSERT_EQ(processor->GetFrameHandles(), (std::vector<int>{2, 3, 4}));

    // A value goes on to the frames after a failing one.
    fakewsm::FailOn("SetAlgoParameter", 3);
    EXPECT_FALSE(processor->SetAlgoParameterAll(WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, 17));
    EXPECT_EQ(fakewsm::ParameterOf(2, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), 17);
    EXPECT_EQ(fakewsm::ParameterOf(4, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), 17);
    EXPECT_EQ(CallsStartingWith("SetAlgoParameter").size(), 3u);

    // Switching stops at it.
    fakewsm::FailOn("EnableAlgo", 3);
    EXPECT_FALSE(processor->EnableAlgoAll(WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, true));
    EXPECT_TRUE(fakewsm::IsEnabled(2, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN));
    EXPECT_FALSE(fakewsm::IsEnabled(4, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN));
    EXPECT_EQ(CallsStartingWith("EnableAlgo"),
              (std::vector<std::string>{CallText("EnableAlgo", {2, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 1}),
                                        CallText("EnableAlgo", {3, WSM_STEP_MEDIAN, WSM_ALGO_MEDIAN, 1})}));
}

TEST_F(Algorithms, FramesLeftUnloadedRefuseTheAllFramesCalls) {
    // Loading without the frames leaves a slot of 0 per frame: nothing over
    // all frames reaches the library, and each answers false.
    proc2dtest::OfferUsualSteps();
    fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, 3);
    fakewsm::SetImageInformation(InformationXml(4, 4, "RGB"));
    ImageProcessor processor("/i.dcm");
    ASSERT_TRUE(processor.Load("", false));
    ASSERT_EQ(processor.GetFrameHandles(), (std::vector<int>{0, 0, 0}));
    fakewsm::ClearCalls();
    EXPECT_FALSE(processor.EnableAlgoAll(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true));
    EXPECT_FALSE(processor.SetAlgoParameterAll(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 5));
    EXPECT_FALSE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 5));
    EXPECT_TRUE(CallsStartingWith("EnableAlgo").empty());
    EXPECT_TRUE(CallsStartingWith("SetAlgoParameter").empty());
    EXPECT_FALSE(processor.GetFrameImage(1, false).IsOk());
    // The main processor still answers for itself.
    EXPECT_TRUE(processor.EnableAlgoOn(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, -1));
}

// Index 1 is handle 3 and index 2 is handle 4. Index -1 means frame 0, where the mirror stays off.
// Indices 3, 5 and -2 are refused with no library call.
TEST_F(Algorithms, OneProcessorByIndex) {
    auto processor = LoadMonochrome(3);
    EXPECT_TRUE(processor->EnableAlgoOn(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, true, 1));
    EXPECT_TRUE(fakewsm::IsEnabled(3, WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR));
    EXPECT_TRUE(processor->IsAlgoEnabled(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, 1));
    EXPECT_FALSE(processor->IsAlgoEnabled(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, -1));  // main = frame 0
    EXPECT_TRUE(processor->SetAlgoParameterOn(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 9, 2));
    EXPECT_EQ(fakewsm::ParameterOf(4, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 9);
    fakewsm::ClearCalls();
    for (int index : {3, 5, -2}) {
        EXPECT_FALSE(processor->EnableAlgoOn(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, true, index));
        EXPECT_FALSE(processor->IsAlgoEnabled(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, index));
        EXPECT_FALSE(processor->SetAlgoParameterOn(WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 1, index));
        EXPECT_FALSE(processor->SetStateOn("s", index));
    }
    EXPECT_TRUE(fakewsm::Calls().empty());

    int minimum = 1, maximum = 1;
    // Hue reports -180 to 180. Colour map 3 and the mirror report no usable range.
    EXPECT_TRUE(processor->GetAlgoParameterRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, minimum, maximum));
    EXPECT_EQ(minimum, -180);
    EXPECT_EQ(maximum, 180);
    EXPECT_TRUE(processor->HasParameterRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE));
    EXPECT_FALSE(processor->HasParameterRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3));
    EXPECT_FALSE(processor->HasParameterRange(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR));
}

// A quarter turn swaps the display size both plain and not, while the image size stays 16 by 9.
TEST_F(Algorithms, DisplaySizeFollowsTheQuarterTurn) {
    auto processor = LoadMonochrome(1, 16, 9);
    EXPECT_EQ(processor->GetDisplaySize(false), wxSize(16, 9));
    ASSERT_TRUE(processor->SetAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, true, 0));
    EXPECT_EQ(processor->GetDisplaySize(false), wxSize(9, 16));
    EXPECT_EQ(processor->GetDisplaySize(true), wxSize(9, 16));
    EXPECT_EQ(processor->GetImageSize(), wxSize(16, 9));
}

// On a colour image, code 89 gives the window 125, 121 and 0, and code 1 resets brightness to 0.
TEST_F(Algorithms, DefaultWindowAndColourReset) {
    auto processor = LoadColour();
    fakewsm::SetIntegerValue(WSM_INTEGER_DEFAULT_WINDOW, 89);
    EXPECT_TRUE(processor->SetDefaultWindow());
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 125);
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST), 121);
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA), 0);
    fakewsm::SetIntegerValue(WSM_INTEGER_DEFAULT_WINDOW, 1);
    EXPECT_TRUE(processor->SetDefaultWindow());
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 0);

    int b = 1, c = 1, g = 1;
    // An unknown code answers false and sets all three outputs to 0.
    EXPECT_FALSE(proc2d::GetDefaultWindow(90, b, c, g));
    EXPECT_EQ(b + c + g, 0);
    EXPECT_TRUE(proc2d::GetDefaultWindow(88, b, c, g));
    EXPECT_EQ(b, 125);
    EXPECT_EQ(c, 121);

    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, false, 30);
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, false, -20);
    // On a colour image the reset enables soften, emboss, hue and saturation and sets each to 0.
    // On monochrome it enables soften but leaves hue and saturation off.
    EXPECT_TRUE(processor->ResetColorParameters());
    for (int algo : {WSM_ALGO_SOFTEN_SHARPEN, WSM_ALGO_EMBOSS, WSM_ALGO_HUE, WSM_ALGO_SATURATION}) {
        EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, algo)) << algo;
        EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, algo), 0) << algo;
    }
    processor.reset();

    fakewsm::Reset();
    auto mono = LoadMonochrome();
    EXPECT_TRUE(mono->ResetColorParameters());
    EXPECT_FALSE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE));
    EXPECT_FALSE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION));
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN));
}

using Features = FakeLibraryTest;

// The first candidate in the library's order wins. The filter step lists ALT9 before
// SHARPEN_MEDIUM, so kind 2 gets ALT9. Kinds 3, 10, 11 and -1 find nothing.
TEST_F(Features, KindsFindTheFirstCandidateInTheLibrarysOrder) {
    auto processor = LoadMonochrome();
    // The levels step offers LEVELS_ALT2 and AUTO_LEVELS; the filter step
    // SHARPEN_MEDIUM_ALT9, SHARPEN_MEDIUM_ALT1, SHARPEN_WEAK and SHARPEN_MEDIUM.
    struct Case {
        int kind;
        bool found;
        int step, algorithm;
    };
    for (const Case& c :
         {Case{0, true, WSM_STEP_LEVELS, WSM_ALGO_LEVELS_ALT2}, Case{1, true, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_WEAK},
          Case{2, true, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM_ALT9}, Case{3, false, 0, 0}, Case{10, false, 0, 0},
          Case{11, false, 0, 0}, Case{-1, false, 0, 0}}) {
        int step = 0, algorithm = 0;
        EXPECT_EQ(processor->FindAlgoForFeature(c.kind, step, algorithm), c.found) << c.kind;
        if (c.found) {
            EXPECT_EQ(step, c.step) << c.kind;
            EXPECT_EQ(algorithm, c.algorithm) << c.kind;
        }
    }
    const int list[] = {3, 4, proc2d::kListEnd, 5};
    EXPECT_TRUE(proc2d::IsInList(list, 4));
    // IsInList stops at kListEnd, so the 5 after it is never seen.
    EXPECT_FALSE(proc2d::IsInList(list, 5));  // past the end mark
}

TEST_F(Features, OperationsThroughTheFoundAlgorithm) {
    auto processor = LoadMonochrome();
    fakewsm::SetIntegerValue(WSM_INTEGER_DEFAULT_WINDOW, 88);
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 3);
    // Kind 0 enables its algorithm without touching the window, so brightness keeps the preset 3.
    EXPECT_TRUE(processor->EnableFeature(0, true));  // kind 0 leaves the window alone
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_LEVELS, WSM_ALGO_LEVELS_ALT2));
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 3);

    // Other kinds first apply default window code 88, which gives brightness 125.
    EXPECT_TRUE(processor->EnableFeature(2, true));  // other kinds reset the window first
    EXPECT_TRUE(fakewsm::IsEnabled(1, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM_ALT9));
    EXPECT_EQ(fakewsm::ParameterOf(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS), 125);
    EXPECT_TRUE(processor->IsFeatureEnabled(2));
    EXPECT_FALSE(processor->IsFeatureEnabled(1));
    EXPECT_TRUE(processor->HasFeature(1));
    EXPECT_FALSE(processor->HasFeature(5));

    EXPECT_TRUE(processor->SetFeatureParameter(1, 6));
    int value = 0;
    EXPECT_TRUE(processor->GetFeatureParameter(1, value));
    EXPECT_EQ(value, 6);
    // Kind 7 finds no algorithm, so reading, enabling and setting all fail.
    EXPECT_FALSE(processor->GetFeatureParameter(7, value));
    EXPECT_FALSE(processor->EnableFeature(7, true));
    EXPECT_FALSE(processor->SetFeatureParameter(7, 1));
}

TEST_F(Features, Summaries) {
    auto processor = LoadMonochrome();
    // Brightness, contrast and gamma enabled at 0 count as neither an adjustment nor a filter.
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, true, 0);
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST, true, 0);
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, true, 0);
    EXPECT_FALSE(processor->HasActiveAdjustment());
    EXPECT_FALSE(processor->HasActiveFilter());
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, false, 12);
    EXPECT_FALSE(processor->HasActiveAdjustment());  // a value without the switch
    fakewsm::Preset(1, WSM_STEP_ADJUSTMENTS, WSM_ALGO_SOFTEN_SHARPEN, true, 12);
    EXPECT_TRUE(processor->HasActiveAdjustment());
    fakewsm::Preset(1, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM, true, 0);
    EXPECT_TRUE(processor->HasActiveFilter());
}

// When the processor goes, both locals, 1001 on the main handle and 1002 on frame 1, are destroyed
// before the first processor is destroyed.
TEST_F(Features, LocalProcessorsGoBeforeTheProcessorsTheyWereMadeOn) {
    {
        auto processor = LoadMonochrome(2);
        ASSERT_NE(processor->GetLocal0(), 0);
        ASSERT_NE(processor->GetLocal1ForFrame(1), 0);
        fakewsm::ClearCalls();
    }
    const auto calls = fakewsm::Calls();
    const int lastLocal = std::max(FindCall(calls, "LocalDestroy(1001)"), FindCall(calls, "LocalDestroy(1002)"));
    EXPECT_GE(FindCall(calls, "LocalDestroy(1001)"), 0);
    EXPECT_GE(FindCall(calls, "LocalDestroy(1002)"), 0);
    EXPECT_LT(lastLocal, FindCall(calls, "Destroy("));
}

}  // namespace
