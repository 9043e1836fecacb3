// Writes the sample image the viewer opens when started without a file: a
// synthetic 16-bit (12 bits stored) intraoral radiograph of two lower molars,
// with the patient, study, exposure and tooth attributes a real one carries.
// Usage: brinvale_sample_image <output.dcm>
// Everything is generated here, deterministically; nothing is read.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kRows = 1000;
// Image size in pixels. Pixels lays its buffer out row by row with these, and main writes the same
// values as Rows and Columns.
constexpr int kColumns = 1300;
// This is the largest value that fits in the 12 stored bits main declares, and Pixels clamps every
// sample to 0..kMax.
constexpr double kMax = 4095.0;

// Attenuation picture of two molars with crowns, roots, pulp and a filling,
// in jaw bone, as a float image (0 = no attenuation).
cv::Mat Attenuation() {
    cv::Mat a(kRows, kColumns, CV_32F, cv::Scalar(0.0));
    // Bone of the mandible in the lower two thirds, with a soft upper edge and
    // a trabecular texture.
    cv::Mat texture(kRows, kColumns, CV_32F);
    // The seed is fixed, like the one in Pixels, so every run writes identical pixels.
    cv::RNG rng(1980);
    rng.fill(texture, cv::RNG::NORMAL, 0.0, 1.0);
    // Blurring the white noise with sigma 5 turns single-pixel grain into blotches several pixels
    // wide, which read as trabecular bone.
    cv::GaussianBlur(texture, texture, cv::Size(0, 0), 5.0);
    for (int r = 0; r < kRows; ++r) {
        // Logistic ramp centred on row 380 with a 40-row width: row 300 gets about 0.026, row 380
        // gets 0.11 and rows far below approach 0.22, so bone fades in under the crowns.
        const float bone = static_cast<float>(0.22 / (1.0 + std::exp(-(r - 380) / 40.0)));
        for (int c = 0; c < kColumns; ++c) {
            // Each standard deviation of the blurred noise moves the bone value by up to 90
            // percent either way.
            a.at<float>(r, c) = bone * (1.0f + 0.9f * texture.at<float>(r, c));
        }
    }
    // Draws one tooth into its own zeroed image and adds it to a. Filled shapes set values rather
    // than add, so later shapes replace earlier ones where they overlap.
    auto tooth = [&](int centre, double scale, bool filling) {
        cv::Mat t(kRows, kColumns, CV_32F, cv::Scalar(0.0));
        // Crown.
        cv::ellipse(t, cv::Point(centre, 300), cv::Size(static_cast<int>(230 * scale), 190), 0, 0, 360,
                    cv::Scalar(0.45), cv::FILLED, cv::LINE_AA);
        // Two roots tapering down into the bone.
        for (int side : {-1, 1}) {
            // Quadrilateral from the crown base at row 380 down to near row 930, mirrored by side.
            // For centre 900 the left root spans x 710..860 at the top and narrows to x 750..805
            // at the tip.
            const std::vector<cv::Point> root = {{centre + side * 40, 380},
                                                 {centre + side * 190, 380},
                                                 {centre + side * 150, 900},
                                                 {centre + side * 95, 930}};
            cv::fillConvexPoly(t, root, cv::Scalar(0.42), cv::LINE_AA);
        }
        // Enamel cap on the crown.
        cv::Mat enamel(kRows, kColumns, CV_32F, cv::Scalar(0.0));
        // The arc from 180 to 360 degrees is the upper half, because image rows grow downward, and
        // it is 34 pixels thick. It is added rather than drawn, so the crown under it reaches 0.45
        // + 0.25 = 0.70.
        cv::ellipse(enamel, cv::Point(centre, 300), cv::Size(static_cast<int>(212 * scale), 172), 0, 180, 360,
                    cv::Scalar(0.25), 34, cv::LINE_AA);
        t += enamel;
        // Pulp chamber and canals (less attenuation).
        cv::ellipse(t, cv::Point(centre, 350), cv::Size(70, 45), 0, 0, 360, cv::Scalar(0.2), cv::FILLED, cv::LINE_AA);
        for (int side : {-1, 1}) {
            // Canals overwrite the roots with 0.22 along a 14-pixel line, well below the root's
            // 0.42, so they show darker.
            cv::line(t, {centre + side * 45, 370}, {centre + side * 120, 880}, cv::Scalar(0.22), 14, cv::LINE_AA);
        }
        if (filling) {
            // The filling overwrites the crown with 1.4, far above any tooth or bone value, so it
            // becomes the brightest area. Drawing it last keeps the pulp and enamel from cutting
            // into it.
            cv::ellipse(t, cv::Point(centre + 40, 170), cv::Size(90, 55), 15, 0, 360, cv::Scalar(1.4), cv::FILLED,
                        cv::LINE_AA);
        }
        // Sigma 3 softens this tooth's edges before it is added, so it blends into the bone
        // texture beneath.
        cv::GaussianBlur(t, t, cv::Size(0, 0), 3.0);
        a += t;
    };
    // The left tooth has a slightly narrower crown and is the only one with a filling.
    tooth(360, 0.95, true);
    tooth(900, 1.0, false);
    return a;
}

std::vector<Uint16> Pixels() {
    const cv::Mat a = Attenuation();
    // A second fixed seed keeps the noise identical across runs, independent of the texture
    // generator.
    std::mt19937 random(20150307);
    std::normal_distribution<double> noise(0.0, 18.0);
    std::vector<Uint16> pixels(static_cast<std::size_t>(kRows) * kColumns);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Transmitted dose falls with attenuation; a slight heel effect across.
            const double dose = std::exp(-2.2 * a.at<float>(r, c)) * (0.92 + 0.08 * c / kColumns);
            // Displayed brighter where more was absorbed, as radiographs are.
            double value = kMax * (1.0 - 0.85 * dose) + noise(random);
            // The index is row-major in size_t. Clamping to 0..kMax before rounding keeps noise
            // from wrapping the unsigned 16-bit sample.
            pixels[static_cast<std::size_t>(r) * kColumns + c] =
                static_cast<Uint16>(std::lround(std::clamp(value, 0.0, kMax)));
        }
    }
    return pixels;
}

// Appends one coded entry (value, scheme, meaning) as a new sequence item. Position -2 asks DCMTK
// to create and append an item on each call, so two calls for the same sequence yield two items.
// If creation fails, the entry is silently left out.
void PutCode(DcmDataset& ds, const DcmTagKey& sequence, const char* value, const char* scheme, const char* meaning) {
    DcmItem* item = nullptr;
    if (ds.findOrCreateSequenceItem(sequence, item, -2).good()) {
        item->putAndInsertString(DCM_CodeValue, value);
        item->putAndInsertString(DCM_CodingSchemeDesignator, scheme);
        item->putAndInsertString(DCM_CodeMeaning, meaning);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage and 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.dcm>\n", argv[0]);
        return 2;
    }
    // Only errors from DCMTK reach the log.
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    DcmFileFormat file;
    DcmDataset& ds = *file.getDataset();
    // Every UID below is this root plus a fixed suffix, so the study, series and instance UIDs are
    // the same on each run.
    const char* root = "2.25.271828182845904523536028747135266249";
    ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    ds.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY");
    ds.putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
    ds.putAndInsertString(DCM_SOPInstanceUID, (std::string(root) + ".3.1").c_str());
    ds.putAndInsertString(DCM_StudyDate, "20150307");
    ds.putAndInsertString(DCM_StudyTime, "140509");
    ds.putAndInsertString(DCM_ContentDate, "20150307");
    ds.putAndInsertString(DCM_ContentTime, "140512");
    ds.putAndInsertString(DCM_AcquisitionDateTime, "20150307140509");
    ds.putAndInsertString(DCM_Modality, "IO");
    ds.putAndInsertString(DCM_PresentationIntentType, "FOR PRESENTATION");
    ds.putAndInsertString(DCM_Manufacturer, "Sample images");
    ds.putAndInsertString(DCM_ManufacturerModelName, "Synthetic intraoral sensor");
    ds.putAndInsertString(DCM_SoftwareVersions, "1.0");
    ds.putAndInsertString(DCM_ReferringPhysicianName, "Example^Robin");
    ds.putAndInsertString(DCM_StudyDescription, "Bitewing, lower left molars");
    ds.putAndInsertString(DCM_PatientName, "Sample^Ada");
    ds.putAndInsertString(DCM_PatientID, "SAMPLE-0001");
    ds.putAndInsertString(DCM_PatientBirthDate, "19800214");
    ds.putAndInsertString(DCM_PatientSex, "F");
    ds.putAndInsertString(DCM_KVP, "70");
    ds.putAndInsertString(DCM_ExposureTime, "125");
    ds.putAndInsertString(DCM_XRayTubeCurrent, "7");
    ds.putAndInsertString(DCM_ImageAndFluoroscopyAreaDoseProduct, "0.0021");
    ds.putAndInsertString(DCM_ImagerPixelSpacing, "0.0185\\0.0185");
    ds.putAndInsertString(DCM_PixelSpacing, "0.0185\\0.0185");
    ds.putAndInsertString(DCM_StudyInstanceUID, (std::string(root) + ".1").c_str());
    ds.putAndInsertString(DCM_SeriesInstanceUID, (std::string(root) + ".2").c_str());
    ds.putAndInsertString(DCM_StudyID, "1");
    ds.putAndInsertString(DCM_SeriesNumber, "1");
    ds.putAndInsertString(DCM_InstanceNumber, "1");
    ds.putAndInsertString(DCM_PatientOrientation, "L\\F");
    ds.putAndInsertString(DCM_ImageLaterality, "L");
    ds.putAndInsertString(DCM_ImageComments, "Synthetic sample image");
    PutCode(ds, DCM_AnatomicRegionSequence, "T-11180", "SRT", "Mandible");
    // Teeth 36 and 37 become two items of the one sequence because PutCode appends.
    PutCode(ds, DCM_PrimaryAnatomicStructureSequence, "36", "FDI", "Tooth 36");
    PutCode(ds, DCM_PrimaryAnatomicStructureSequence, "37", "FDI", "Tooth 37");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertUint16(DCM_Rows, kRows);
    ds.putAndInsertUint16(DCM_Columns, kColumns);
    ds.putAndInsertUint16(DCM_BitsAllocated, 16);
    // Of the 16 allocated bits, 12 carry data, with the high bit at 11. Pixels never produces a
    // value above 4095.
    ds.putAndInsertUint16(DCM_BitsStored, 12);
    ds.putAndInsertUint16(DCM_HighBit, 11);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    // Slope 1 and intercept 0 leave stored values unchanged.
    ds.putAndInsertString(DCM_RescaleIntercept, "0");
    ds.putAndInsertString(DCM_RescaleSlope, "1");
    ds.putAndInsertString(DCM_RescaleType, "US");
    // The window spans 800 to 3800, roughly the range Pixels produces between open field and
    // filling.
    ds.putAndInsertString(DCM_WindowCenter, "2300");
    ds.putAndInsertString(DCM_WindowWidth, "3000");
    ds.putAndInsertString(DCM_PresentationLUTShape, "IDENTITY");
    const std::vector<Uint16> pixels = Pixels();
    // The count is in 16-bit words, one per pixel.
    ds.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    // Written with explicit VR little endian.
    const OFCondition status = file.saveFile(argv[1], EXS_LittleEndianExplicit);
    if (status.bad()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], status.text());
        return 1;
    }
    return 0;
}
