#include "fake_library.h"

#include "tracelog/TraceLogManager.h"
#include "wessomar/ids.h"

namespace proc2dtest {

// The fake returns this text unchanged from GetImageInformation. Only the columns, rows and
// photometric interpretation carry values; the other groups are empty elements.
std::string InformationXml(int columns, int rows, const std::string& photometric) {
    return "<wessomar><imagefile><information><patient/><study/><series/><equipment/><instance><image>"
           "<number key=\"columns\" value=\"" +
           std::to_string(columns) +
           "\"/>"
           "<number key=\"rows\" value=\"" +
           std::to_string(rows) +
           "\"/>"
           "<string key=\"photometricinterpretation\" value=\"" +
           photometric +
           "\"/>"
           "</image></instance></information></imagefile></wessomar>";
}

fakewsm::Picture GreyPicture(int width, int height, const std::vector<int>& levels) {
    fakewsm::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = 8;
    // Each level is cast to a byte, so 256 becomes 0. Callers pass width times height levels, rows
    // top first.
    for (int level : levels) picture.topDown.push_back(static_cast<std::uint8_t>(level));
    return picture;
}

fakewsm::Picture FlatPicture(int width, int height, int level, int bitsPerPixel) {
    fakewsm::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bitsPerPixel;
    // Width times height times bytes per pixel, all set to level, so a 24-bit picture has equal
    // red, green and blue bytes.
    picture.topDown.assign(static_cast<std::size_t>(width) * height * (bitsPerPixel / 8),
                           static_cast<std::uint8_t>(level));
    return picture;
}

void OfferUsualSteps() {
    // The fake reports the steps and their algorithms in this order through GetStepId and
    // GetStepAlgoId.
    fakewsm::SetSteps({
        {WSM_STEP_GEOMETRY, {WSM_ALGO_MIRROR, WSM_ALGO_FLIP, WSM_ALGO_ROTATE_90}},
        {WSM_STEP_LEVELS, {WSM_ALGO_LEVELS_ALT2, WSM_ALGO_AUTO_LEVELS}},
        {WSM_STEP_FILTERS,
         {WSM_ALGO_SHARPEN_MEDIUM_ALT9, WSM_ALGO_SHARPEN_MEDIUM_ALT1, WSM_ALGO_SHARPEN_WEAK, WSM_ALGO_SHARPEN_MEDIUM}},
        {WSM_STEP_ADJUSTMENTS,
         {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA, WSM_ALGO_NEGATIVE, WSM_ALGO_COLOUR_MAP_3,
          WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2, WSM_ALGO_SOFTEN_SHARPEN, WSM_ALGO_EMBOSS,
          WSM_ALGO_HUE, WSM_ALGO_SATURATION}},
        {WSM_STEP_MEDIAN, {WSM_ALGO_MEDIAN}},
    });
    // Algorithms given no range here, such as the sharpen, median and geometry ones, make
    // GetAlgoParameterRange fail.
    for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA, WSM_ALGO_SOFTEN_SHARPEN})
        fakewsm::SetRange(WSM_STEP_ADJUSTMENTS, algo, -128, 127);
    fakewsm::SetRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_EMBOSS, 0, 10);
    fakewsm::SetRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_HUE, -180, 180);
    fakewsm::SetRange(WSM_STEP_ADJUSTMENTS, WSM_ALGO_SATURATION, -100, 100);
    // On/off algorithms answer an empty range.
    for (int algo : {WSM_ALGO_NEGATIVE, WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4, WSM_ALGO_COLOUR_MAP_1,
                     WSM_ALGO_COLOUR_MAP_2})
        fakewsm::SetRange(WSM_STEP_ADJUSTMENTS, algo, 0, 0);
}

std::vector<TraceLog::LogEntry> RecentErrors() {
    std::vector<TraceLog::LogEntry> errors;
    TraceLog::Manager* manager = TraceLog::Manager::Instance();
    if (manager == nullptr) return errors;
    TraceLog::LogEntry entry;
    // Reads indices from 0 upward until GetError reports none left; with no manager the list stays
    // empty.
    for (int i = 0; manager->GetError(entry, i); ++i) errors.push_back(entry);
    return errors;
}

std::string CallText(const std::string& entry, std::initializer_list<int> arguments) {
    std::string text = entry + "(";
    for (int argument : arguments) {
        // Only the first argument follows the bracket directly and every later one gets a comma,
        // so {1, 3, 7} gives "entry(1,3,7)".
        if (text.back() != '(') text += ",";
        text += std::to_string(argument);
    }
    return text + ")";
}

int FindCall(const std::vector<std::string>& calls, const std::string& text, int from) {
    // A negative start is treated as 0.
    for (int i = std::max(from, 0); i < static_cast<int>(calls.size()); ++i) {
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (calls[i].rfind(text, 0) == 0) return i;
    }
    return -1;
}

std::vector<std::string> CallsStartingWith(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& call : fakewsm::Calls()) {
        if (call.rfind(text, 0) == 0) found.push_back(call);
    }
    return found;
}

void FakeLibraryTest::SetUp() {
    // PROC2D_FAKE_DIR is joined to "/" at compile time, giving a folder path with a trailing
    // separator.
    proc2d::ProcessingFolder = wxString::FromUTF8(PROC2D_FAKE_DIR "/");
    // The reset comes before the binding check, so the counters and handle numbers start fresh for
    // each test.
    fakewsm::Reset();
    ASSERT_TRUE(proc2d::ImageProcessor::IsLibraryBound());
    // Clearing the errors lets RecentErrors return only the entries of the current test.
    if (TraceLog::Manager* manager = TraceLog::Manager::Instance()) manager->ClearErrors();
}

void FakeLibraryTest::TearDown() {
    // These checks run after the test body, so a test that leaks a processor or a bitmap fails
    // here even when its own expectations passed.
    EXPECT_EQ(fakewsm::LiveBitmaps(), 0) << "every bitmap is released";
    EXPECT_EQ(fakewsm::LiveProcessors(), 0) << "every processor is destroyed";
    EXPECT_EQ(fakewsm::LiveLocals(), 0) << "every local processor is destroyed";
}

std::unique_ptr<proc2d::ImageProcessor> FakeLibraryTest::LoadMonochrome(int frames, int width, int height) {
    OfferUsualSteps();
    // The frame count is set only for multi-frame files; otherwise GetIntegerValue for it fails,
    // because the fake holds no value.
    if (frames > 1) fakewsm::SetIntegerValue(WSM_INTEGER_FRAME_COUNT, frames);
    fakewsm::SetImageInformation(InformationXml(width, height, "MONOCHROME2"));
    fakewsm::SetPicture(FlatPicture(width, height, 90));
    auto processor = std::make_unique<proc2d::ImageProcessor>(wxString("/images/p.dcm"));
    EXPECT_TRUE(processor->Load("", true));
    // Clearing after Load leaves the log holding only the calls that the test itself causes.
    fakewsm::ClearCalls();
    return processor;
}

std::unique_ptr<proc2d::ImageProcessor> FakeLibraryTest::LoadColour(int width, int height) {
    OfferUsualSteps();
    fakewsm::SetImageInformation(InformationXml(width, height, "RGB"));
    // A 24-bit picture, so the fake copies its rows as they are instead of expanding 8-bit grey.
    fakewsm::SetPicture(FlatPicture(width, height, 90, 24));
    auto processor = std::make_unique<proc2d::ImageProcessor>(wxString("/images/c.png"));
    EXPECT_TRUE(processor->Load("", true));
    fakewsm::ClearCalls();
    return processor;
}

}  // namespace proc2dtest
