// Handles and the boundary: unknown handles and null out pointers answer 0 or
// null, failed loads change nothing, and the shared library exports exactly
// the entry points.
#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "api_fixtures.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

// Every entry point that takes a processor handle, called on one handle with
// valid out pointers; each must answer 0 / null for an unknown handle.
std::vector<std::pair<const char*, std::function<bool(int)>>> ProcessorCalls() {
    // Statics let the captureless lambdas share out variables; their contents are never checked
    // here, only whether each call answers 0 or null.
    static int i1, i2;
    static float f;
    static const char* text;
    return {
        {"LoadImage",
         [](int h) {
             // The path does not exist, so this lambda answers false on a live handle too; what it
             // shows here is only that an unknown handle does not crash the load.
             return ImageProcessor2DLoadImage(h, "/nonexistent.png") != 0;
         }},
        {"GetImageInformation",
         [](int h) {
             return ImageProcessor2DGetImageInformation(h) != nullptr;
         }},
        {"GetStepCount",
         [](int h) {
             return ImageProcessor2DGetStepCount(h, &i1) != 0;
         }},
        {"GetStepId",
         [](int h) {
             return ImageProcessor2DGetStepId(h, 0, &i1) != 0;
         }},
        {"IsStepInExclusiveMode",
         [](int h) {
             return ImageProcessor2DIsStepInExclusiveMode(h, 0, &i1) != 0;
         }},
        {"GetStepAlgoCount",
         [](int h) {
             // Step and algorithm ids are valid, so a non-zero answer could come only from the
             // handle being taken as known.
             return ImageProcessor2DGetStepAlgoCount(h, WSM_STEP_ADJUSTMENTS, &i1) != 0;
         }},
        {"GetStepAlgoId",
         [](int h) {
             return ImageProcessor2DGetStepAlgoId(h, WSM_STEP_ADJUSTMENTS, 0, &i1) != 0;
         }},
        {"GetAlgoParameter",
         [](int h) {
             return ImageProcessor2DGetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &i1) != 0;
         }},
        {"GetAlgoParameterRange",
         [](int h) {
             return ImageProcessor2DGetAlgoParameterRange(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &i1, &i2) != 0;
         }},
        {"SetAlgoParameter",
         [](int h) {
             return ImageProcessor2DSetAlgoParameter(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 5) != 0;
         }},
        {"EnableAlgo",
         [](int h) {
             return ImageProcessor2DEnableAlgo(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 1) != 0;
         }},
        {"IsAlgoEnabled",
         [](int h) {
             return ImageProcessor2DIsAlgoEnabled(h, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &i1) != 0;
         }},
        {"GetState",
         [](int h) {
             return ImageProcessor2DGetState(h) != nullptr;
         }},
        {"ResetState",
         [](int h) {
             return ImageProcessor2DResetState(h) != 0;
         }},
        {"GetProcessedHBITMAP",
         [](int h) {
             return ImageProcessor2DGetProcessedHBITMAP(h) != nullptr;
         }},
        {"GetOriginalHBITMAP",
         [](int h) {
             return ImageProcessor2DGetOriginalHBITMAP(h) != nullptr;
         }},
        {"GetIntegerValue",
         [](int h) {
             return ImageProcessor2DGetIntegerValue(h, WSM_INTEGER_FRAME_COUNT, &i1) != 0;
         }},
        {"GetFloatValue",
         [](int h) {
             return ImageProcessor2DGetFloatValue(h, WSM_FLOAT_SPACING_X, &f) != 0;
         }},
        {"GetStringValue",
         [](int h) {
             return ImageProcessor2DGetStringValue(h, WSM_STRING_KIND_CODE) != nullptr;
         }},
        {"LocalCreate",
         [](int h) {
             // Kind 0 at 100 x 100 is a size the creation limits accept, so only the processor
             // handle can make this fail.
             return LocalProcessor2DCreate(h, 0, 100, 100) != 0;
         }},
        {"PurgeBuffers",
         [](int h) {
             return ImageProcessor2DPurgeBuffers(h) != 0;
         }},
        {"PurgeBuffersFromStep",
         [](int h) {
             return ImageProcessor2DPurgeBuffersFromStep(h, 2) != 0;
         }},
        {"SetState",
         [](int h) {
             // On an unknown handle GetState answers null, so this passes a null state as well as
             // an unknown handle; both must be refused.
             return ImageProcessor2DSetState(h, ImageProcessor2DGetState(h)) != 0;
         }},
        {"Info",
         [&](int) {
             // Info takes no handle, so the argument is ignored; the unknown key makes it answer 0
             // on every pass through the handle list.
             return ImageProcessor2DInfo("nokey", &text) != 0;
         }},
    };
}

TEST(HandleTest, ZeroUnknownAndDestroyedHandlesAnswerNothing) {
    // A live processor is needed only so that a local processor exists whose handle can be tried
    // as a processor handle.
    ProcessorHandle live;
    const int destroyed = ImageProcessor2DCreate();
    ASSERT_NE(destroyed, 0);
    ImageProcessor2DDestroy(destroyed);
    // Destroying an already destroyed handle must not crash or disturb other processors.
    ImageProcessor2DDestroy(destroyed);  // twice: harmless
    const int local = LocalProcessor2DCreate(live, 0, 100, 100);
    ASSERT_NE(local, 0);

    // Zero, a negative value, a large number never handed out, a destroyed handle and a local
    // processor's handle must all be treated as unknown by every processor call.
    for (int handle : {0, -1, 123456789, destroyed, local}) {
        for (const auto& [name, call] : ProcessorCalls()) {
            // The streamed name and handle show which call and which handle broke when one answers
            // something.
            EXPECT_FALSE(call(handle)) << name << " on handle " << handle;
        }
    }
    // Destroying handle 0 or a never issued handle must pass without effect.
    ImageProcessor2DDestroy(0);
    ImageProcessor2DDestroy(987654);
    LocalProcessor2DDestroy(local);
}

TEST(HandleTest, HandlesAreDistinctAndNotReusedAtOnce) {
    const int a = ImageProcessor2DCreate();
    const int b = ImageProcessor2DCreate();
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    ImageProcessor2DDestroy(a);
    const int c = ImageProcessor2DCreate();
    // A freshly destroyed handle must not come back from the next Create, so a stale copy of a
    // cannot reach the new processor.
    EXPECT_NE(c, a);
    ImageProcessor2DDestroy(b);
    ImageProcessor2DDestroy(c);
}

TEST(HandleTest, NullOutPointersAnswerZero) {
    ProcessorHandle p;
    testsupport::TempDir dir;
    // An image is loaded first so that each failure below comes from the null pointer alone, not
    // from a missing picture.
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "p.png", DistinctGrey(4, 4)).c_str()), 0);
    int value = 0;
    EXPECT_EQ(ImageProcessor2DGetStepCount(p, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetStepId(p, 0, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DIsStepInExclusiveMode(p, 0, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoCount(p, WSM_STEP_GEOMETRY, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetStepAlgoId(p, WSM_STEP_GEOMETRY, 0, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetAlgoParameter(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, nullptr), 0);
    // Both range outputs are required: a null in either position alone makes the call answer 0.
    EXPECT_EQ(ImageProcessor2DGetAlgoParameterRange(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, nullptr, &value), 0);
    EXPECT_EQ(ImageProcessor2DGetAlgoParameterRange(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &value, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DIsAlgoEnabled(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetIntegerValue(p, WSM_INTEGER_FRAME_COUNT, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DGetFloatValue(p, WSM_FLOAT_SPACING_X, nullptr), 0);
    // Null paths for image and frame loads, and null state texts for SetState, LoadState and
    // SaveState, are all refused.
    EXPECT_EQ(ImageProcessor2DLoadImage(p, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DLoadFrame(p, nullptr, 0), 0);
    EXPECT_EQ(ImageProcessor2DSetState(p, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DLoadState(p, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DSaveState(p, nullptr), 0);
    EXPECT_EQ(ImageProcessor2DInfo(nullptr, nullptr), 0);
    const char* text = nullptr;
    EXPECT_EQ(ImageProcessor2DInfo("apiversion", nullptr), 0);
    EXPECT_EQ(ImageProcessor2DInfo(nullptr, &text), 0);
}

TEST(HandleTest, AProcessorWithoutImageHasStepsButNoPicturesValuesOrInformation) {
    ProcessorHandle p;
    int count = 0, value = 0;
    EXPECT_NE(ImageProcessor2DGetStepCount(p, &count), 0);
    // The step list does not depend on an image: five steps exist right after Create.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ImageProcessor2DGetProcessedHBITMAP(p), nullptr);
    EXPECT_EQ(ImageProcessor2DGetOriginalHBITMAP(p), nullptr);
    // The frame count, the information text and the kind code all come from a loaded file, so each
    // one fails or is null before any load.
    EXPECT_EQ(ImageProcessor2DGetIntegerValue(p, WSM_INTEGER_FRAME_COUNT, &value), 0);
    EXPECT_EQ(ImageProcessor2DGetImageInformation(p), nullptr);
    EXPECT_EQ(ImageProcessor2DGetStringValue(p, WSM_STRING_KIND_CODE), nullptr);
}

TEST(HandleTest, FailedLoadsAnswerZeroAndKeepTheImageLoadedBefore) {
    testsupport::TempDir dir;
    const cv::Mat picture = DistinctGrey(4, 3);
    const std::string good = WritePng(dir, "good.png", picture);
    // The file has a .dcm name but holds plain text, so decoding must fail whatever the extension
    // suggests.
    const std::string text = dir.Write("text.dcm", "this is no image at all\n");
    const std::string empty = dir.Write("empty.png", "");

    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, good.c_str()), 0);
    // Bad inputs in order: an empty path, a text file, a zero-byte file, a path that does not
    // exist, and a directory.
    for (const std::string& bad : {std::string(), text, empty, dir.Str() + "/missing.png", dir.Str()}) {
        EXPECT_EQ(ImageProcessor2DLoadImage(p, bad.c_str()), 0) << bad;
        // The Ex form with flags 0 must refuse the same inputs as the plain load.
        EXPECT_EQ(ImageProcessor2DLoadImageEx(p, bad.c_str(), 0), 0) << bad;
    }
    // A one-frame PNG has only frame 0, so both index -1 and index 1 are out of range.
    EXPECT_EQ(ImageProcessor2DLoadFrame(p, good.c_str(), -1), 0);
    EXPECT_EQ(ImageProcessor2DLoadFrame(p, good.c_str(), 1), 0);  // one frame only

    // After all the failed loads the processed bitmap must still hold the first picture pixel for
    // pixel, showing a failed load leaves the loaded image in place.
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(p));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), picture));
}

// The load flags name nothing: any value loads as the plain entry points do.
TEST(HandleTest, LoadFlagsAreIgnored) {
    testsupport::TempDir dir;
    const cv::Mat picture = DistinctGrey(5, 4);
    const std::string path = WritePng(dir, "p.png", picture);
    // The flag values cover zero, one, all bits set (-1) and the largest int; each must behave
    // like the plain entry points.
    for (int flags : {0, 1, -1, 0x7fffffff}) {
        // Fresh processors on each pass keep one flag value's result from hiding another's.
        ProcessorHandle image, frame;
        EXPECT_NE(ImageProcessor2DLoadImageEx(image, path.c_str(), flags), 0) << flags;
        EXPECT_NE(ImageProcessor2DLoadFrameEx(frame, path.c_str(), 0, flags), 0) << flags;
        // The refused frame 1 comes after frame 0 has loaded, so the check at 224 also shows that
        // this failure left frame 0's picture in place.
        EXPECT_EQ(ImageProcessor2DLoadFrameEx(frame, path.c_str(), 1, flags), 0) << flags;  // one frame only
        for (int handle : {image.get(), frame.get()}) {
            Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(handle));
            ASSERT_TRUE(bitmap) << flags;
            EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), picture)) << flags;
        }
    }
}

// A call that answers 0 or null writes none of its out values, so a caller may
// preset them to its own defaults.
TEST(HandleTest, FailedCallsLeaveTheirOutValuesAsTheyWere) {
    testsupport::TempDir dir;
    ProcessorHandle p;
    ASSERT_NE(ImageProcessor2DLoadImage(p, WritePng(dir, "p.png", DistinctGrey(8, 8)).c_str()), 0);
    // A contrast window at 64 x 64, the smallest size creation allows, gives local cases that fail
    // only because of the id or point asked for.
    const int local = LocalProcessor2DCreate(p, WSM_LOCAL_CONTRAST_WINDOW, 64, 64);
    ASSERT_NE(local, 0);
    // 999 is used as step, algorithm index, algorithm id, value id and local parameter index
    // alike.
    constexpr int kUnknown = 999;  // no step, algorithm, value or parameter has this id
    constexpr int kSentinel = -12345;
    constexpr float kFloatSentinel = -1.5f;
    const char* const textSentinel = "sentinel";
    // Every case writes into these shared variables, so each must be reset before its case runs,
    // as the loop at 320 does.
    int a = 0, b = 0;
    float f = 0.0f;
    const char* text = nullptr;
    const struct {
        const char* name;
        std::function<bool()> succeeds;
    } cases[] = {
        {"GetStepCount of handle 0",
         [&] {
             return ImageProcessor2DGetStepCount(0, &a) != 0;
         }},
        {"GetStepId past the last",
         [&] {
             // WSM_STEP_COUNT serves as the step index just past the last valid one.
             return ImageProcessor2DGetStepId(p, WSM_STEP_COUNT, &a) != 0;
         }},
        {"IsStepInExclusiveMode of an unknown step",
         [&] {
             return ImageProcessor2DIsStepInExclusiveMode(p, kUnknown, &a) != 0;
         }},
        {"GetStepAlgoCount of an unknown step",
         [&] {
             return ImageProcessor2DGetStepAlgoCount(p, kUnknown, &a) != 0;
         }},
        {"GetStepAlgoId past the last",
         [&] {
             return ImageProcessor2DGetStepAlgoId(p, WSM_STEP_GEOMETRY, kUnknown, &a) != 0;
         }},
        {"GetAlgoParameter of an unknown algorithm",
         [&] {
             return ImageProcessor2DGetAlgoParameter(p, WSM_STEP_ADJUSTMENTS, kUnknown, &a) != 0;
         }},
        {"GetAlgoParameter of a colour algorithm on a grey image",
         [&] {
             // Hue is offered only for colour images, so the grey picture loaded above makes this
             // a failed read.
             return ImageProcessor2DGetAlgoParameter(p, WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, &a) != 0;
         }},
        {"GetAlgoParameterRange of an unknown algorithm",
         [&] {
             return ImageProcessor2DGetAlgoParameterRange(p, WSM_STEP_ADJUSTMENTS, kUnknown, &a, &b) != 0;
         }},
        {"IsAlgoEnabled of an unknown algorithm",
         [&] {
             return ImageProcessor2DIsAlgoEnabled(p, WSM_STEP_ADJUSTMENTS, kUnknown, &a) != 0;
         }},
        {"GetIntegerValue the image lacks",
         [&] {
             // The same unknown id used as an integer value id must also answer 0.
             return ImageProcessor2DGetIntegerValue(p, kUnknown, &a) != 0;
         }},
        {"GetFloatValue the image lacks",
         [&] {
             return ImageProcessor2DGetFloatValue(p, kUnknown, &f) != 0;
         }},
        {"local GetParameterCount of local 0",
         [&] {
             return LocalProcessor2DGetParameterCount(0, &a) != 0;
         }},
        {"local GetParameterId past the last",
         [&] {
             return LocalProcessor2DGetParameterId(local, kUnknown, &a) != 0;
         }},
        {"local GetParameter zoom of a contrast window",
         [&] {
             // Zoom belongs to the magnifier kind; a contrast window does not have it, though the
             // id itself is a known one.
             return LocalProcessor2DGetParameter(local, WSM_LOCAL_ZOOM, &a) != 0;
         }},
        {"local GetParameterRange zoom of a contrast window",
         [&] {
             return LocalProcessor2DGetParameterRange(local, WSM_LOCAL_ZOOM, &a, &b) != 0;
         }},
        {"local Execute outside the picture",
         [&] {
             // x = -1 lies left of the picture, so Execute answers null and must leave the width
             // and height outputs alone.
             return LocalProcessor2DExecute(local, -1, 0, &a, &b) != nullptr;
         }},
        {"Info of an unknown key",
         [&] {
             return ImageProcessor2DInfo("nokey", &text) != 0;
         }},
    };
    for (const auto& c : cases) {
        // All outputs are preset before each case so a write by the case shows even on outputs it
        // was not given.
        a = b = kSentinel;
        f = kFloatSentinel;
        text = textSentinel;
        // Each case must fail, and then every sentinel, not just the ones the case used, must read
        // back unchanged.
        EXPECT_FALSE(c.succeeds()) << c.name;
        EXPECT_EQ(a, kSentinel) << c.name;
        EXPECT_EQ(b, kSentinel) << c.name;
        EXPECT_EQ(f, kFloatSentinel) << c.name;
        EXPECT_EQ(text, textSentinel) << c.name;
    }
    // The local processor is released by hand; it is not tied to the ProcessorHandle p.
    LocalProcessor2DDestroy(local);
}

TEST(HandleTest, ValuesAndInformationAreForwardedFromTheDecodedFile) {
    testsupport::TempDir dir;
    ProcessorHandle grey, colour;
    ASSERT_NE(ImageProcessor2DLoadImage(grey, WritePng(dir, "g.png", DistinctGrey(4, 3)).c_str()), 0);
    // The colour picture is loaded through LoadFrameEx with frame 0 and flags 0, so the values
    // below are checked on both load paths.
    ASSERT_NE(ImageProcessor2DLoadFrameEx(colour, WritePng(dir, "c.png", DistinctColour(4, 3)).c_str(), 0, 0), 0);

    int frames = 0;
    EXPECT_NE(ImageProcessor2DGetIntegerValue(grey, WSM_INTEGER_FRAME_COUNT, &frames), 0);
    // A PNG holds one frame, so the frame count forwarded from it is 1.
    EXPECT_EQ(frames, 1);
    ASSERT_NE(ImageProcessor2DGetStringValue(grey, WSM_STRING_KIND_CODE), nullptr);
    // The grey picture answers kind code "SC" and the colour picture "VL".
    EXPECT_STREQ(ImageProcessor2DGetStringValue(grey, WSM_STRING_KIND_CODE), "SC");
    EXPECT_STREQ(ImageProcessor2DGetStringValue(colour, WSM_STRING_KIND_CODE), "VL");
    float spacing = 0.0f;
    // A plain PNG carries no pixel spacing, so the float value is refused rather than made up.
    EXPECT_EQ(ImageProcessor2DGetFloatValue(grey, WSM_FLOAT_SPACING_X, &spacing), 0);  // an ordinary file has none
    // An unknown string value id answers null, not an empty text.
    EXPECT_EQ(ImageProcessor2DGetStringValue(grey, 12345), nullptr);
    const char* information = ImageProcessor2DGetImageInformation(grey);
    ASSERT_NE(information, nullptr);
    // The information text of the grey image must contain the word MONOCHROME2.
    EXPECT_NE(std::string(information).find("MONOCHROME2"), std::string::npos);
}

TEST(HandleTest, InfoAnswersTheVersionTexts) {
    const char* text = nullptr;
    ASSERT_NE(ImageProcessor2DInfo("apiversion", &text), 0);
    // The API version text is exactly "1.0"; the library version text only has to be non-empty.
    EXPECT_STREQ(text, "1.0");
    ASSERT_NE(ImageProcessor2DInfo("dllversion", &text), 0);
    EXPECT_STRNE(text, "");
    // Only the listed keys are known; "colour" is refused.
    EXPECT_EQ(ImageProcessor2DInfo("colour", &text), 0);
}

// SaveImage is exported but answers 0 for handle 1 with flags 0.
TEST(HandleTest, SavingAnImageIsNotOffered) { EXPECT_EQ(ImageProcessor2DSaveImage(1, 0), 0); }

TEST(SharedLibraryTest, ExportsExactlyTheEntryPoints) {
    // RTLD_NOW resolves every symbol when the library opens, so an unresolved dependency fails
    // here; RTLD_LOCAL keeps its symbols out of the global lookup scope.
    void* library = dlopen(WESSOMAR_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* names[] = {"ImageProcessor2DCreate",
                           "ImageProcessor2DDestroy",
                           "ImageProcessor2DLoadImage",
                           "ImageProcessor2DLoadImageEx",
                           "ImageProcessor2DLoadFrame",
                           "ImageProcessor2DLoadFrameEx",
                           "ImageProcessor2DGetImageInformation",
                           "ImageProcessor2DSaveImage",
                           "ImageProcessor2DGetStepCount",
                           "ImageProcessor2DGetStepId",
                           "ImageProcessor2DIsStepInExclusiveMode",
                           "ImageProcessor2DGetStepAlgoCount",
                           "ImageProcessor2DGetStepAlgoId",
                           "ImageProcessor2DGetAlgoParameter",
                           "ImageProcessor2DGetAlgoParameterRange",
                           "ImageProcessor2DSetAlgoParameter",
                           "ImageProcessor2DEnableAlgo",
                           "ImageProcessor2DIsAlgoEnabled",
                           "ImageProcessor2DLoadState",
                           "ImageProcessor2DSaveState",
                           "ImageProcessor2DSetState",
                           "ImageProcessor2DGetState",
                           "ImageProcessor2DResetState",
                           "ImageProcessor2DGetOriginalHBITMAP",
                           "ImageProcessor2DGetProcessedHBITMAP",
                           "ImageProcessor2DGetIntegerValue",
                           "ImageProcessor2DGetFloatValue",
                           "ImageProcessor2DGetStringValue",
                           "LocalProcessor2DCreate",
                           "LocalProcessor2DDestroy",
                           "LocalProcessor2DGetParameterCount",
                           "LocalProcessor2DGetParameterId",
                           "LocalProcessor2DGetParameter",
                           "LocalProcessor2DGetParameterRange",
                           "LocalProcessor2DSetParameter",
                           "LocalProcessor2DExecute",
                           "ImageProcessor2DInfo",
                           "ImageProcessor2DPurgeBuffers",
                           "ImageProcessor2DPurgeBuffersFromStep"};
    // Tying the list's length to WSM_ENTRY_POINT_COUNT stops the build when an entry point is
    // added to the header but not to this list.
    static_assert(std::size(names) == WSM_ENTRY_POINT_COUNT, "every entry point of the header is looked for");
    // dlsym finds only exported symbols, so each name must be visible from the library itself.
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The inner parts stay inside.
    EXPECT_EQ(dlsym(library, "_ZN8wessomar14AllocateBitmapEiii"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8wessomar10DecodeFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiPS5_"),
              nullptr);

    // And it works on its own: a processor made and released through it.
    auto create = reinterpret_cast<int (*)()>(dlsym(library, "ImageProcessor2DCreate"));
    auto destroy = reinterpret_cast<void (*)(int)>(dlsym(library, "ImageProcessor2DDestroy"));
    auto stepCount = reinterpret_cast<int (*)(int, int*)>(dlsym(library, "ImageProcessor2DGetStepCount"));
    ASSERT_TRUE(create && destroy && stepCount);
    const int handle = create();
    int count = 0;
    // A processor made through the dlopen handle must answer five steps, just as the directly
    // linked calls do.
    EXPECT_NE(stepCount(handle, &count), 0);
    EXPECT_EQ(count, 5);
    destroy(handle);
    // The processor is destroyed before dlclose so its cleanup runs while the library's code is
    // still loaded.
    dlclose(library);
}

}  // namespace
}  // namespace wessomar_test
