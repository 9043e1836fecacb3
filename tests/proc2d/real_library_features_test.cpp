// The image processor's feature kinds against the real processing library:
// each kind's candidate list finds the library's algorithm of that kind, in
// the step the kind belongs to, and switches it on and off.

#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "harness/test_support.h"
#include "proc2d/image_processor.h"
#include "wessomar/ids.h"

namespace {

using proc2d::ImageProcessor;

TEST(RealLibraryFeatures, EveryKindFindsTheLibrarysAlgorithmOfThatKind) {
    // The folder is set, with a trailing slash, before checking whether the library is bound.
    proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
    ASSERT_TRUE(ImageProcessor::IsLibraryBound()) << "libwessomar.so is built first";
    testsupport::TempDir dir;
    // The PNG handler is added only when it is missing, so it is never registered twice.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    // An 8 by 8 image split into two flat columns 4 pixels wide, with grey levels 40 and 200.
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 4, 8), 40, 40, 40);
    image.SetRGB(wxRect(4, 0, 4, 8), 200, 200, 200);
    const std::string path = (dir.Path() / "grey.png").string();
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    ImageProcessor processor(wxString::FromUTF8(path));
    // The image must load before any feature can be looked up.
    ASSERT_TRUE(processor.Load("", true));

    // The numbers are the library's contract, written out here on purpose.
    struct Case {
        int kind;
        int step;
        int algorithm;
    };
    // Kind 0 belongs to the levels step, and kinds 1 to 10 belong to the filters step. Together
    // they cover every kind from 0 to 10.
    const Case cases[] = {
        {0, WSM_STEP_LEVELS, WSM_ALGO_AUTO_LEVELS},        {1, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_WEAK},
        {2, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_MEDIUM},    {3, WSM_STEP_FILTERS, WSM_ALGO_SHARPEN_STRONG},
        {4, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_WEAK},       {5, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_MEDIUM},
        {6, WSM_STEP_FILTERS, WSM_ALGO_SMOOTH_STRONG},     {7, WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_1},
        {8, WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_2},  {9, WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_3},
        {10, WSM_STEP_FILTERS, WSM_ALGO_LOCAL_CONTRAST_4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // Both outputs start at -1, so if a lookup left them unset, the equality checks would
        // fail.
        int step = -1, algorithm = -1;
        ASSERT_TRUE(processor.FindAlgoForFeature(c.kind, step, algorithm));
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(algorithm, c.algorithm);
        EXPECT_TRUE(processor.HasFeature(c.kind));
        // Each kind starts disabled. The loop turns it on and then off again, so the next kind
        // also starts with no feature enabled.
        EXPECT_FALSE(processor.IsFeatureEnabled(c.kind));
        EXPECT_TRUE(processor.EnableFeature(c.kind, true));
        EXPECT_TRUE(processor.IsFeatureEnabled(c.kind));
        EXPECT_TRUE(processor.EnableFeature(c.kind, false));
    }
    int step = -1, algorithm = -1;
    // 11 is one past the last kind and -1 is one below the first, so both lookups fail.
    EXPECT_FALSE(processor.FindAlgoForFeature(11, step, algorithm));
    EXPECT_FALSE(processor.FindAlgoForFeature(-1, step, algorithm));
}

}  // namespace
