// The image processor against the real processing library: a generated
// 16-bit DICOM file (single and multi-frame) and a colour PNG load, answer
// their information, and give pictures whose pixels follow mirror, flip
// (a half turn) and the quarter turn exactly; the magnifier renders at the
// processor's zoom from its first picture on.

#include <algorithm>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <wx/image.h>

#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "proc2d/image_processor.h"
#include "wessomar/ids.h"

namespace {

using proc2d::ImageProcessor;

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// A 4 by 3 (per frame) 16-bit image, 12 bits stored, whose pixels are all
// distinct under its window, and distinct between frames.
std::string WriteDicom(const testsupport::TempDir& dir, int frames) {
    testsupport::DicomFixture dicom;
    dicom.sopInstance = "1.2.826.0.1.3680043.2.1143.7.1";
    dicom.rows = kHeight;
    dicom.columns = kWidth;
    dicom.frames = frames;
    // The window of centre 2048 and width 4096 spans 0 to 4096, so every stored value written
    // below falls inside it, and the pixel spacing holds two values separated by a backslash.
    dicom.texts = {{DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.7.2"},
                   {DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1143.7.3"},
                   {DCM_PatientName, "Doe^Jane"},
                   {DCM_PatientID, "P-42"},
                   {DCM_ManufacturerModelName, "Test Sensor"},
                   {DCM_WindowCenter, "2048"},
                   {DCM_WindowWidth, "4096"},
                   {DCM_PixelSpacing, "0.02\\0.03"}};
    // Values rise by 300 per pixel and by 40 per frame. Frame 0 runs 100, 400, up to 3400, and
    // frame 2 ends at 3400 + 80 = 3480, inside the 0 to 4095 that 12 stored bits hold. Since 80 is
    // less than 300, no two values coincide within a frame or across frames.
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < kWidth * kHeight; ++i)
            dicom.values.push_back(static_cast<Uint16>(100 + i * 300 + frame * 40));
    }
    // A single-frame file and a multi-frame file get different names, so both can sit in the same
    // temporary folder.
    const std::string path = (dir.Path() / (frames > 1 ? "multi.dcm" : "single.dcm")).string();
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    return path;
}

std::string WritePng(const testsupport::TempDir& dir) {
    // Registers the PNG handler only when none is present, so repeated calls do not stack
    // duplicate handlers.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Red grows with x (10, 70, 130, 190), green grows with y (20, 90, 160), and blue falls
        // from 200 to 150. Every pixel therefore has its own colour, and every channel stays
        // within 0 to 255.
        for (int x = 0; x < kWidth; ++x) image.SetRGB(x, y, 10 + 60 * x, 20 + 70 * y, 200 - 10 * (x + y));
    }
    const std::string path = (dir.Path() / "photo.png").string();
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    return path;
}

class RealLibrary : public ::testing::Test {
protected:
    // Set once, before any test of the suite runs, from a folder given by a macro at build time.
    static void SetUpTestSuite() { proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/"); }
    // A failed ASSERT in SetUp skips the test body, so each test below can rely on the library
    // being bound.
    void SetUp() override { ASSERT_TRUE(ImageProcessor::IsLibraryBound()) << "libwessomar.so is built first"; }
    testsupport::TempDir dir_;
};

// Packs a pixel into one 0xRRGGBB number, so a failed comparison reports all three channels at
// once.
unsigned long Rgb(const wxImage& image, int x, int y) {
    return static_cast<unsigned long>(image.GetRed(x, y)) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y);
}

// Where pixel (x, y) of the plain picture lands: mirror first, then q
// clockwise quarter turns.
wxPoint Landing(int x, int y, int width, int height, bool mirror, int q) {
    // Mirroring reverses the columns before any turn: with width 4, column 0 goes to column 3.
    if (mirror) x = width - 1 - x;
    switch (q) {
        case 1:
            // A clockwise quarter turn makes a 4-wide, 3-high picture 3 wide and 4 high, and pixel
            // (0, 0) lands at (2, 0), the top right.
            return wxPoint(height - 1 - y, x);
        case 2:
            return wxPoint(width - 1 - x, height - 1 - y);
        case 3:
            // Three clockwise turns equal one anticlockwise turn: (0, 0) lands at (0, 3), the
            // bottom left of the 3 by 4 result.
            return wxPoint(y, width - 1 - x);
        default:
            return wxPoint(x, y);
    }
}

void ExpectGeometry(ImageProcessor& processor, const wxImage& plain, int frame) {
    // The three low bits of combination cover all 8 on/off settings of mirror, flip and rotate.
    for (int combination = 0; combination < 8; ++combination) {
        const bool mirror = combination & 1;
        const bool flip = combination & 2;
        const bool rotate = combination & 4;
        SCOPED_TRACE(testing::Message() << "mirror " << mirror << " flip " << flip << " rotate " << rotate);
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_MIRROR, mirror, 0));
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_FLIP, flip, 0));
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_GEOMETRY, WSM_ALGO_ROTATE_90, rotate, 0));
        // A negative frame reads the processed picture; any other value renders that frame, so
        // multi-frame files go through the same checks.
        const wxImage turned = frame < 0 ? processor.GetProcessedImage(false) : processor.GetFrameImage(frame, false);
        ASSERT_TRUE(turned.IsOk());
        // Flip counts as a half turn and rotate as a quarter turn, so both together make three
        // quarter turns (q = 3).
        const int q = 2 * flip + rotate;
        // An odd number of quarter turns swaps width and height.
        const wxSize expected = q % 2 ? wxSize(plain.GetHeight(), plain.GetWidth()) : plain.GetSize();
        ASSERT_EQ(turned.GetSize(), expected);
        // The display size is checked against the fixed 4 by 3, swapped only by rotate, because a
        // half turn keeps the shape.
        EXPECT_EQ(processor.GetDisplaySize(false), rotate ? wxSize(kHeight, kWidth) : wxSize(kWidth, kHeight));
        for (int y = 0; y < plain.GetHeight(); ++y) {
            for (int x = 0; x < plain.GetWidth(); ++x) {
                const wxPoint at = Landing(x, y, plain.GetWidth(), plain.GetHeight(), mirror, q);
                // Each source pixel must appear at its predicted landing place. Because the
                // callers' pictures have distinct pixels, a wrong mapping cannot match by
                // accident.
                EXPECT_EQ(Rgb(turned, at.x, at.y), Rgb(plain, x, y)) << "pixel " << x << "," << y;
            }
        }
    }
    // Turns every geometry setting off again, so later steps of the calling test see the unturned
    // picture.
    for (int algo : {WSM_ALGO_MIRROR, WSM_ALGO_FLIP, WSM_ALGO_ROTATE_90})
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_GEOMETRY, algo, false, 0));
}

// Fails unless the picture is grey (all three channels equal) and no two pixels share a level. An
// ASSERT here returns only from this helper, not from the calling test.
void ExpectDistinctGrey(const wxImage& image) {
    std::vector<int> seen;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            ASSERT_EQ(image.GetRed(x, y), image.GetGreen(x, y));
            ASSERT_EQ(image.GetRed(x, y), image.GetBlue(x, y));
            seen.push_back(image.GetRed(x, y));
        }
    }
    // After sorting, std::unique returns end only when no value repeats.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "every pixel tells where it went";
}

TEST_F(RealLibrary, MonochromeDicomLoadsAndFollowsTheGeometry) {
    ImageProcessor processor(wxString::FromUTF8(WriteDicom(dir_, 1)));
    ASSERT_TRUE(processor.Load("", true));
    const proc2d::ImageInformation& info = processor.GetImageInformation();
    EXPECT_EQ(info.columns, kWidth);
    EXPECT_EQ(info.rows, kHeight);
    EXPECT_EQ(info.bitsStored, 12);
    EXPECT_EQ(info.bitsAllocated, 16);
    EXPECT_EQ(info.photometricInterpretation, "MONOCHROME2");
    // The person name Doe^Jane splits at the caret into the family name and the given name.
    EXPECT_EQ(info.patientFamilyName, "Doe");
    EXPECT_EQ(info.patientGivenName, "Jane");
    EXPECT_EQ(info.patientId, "P-42");
    EXPECT_EQ(info.modality, "IO");
    EXPECT_EQ(info.equipmentModelName, "Test Sensor");
    EXPECT_TRUE(processor.IsMonochromeImage());
    EXPECT_TRUE(processor.GetHistogram().IsValid());
    EXPECT_EQ(processor.GetFrameCount(), 1);
    EXPECT_EQ(processor.GetImageType(), "INTRAORAL");
    EXPECT_EQ(processor.GetKindCode(), "IO");
    float x = 0, y = 0;
    // The spacing was written as 0.02 then 0.03. The first value is the spacing between rows, so
    // it comes back as y.
    ASSERT_TRUE(processor.GetPixelSpacing(x, y));
    EXPECT_FLOAT_EQ(x, 0.03f);  // between columns: the second value
    EXPECT_FLOAT_EQ(y, 0.02f);
    for (int algo : {WSM_ALGO_MIRROR, WSM_ALGO_FLIP, WSM_ALGO_ROTATE_90})
        EXPECT_TRUE(processor.HasAlgo(WSM_STEP_GEOMETRY, algo)) << algo;
    for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
        EXPECT_TRUE(processor.IsAlgoEnabled(WSM_STEP_ADJUSTMENTS, algo)) << algo;

    // A neutral window keeps every pixel distinct.
    for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, algo, true, 0));
    // This picture is the reference for every geometry check below and for the colour map check at
    // the end.
    const wxImage plain = processor.GetProcessedImage(false);
    ASSERT_EQ(plain.GetSize(), wxSize(kWidth, kHeight));
    ExpectDistinctGrey(plain);
    // Brighter pixels of the file stay brighter: its first pixel is its darkest.
    EXPECT_LT(plain.GetRed(0, 0), plain.GetRed(kWidth - 1, kHeight - 1));
    // Passing -1 makes ExpectGeometry read GetProcessedImage.
    ExpectGeometry(processor, plain, -1);

    // A colour map turns the grey picture into colours and back.
    ASSERT_TRUE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3, true, 0));
    const wxImage mapped = processor.GetProcessedImage(false);
    ASSERT_TRUE(mapped.IsOk());
    ASSERT_TRUE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_3, false, 0));
    // Turning the map off must restore the grey picture exactly; pixel (1, 1) serves as the
    // sample.
    EXPECT_EQ(Rgb(processor.GetProcessedImage(false), 1, 1), Rgb(plain, 1, 1));
}

TEST_F(RealLibrary, MultiFrameDicomLoadsEveryFrame) {
    ImageProcessor processor(wxString::FromUTF8(WriteDicom(dir_, 3)));
    ASSERT_TRUE(processor.Load("", true));
    EXPECT_EQ(processor.GetFrameCount(), 3);
    ASSERT_EQ(processor.GetFrameHandles().size(), 3u);
    // The main handle is the handle of the first frame.
    EXPECT_EQ(processor.GetHandle(), processor.GetFrameHandles()[0]);
    for (int algo : {WSM_ALGO_BRIGHTNESS, WSM_ALGO_CONTRAST, WSM_ALGO_GAMMA})
        ASSERT_TRUE(processor.SetAlgo(WSM_STEP_ADJUSTMENTS, algo, true, 0));
    std::vector<wxImage> frames;
    for (int frame = 0; frame < 3; ++frame) {
        frames.push_back(processor.GetFrameImage(frame, false));
        ASSERT_EQ(frames.back().GetSize(), wxSize(kWidth, kHeight)) << frame;
    }
    // Later frames are brighter, pixel by pixel.
    EXPECT_LT(frames[0].GetRed(2, 1), frames[2].GetRed(2, 1));
    // Frame 3 is one past the last frame, so no valid picture comes back.
    EXPECT_FALSE(processor.GetFrameImage(3, false).IsOk());
    ExpectDistinctGrey(frames[2]);
    // Frame 2 goes through the same eight geometry settings as the single-frame picture.
    ExpectGeometry(processor, frames[2], 2);
}

TEST_F(RealLibrary, ColourPngLoadsWithItsOwnColours) {
    ImageProcessor processor(wxString::FromUTF8(WritePng(dir_)));
    ASSERT_TRUE(processor.Load("", true));
    EXPECT_FALSE(processor.IsMonochromeImage());
    EXPECT_EQ(processor.GetImageInformation().photometricInterpretation, "RGB");
    EXPECT_EQ(processor.GetImageSize(), wxSize(kWidth, kHeight));
    EXPECT_EQ(processor.GetKindCode(), "VL");
    EXPECT_FALSE(processor.HasAlgo(WSM_STEP_ADJUSTMENTS, WSM_ALGO_COLOUR_MAP_4));
    EXPECT_TRUE(processor.ResetColorParameters());
    const wxImage plain = processor.GetProcessedImage(false);
    ASSERT_EQ(plain.GetSize(), wxSize(kWidth, kHeight));
    // Each channel must come back exactly as WritePng wrote it; for example, pixel (3, 2) is 190,
    // 160, 150.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(plain.GetRed(x, y), 10 + 60 * x);
            EXPECT_EQ(plain.GetGreen(x, y), 20 + 70 * y);
            EXPECT_EQ(plain.GetBlue(x, y), 200 - 10 * (x + y));
        }
    }
    ExpectGeometry(processor, plain, -1);
}

// The magnifier's first picture is rendered at the processor's zoom: it equals
// the pictures of later calls, which set the zoom again before rendering.
TEST_F(RealLibrary, FirstMagnifiedPictureEqualsLaterOnes) {
    ImageProcessor processor(wxString::FromUTF8(WritePng(dir_)));
    ASSERT_TRUE(processor.Load("", true));
    // 150 is the zoom right after loading, before any SetZoom call.
    ASSERT_EQ(processor.GetZoom(), 150);
    std::vector<wxImage> pictures;
    // Both renders use the same point, so only the zoom handling could make them differ.
    for (int i = 0; i < 2; ++i) {
        wxBitmap bitmap;
        ASSERT_TRUE(processor.RenderLocal1At(wxPoint(1, 1), bitmap));
        ASSERT_TRUE(bitmap.IsOk());
        pictures.push_back(bitmap.ConvertToImage());
    }
    ASSERT_EQ(pictures[0].GetSize(), pictures[1].GetSize());
    // wxImage keeps its RGB data at three bytes per pixel, with alpha stored apart, so this count
    // covers the whole pixel buffer.
    const std::size_t bytes = static_cast<std::size_t>(pictures[0].GetWidth()) * pictures[0].GetHeight() * 3;
    EXPECT_TRUE(std::equal(pictures[0].GetData(), pictures[0].GetData() + bytes, pictures[1].GetData()));
    // A different zoom gives a different picture, so the comparison can tell.
    ASSERT_TRUE(processor.SetZoom(300));
    wxBitmap zoomed;
    ASSERT_TRUE(processor.RenderLocal1At(wxPoint(1, 1), zoomed));
    const wxImage other = zoomed.ConvertToImage();
    EXPECT_FALSE(std::equal(pictures[0].GetData(), pictures[0].GetData() + bytes, other.GetData()));
}

TEST_F(RealLibrary, FilesTheLibraryRefuses) {
    // Three refusals: text under a .dcm name, an empty file under a .png name, and a path that
    // does not exist.
    const std::string text = dir_.Write("notes.dcm", "this is not an image");
    const std::string empty = dir_.Write("empty.png", "");
    for (const std::string& path : {text, empty, (dir_.Path() / "missing.dcm").string()}) {
        ImageProcessor processor(wxString::FromUTF8(path));
        EXPECT_FALSE(processor.Load("", true)) << path;
        // After a failed load, no processed picture is available.
        EXPECT_FALSE(processor.GetProcessedImage(false).IsOk());
    }
}

}  // namespace
