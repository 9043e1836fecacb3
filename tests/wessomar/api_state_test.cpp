// The processing state: written and read back, files, reset, and every text
// of another form refused without a change.
#include <algorithm>
#include <fstream>

#include <tinyxml.h>

#include "api_fixtures.h"
#include "wessomar/ids.h"
#include "xmldepth/xml_depth.h"

namespace wessomar_test {
namespace {

// Elements nested `levels` deep, left open.
std::string Nested(int levels) {
    std::string text;
    // Each "<s>" is three characters, so one reserve covers the whole text, 3,000,000 characters
    // for a million levels.
    text.reserve(static_cast<std::size_t>(levels) * 3);
    for (int i = 0; i < levels; ++i) text += "<s>";
    return text;
}

// The deepest element nesting of what the XML library parsed.
int ParsedDepth(const TiXmlNode& node) {
    // Only element children add depth; text, comments and declarations do not. A node with no
    // element children gives 0, so a document with one top-level element measures 1.
    int deepest = 0;
    for (const TiXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->ToElement() != nullptr) deepest = std::max(deepest, 1 + ParsedDepth(*child));
    }
    return deepest;
}

// Source and target load the same 6x4 grey PNG. Only source gets settings, so target keeps its
// defaults and serves as the reference for a reset.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = WritePng(dir, "p.png", DistinctGrey(6, 4));
        ASSERT_NE(ImageProcessor2DLoadImage(source, path.c_str()), 0);
        ASSERT_NE(ImageProcessor2DLoadImage(target, path.c_str()), 0);
        // A state with switches and values in several steps.
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, 1), 0);
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM, 1), 0);
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, 1), 0);
        ASSERT_NE(ImageProcessor2DSetAlgoParameter(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, -37), 0);
        ASSERT_NE(ImageProcessor2DSetAlgoParameter(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, 12),
                  0);  // a value while off
        ASSERT_NE(ImageProcessor2DEnableAlgo(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4, 1), 0);
    }

    // Copies the returned text into a std::string; a null pointer records a failure and gives an
    // empty string.
    std::string State(int handle) {
        const char* text = ImageProcessor2DGetState(handle);
        EXPECT_NE(text, nullptr);
        return text ? text : "";
    }

    testsupport::TempDir dir;
    std::string path;
    ProcessorHandle source, target;
};

// Applying source's text to target must reproduce the same text. It must also carry over gamma's
// value 12 while gamma stays disabled, keep the rotation on and give identical pixels.
TEST_F(StateTest, RoundTripGivesTheSameSettingsAndPicture) {
    const std::string state = State(source);
    ASSERT_NE(ImageProcessor2DSetState(target, state.c_str()), 0);
    EXPECT_EQ(State(target), state);
    int value = 0, enabled = 0;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(target, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, &value), 0);
    EXPECT_EQ(value, 12);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(target, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(target, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    Bitmap a(ImageProcessor2DGetProcessedHBITMAP(source)), b(ImageProcessor2DGetProcessedHBITMAP(target));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SamePixels(PictureOf(a.get()), PictureOf(b.get())));
}

TEST_F(StateTest, TheTextHandedOutStaysUntilTheNextCall) {
    // The pointer from source is read again after a GetState call on target, and it must still
    // hold the same text.
    const char* first = ImageProcessor2DGetState(source);
    ASSERT_NE(first, nullptr);
    const std::string copy = first;
    ImageProcessor2DGetState(target);  // another handle does not disturb it
    EXPECT_EQ(std::string(first), copy);
    EXPECT_NE(copy.find("<ProcessingState"), std::string::npos);
}

TEST_F(StateTest, NamedAlgorithmsOnlyTheRestReturnToDefaults) {
    // The text names only step 3, algorithm 20045, which brightness reads back below, and it
    // includes an XML comment.
    const char* text =
        "<?xml version=\"1.0\" ?>\n"
        "<ProcessingState version=\"1\">\n"
        "  <!-- brightness only -->\n"
        "  <Step id=\"3\"><Algorithm id=\"20045\" enabled=\"1\" value=\"5\"/></Step>\n"
        "</ProcessingState>\n";
    ASSERT_NE(ImageProcessor2DSetState(source, text), 0);
    // The starting values differ from the expected ones, so a call that did not write its output
    // would fail the check.
    int value = 0, enabled = 1;
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS, &value), 0);
    EXPECT_EQ(value, 5);
    // The rotation and gamma value set in SetUp are not named in the text, so they must be back at
    // off and 0.
    ASSERT_NE(ImageProcessor2DIsAlgoEnabled(source, WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_NE(ImageProcessor2DGetAlgoParameter(source, WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA, &value), 0);
    EXPECT_EQ(value, 0);
}

// Each refused text must return 0 and leave the state text as it was. The list covers non-XML and
// unclosed text, a wrong root or version, a second root, an unknown step, an algorithm in the
// wrong step, an unknown algorithm, out-of-range, non-integer, padded or missing values, a nonzero
// value for an on/off algorithm, unknown elements, leading text and deep nesting.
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
        "<ProcessingState/>",  // no version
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
            // A million unclosed elements, about three megabytes of text.
            for (int i = 0; i < 1000000; ++i) deep += "<a>";
            return deep;
        }(),
        wrap([] {
            std::string deep;
            // The quoted '>' inside the attribute must not end the tag for the nesting count.
            for (int i = 0; i < 200000; ++i) deep += "<Step id=\"3\" note='>'>";
            return deep;
        }()),
        // Deep nesting behind forms the parser ends earlier than they look:
        // a processing instruction ends at its first '>', not at "?>"; a
        // UTF-8 lead byte must not make a value swallow its closing quote.
        wrap("<?x " + Nested(1000000) + "?>"),
        "<ProcessingState version=\"1\" v=\"\xF0\" w=\">" + Nested(1000000),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcessingState version=\"1\" v=\"\xF0\" w=\">" + Nested(1000000),
    };
    for (const std::string& text : refused) {
        // Messages are cut to 200 characters so the megabyte texts do not flood the output.
        EXPECT_EQ(ImageProcessor2DSetState(source, text.c_str()), 0) << text.substr(0, 200);
        EXPECT_EQ(State(source), before) << text.substr(0, 200);
    }
}

// After a reset, source's state text must equal that of the untouched target, and its picture must
// be the loaded one.
TEST_F(StateTest, ResetSwitchesEverythingOffAtZero) {
    ASSERT_NE(ImageProcessor2DResetState(source), 0);
    EXPECT_EQ(State(source), State(target));
    Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(source));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), DistinctGrey(6, 4)));
}

// A state saved by source and loaded into target gives the same text. After that, a truncated
// file, a missing file and an unwritable folder each return 0 and leave target unchanged.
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

// The depth measured before parsing is the depth the parser reaches: exactly
// for texts it reads through, never less for texts it stops in.
TEST(StateDepth, MeasuresWhatTheParserReads) {
    // The measured depth must accept exactly c.depth and reject one less. Parsing with that limit
    // must succeed. Where the parser reads the whole text, its tree has the same depth; where it
    // stops early, as after the DOCTYPE, the tree is shallower.
    struct Case {
        const char* name;
        std::string text;
        int depth;     // as measured
        bool reached;  // the parser reaches it too (it stops early in the others)
    };
    const Case cases[] = {
        {"flat", "<a/><b></b>", 1, true},
        {"three", "<a><b><c/></b><b><c></c></b></a>", 3, true},
        {"empty tags", "<a><b/><b /><b x=\"/\"/></a>", 2, true},
        {"comment", "<a><!-- <b><c><d> --></a>", 1, true},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", 1, true},
        {"quoted values", "<a x=\"<b><c>\" y='\"<d>'></a>", 1, true},
        {"doctype to its first >", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b></b></a>", 2, false},
        {"processing instruction to its first >", "<?x <a><b>?><c/>", 2, true},
        {"processing instruction inside", "<r><?x <a><b><c>?></c></b></a></r>", 3, true},
        {"declaration value", "<?xml version=\"><!--\" ?><a><b><c/></b></a>", 3, true},
        {"declaration other words", "<?xml foo=\"><a><b>", 2, true},
        {"lead byte before a quote", "<a v=\"\xF0\" w=\"><b><c>", 1, true},
        {"lead byte in text", "<a>\xF0<b><c></c></b></a>", 3, true},
        {"byte order mark", "\xEF\xBB\xBF<a><b/></a>", 2, true},
        {"stray end tags", "</a></b><a><b/></a>", 2, true},
        {"text with brackets", "<a>1 < 2 > 0<b/></a>", 2, true},
        {"non-ASCII element names", "<a><\xC3\xA9><\x7F/></\xC3\xA9></a>", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(xmldepth::XmlNestingWithin(c.text, c.depth));
        EXPECT_FALSE(xmldepth::XmlNestingWithin(c.text, c.depth - 1));
        TiXmlDocument document;
        ASSERT_TRUE(xmldepth::ParseXmlWithinDepth(c.text, c.depth, document));
        if (c.reached) {
            EXPECT_EQ(ParsedDepth(document), c.depth);
        } else {
            EXPECT_LT(ParsedDepth(document), c.depth);
        }
    }
    // The same forms deep: the hidden nesting is refused before the parser
    // sees it, and a quote after a lead byte stays a quote for the parser too.
    TiXmlDocument instruction;
    // The processing instruction hides 100000 levels; it is refused at limit 16, and the document
    // is left with no child.
    EXPECT_FALSE(xmldepth::ParseXmlWithinDepth("<?x " + Nested(100000) + "?>", 16, instruction));
    EXPECT_EQ(instruction.FirstChild(), nullptr);
    TiXmlDocument leadByte;
    // The quote after the lead byte closes v, so the rest lies inside w's unclosed value; parsing
    // succeeds, and the tree holds at most one element level.
    EXPECT_TRUE(xmldepth::ParseXmlWithinDepth("<a v=\"\xF0\" w=\">" + Nested(100000), 16, leadByte));
    EXPECT_LE(ParsedDepth(leadByte), 1);
}

}  // namespace
}  // namespace wessomar_test
