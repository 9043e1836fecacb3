/*
 * Writes the decoding tests' files: whole files read and written as bytes, and the fuzzing seeds.
 * WriteFuzzSeeds writes DICOM fixtures through WriteDicom in many transfer syntaxes, then small
 * pictures through OpenCV, then the raster seeds of WriteRasterSeeds, and answers only the paths
 * whose writing succeeded.
 */
#include "decode_fixtures.h"
#include "raster_file_writers.h"

#include <fstream>
#include <iterator>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <opencv2/imgcodecs.hpp>

#include "harness/dicom_fixture.h"

namespace decodetest {

using testsupport::DicomFixture;
using testsupport::WriteDicom;

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> WriteFuzzSeeds(const std::string& folder) {
    std::vector<std::string> paths;
    // The layout is taken by value, so setting every DICOM seed to 8 rows by 10 columns leaves the
    // shared fixtures untouched; a failed write is skipped without a report.
    auto dicom = [&](const char* name, DicomFixture layout, E_TransferSyntax xfer) {
        layout.rows = 8;
        layout.columns = 10;
        const std::string path = folder + "/" + name;
        if (WriteDicom(layout, xfer, path)) {
            paths.push_back(path);
        }
    };
    DicomFixture grey16;
    grey16.frames = 2;
    grey16.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_WindowCenter, "2000");
        ds.putAndInsertString(DCM_WindowWidth, "3000");
        ds.putAndInsertString(DCM_PatientName, "Doe^Jane");
        DcmItem* item = nullptr;
        // With -2, DCMTK appends a new item to the sequence, and item stays null if that fails.
        ds.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2);
        if (item != nullptr) {
            item->putAndInsertString(DCM_CodeValue, "11");
        }
    };
    DicomFixture grey8;
    grey8.bitsAllocated = 8;
    grey8.bitsStored = 8;
    // Copying grey8 keeps 8 bits allocated and stored; only samples and photometric change for
    // colour.
    DicomFixture rgb = grey8;
    rgb.samples = 3;
    rgb.photometric = "RGB";
    dicom("native16.dcm", grey16, EXS_LittleEndianExplicit);
    dicom("implicit8.dcm", grey8, EXS_LittleEndianImplicit);
    dicom("big16.dcm", grey16, EXS_BigEndianExplicit);
    dicom("deflated16.dcm", grey16, EXS_DeflatedLittleEndianExplicit);
    dicom("rle16.dcm", grey16, EXS_RLELossless);
    dicom("rlergb.dcm", rgb, EXS_RLELossless);
    dicom("jpegll16.dcm", grey16, EXS_JPEGProcess14SV1);
    dicom("jpegrgb.dcm", rgb, EXS_JPEGProcess1);
    dicom("jpegls16.dcm", grey16, EXS_JPEGLSLossless);
    dicom("jpeglsrgb.dcm", rgb, EXS_JPEGLSLossless);
    dicom("j2k16.dcm", grey16, EXS_JPEG2000LosslessOnly);
    dicom("j2krgb.dcm", rgb, EXS_JPEG2000);
    // The colour picture is 8-bit with three channels and the grey one is 16-bit with one channel,
    // so the grey one goes only to PNG and TIFF.
    const cv::Mat colour(9, 11, CV_8UC3, cv::Scalar(10, 120, 240));
    const cv::Mat grey(9, 11, CV_16UC1, cv::Scalar(3000));
    for (const auto& [name, picture] :
         {std::pair{"photo.jpg", colour}, std::pair{"photo.png", colour}, std::pair{"grey.png", grey},
          std::pair{"grey.tif", grey}, std::pair{"photo.bmp", colour}}) {
        const std::string path = folder + "/" + name;
        // OpenCV picks the format from the extension; a failed write leaves the path out.
        if (cv::imwrite(path, picture)) {
            paths.push_back(path);
        }
    }
    for (const std::string& path : rastertest::WriteRasterSeeds(folder)) {
        paths.push_back(path);
    }
    return paths;
}

}  // namespace decodetest
