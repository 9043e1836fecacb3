// A multi-frame file through the entry points: the load holds frame 0, each
// frame handle its own frame, and every handle answers the file's frame count.
#include "api_fixtures.h"
#include "harness/dicom_fixture.h"
#include "wessomar/ids.h"

namespace wessomar_test {
namespace {

constexpr int kRows = 4, kColumns = 5, kFrames = 3;

// 8-bit MONOCHROME2 without window: shown as stored. Frame f pixel i = 40 f + 2 i.
// Written uncompressed, or RLE coded when `xfer` says so.
std::string WriteThreeFrames(const testsupport::TempDir& dir, E_TransferSyntax xfer = EXS_LittleEndianExplicit) {
    const std::string path = (dir.Path() / ("frames-" + std::to_string(xfer) + ".dcm")).string();
    testsupport::DicomFixture dicom;
    dicom.sopClass = UID_SecondaryCaptureImageStorage;
    dicom.modality = "OT";
    dicom.rows = kRows;
    dicom.columns = kColumns;
    dicom.frames = kFrames;
    dicom.bitsAllocated = 8;
    dicom.bitsStored = 8;
    dicom.pixels.resize(kRows * kColumns * kFrames);
    for (size_t i = 0; i < dicom.pixels.size(); ++i) {
        dicom.pixels[i] = static_cast<Uint8>(40 * (i / (kRows * kColumns)) + 2 * (i % (kRows * kColumns)));
    }
    EXPECT_TRUE(testsupport::WriteDicom(dicom, xfer, path));
    return path;
}

cv::Mat Frame(int f) {
    cv::Mat m(kRows, kColumns, CV_8UC1);
    for (int i = 0; i < kRows * kColumns; ++i) m.at<uchar>(i / kColumns, i % kColumns) = uchar(40 * f + 2 * i);
    return m;
}

// The main handle loads the file, then every frame goes into a handle of its own.
void LoadLikeTheViewer(const std::string& path) {
    ProcessorHandle main;
    ASSERT_NE(ImageProcessor2DLoadImage(main, path.c_str()), 0);
    int count = 0;
    ASSERT_NE(ImageProcessor2DGetIntegerValue(main, WSM_INTEGER_FRAME_COUNT, &count), 0);
    EXPECT_EQ(count, kFrames);
    Bitmap first(ImageProcessor2DGetProcessedHBITMAP(main));
    ASSERT_TRUE(first);
    EXPECT_TRUE(SamePixels(PictureOf(first.get()), Frame(0)));

    for (int f = 0; f < kFrames; ++f) {
        ProcessorHandle frame;
        ASSERT_NE(ImageProcessor2DLoadFrame(frame, path.c_str(), f), 0) << f;
        ASSERT_NE(ImageProcessor2DGetIntegerValue(frame, WSM_INTEGER_FRAME_COUNT, &count), 0);
        EXPECT_EQ(count, kFrames);
        Bitmap bitmap(ImageProcessor2DGetProcessedHBITMAP(frame));
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(SamePixels(PictureOf(bitmap.get()), Frame(f))) << f;
    }
    ProcessorHandle beyond;
    EXPECT_EQ(ImageProcessor2DLoadFrame(beyond, path.c_str(), kFrames), 0);
    EXPECT_EQ(ImageProcessor2DGetProcessedHBITMAP(beyond), nullptr);
}

TEST(FramesTest, MainHandleHoldsFrameZeroAndFrameHandlesTheirOwn) {
    testsupport::TempDir dir;
    for (const E_TransferSyntax xfer : {EXS_LittleEndianExplicit, EXS_RLELossless}) {
        SCOPED_TRACE(DcmXfer(xfer).getXferName());
        const std::string path = WriteThreeFrames(dir, xfer);
        LoadLikeTheViewer(path);
    }
}

}  // namespace
}  // namespace wessomar_test
