// The processing state: written and read back, files, reset, and every text
// of another form refused without a change.
#include <fstream>

#include "api_fixtures.h"

namespace wessomar_test {
namespace {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = WritePng(dir, "p.png", DistinctGrey(6, 4));
        ASSERT_NE(ImageProcessor2DLoadImage(source, path.c_str()), 0);
        ASSERT_NE(ImageProcessor2DLoadImage(target, path.c_str()), 0);
        // A state with switches and values in several steps.
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, 0, 10010, 1), 0);
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, 2, 20017, 1), 0);
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, 3, 20045, 1), 0);
        ASSERT_NE(ImageProcessor2DSetAlgoParameter(source, 3, 20045, -37), 0);
        ASSERT_NE(ImageProcessor2DSetAlgoParameter(source, 3, 20047, 12), 0);  // a value while off
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, 3, 20050, 1), 0);
    }

    std::string State(int handle) {
        const char* text = ImageProcessor2DGetState(handle);
        EXPECT_NE(text, nullptr);
        return text ? text : "";
    }

    testsupport::TempDir dir;
    std::string path;
    ProcessorHandle source, target;
};

TEST_F(StateTest, RoundTripGivesTheSameSettingsAndPicture) {
    const std::string state = State(source);
    ASSERT_NE(ImageProcessor2DSetState(target, state.c_str()), 0);
    EXPECT_EQ(State(target), state);
    int value = 0, enabled = 0;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(target, 3, 20047, &value), 0);
    EXPECT_EQ(value, 12);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(target, 3, 20047, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(target, 0, 10010, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    Bitmap a(ImageProcessor2DGetProcessedHBITMAP(source)), b(ImageProcessor2DGetProcessedHBITMAP(target));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SamePixels(PictureOf(a.get()), PictureOf(b.get())));
}

TEST_F(StateTest, TheTextHandedOutStaysUntilTheNextCall) {
    const char* first = ImageProcessor2DGetState(source);
    ASSERT_NE(first, nullptr);
    const std::string copy = first;
    ImageProcessor2DGetState(target);  // another handle does not disturb it
    EXPECT_EQ(std::string(first), copy);
    EXPECT_NE(copy.find("<ProcessingState"), std::string::npos);
}

TEST_F(StateTest, NamedAlgorithmsOnlyTheRestReturnToDefaults) {
    const char* text =
        "<?xml version=\"1.0\" ?>\n"
        "<ProcessingState version=\"1\">\n"
        "  <!-- brightness only -->\n"
        "  <Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\" value=\"5\"/></Step>\n"
        "</ProcessingState>\n";
    ASSERT_NE(ImageProcessor2DSetState(source, text), 0);
    int value = 0, enabled = 1;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(source, 3, 20045, &value), 0);
    EXPECT_EQ(value, 5);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(source, 0, 10010, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(source, 3, 20047, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(StateTest, TextOfAnotherFormIsRefusedAndChangesNothing) {
    const std::string before = State(source);
    const auto wrap = [](const std::string& steps) {
        return "<ProcessingState version=\"1\">" + steps + "</ProcessingState>";
    };
    const std::string algorithm = "<Algorithm id=\"20045\" enabled=\"1\" value=\"5\"/>";
    const std::string refused[] = {
        "",
        "hello",
        "<ProcessingState version=\"1\">",  // not closed
        "<Other version=\"1\"/>",
        "<ProcessingState/>",                 // no version
        "<ProcessingState version=\"2\"/>",
        wrap("<Step id=\"3\">" + algorithm + "</Step>") + "<ProcessingState version=\"1\"/>",
        wrap("<Step id=\"7\">" + algorithm + "</Step>"),
        wrap("<Step id=\"2\">" + algorithm + "</Step>"),  // brightness is no filter
        wrap("<Step id=\"3\"><Algorithm id=\"99999\" enabled=\"1\" value=\"0\"/></Step>"),
        wrap("<Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\" value=\"128\"/></Step>"),
        wrap("<Step id=\"3\"><Algorithm id=\"20045\" enabled=\"2\" value=\"0\"/></Step>"),
        wrap("<Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\" value=\"1.5\"/></Step>"),
        wrap("<Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\" value=\" 4\"/></Step>"),
        wrap("<Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\"/></Step>"),
        wrap("<Step id=\"0\"><Algorithm id=\"10008\" enabled=\"1\" value=\"1\"/></Step>"),  // on/off: 0 only
        wrap("<Step id=\"3\"><Other/></Step>"),
        wrap("<Step>" + algorithm + "</Step>"),
        wrap("<Step id=\"3\">" + algorithm + "</Step><Extra/>"),
        "text before " + wrap(""),
        // Nested far deeper than a state: refused without exhausting the stack.
        [] {
            std::string deep;
            for (int i = 0; i < 1000000; ++i) deep += "<a>";
            return deep;
        }(),
        wrap([] {
            std::string deep;
            for (int i = 0; i < 200000; ++i) deep += "<Step id=\"3\" note='>'>";
            return deep;
        }()),
    };
    for (const std::string& text : refused) {
        EXPECT_EQ(ImageProcessor2DSetState(source, text.c_str()), 0) << text.substr(0, 200);
        EXPECT_EQ(State(source), before) << text.substr(0, 200);
    }
}

TEST_F(StateTest, ResetSwitchesEverythingOffAtZero) {
    ASSERT_NE(ImageProcessor2DResetState(source), 0);
    EXPECT_EQ(State(source), State(target));
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(source));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), DistinctGrey(6, 4)));
}

TEST_F(StateTest, SavedAndLoadedThroughAFile) {
    const std::string file = (dir.Path() / "state.xml").string();
    ASSERT_NE(ImageProcessor2DSaveState(source, file.c_str()), 0);
    ASSERT_NE(ImageProcessor2DLoadState(target, file.c_str()), 0);
    EXPECT_EQ(State(target), State(source));

    const std::string before = State(target);
    const std::string junk = dir.Write("junk.xml", "<ProcessingState version=\"1\"><Step");
    EXPECT_EQ(ImageProcessor2DLoadState(target, junk.c_str()), 0);
    EXPECT_EQ(ImageProcessor2DLoadState(target, (dir.Str() + "/missing.xml").c_str()), 0);
    EXPECT_EQ(ImageProcessor2DSaveState(target, (dir.Str() + "/no/such/folder/s.xml").c_str()), 0);
    EXPECT_EQ(State(target), before);
}

}  // namespace
}  // namespace wessomar_test
