// Bounded, deterministic mutation fuzzing of the load path over generated
// files of every covered kind, and the kept regression inputs. It runs in
// every build, also the sanitizer one; the libFuzzer target
// (fuzz_wessomar_load) explores further where clang is the compiler.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "decoded_image.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/decode_fuzz_check.h"

namespace {

using decodetest::DicomSpec;

int Iterations() {
    const char* text = std::getenv("WESSOMAR_FUZZ_ITERATIONS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : 250;
}

struct Seed {
    std::string name;
    std::string bytes;
};

std::vector<Seed> MakeSeeds(const testsupport::TempDir& dir) {
    std::vector<Seed> seeds;
    auto dicom = [&](const char* name, DicomSpec spec, E_TransferSyntax xfer) {
        spec.rows = 8;
        spec.columns = 10;
        const std::string path = dir.Str() + "/" + name;
        if (decodetest::WriteDicom(spec, xfer, path)) {
            seeds.push_back({name, decodetest::ReadBytes(path)});
        }
    };
    DicomSpec grey16;
    grey16.frames = 2;
    grey16.extra = [](DcmDataset& ds) {
        ds.putAndInsertString(DCM_WindowCenter, "2000");
        ds.putAndInsertString(DCM_WindowWidth, "3000");
        ds.putAndInsertString(DCM_PatientName, "Doe^Jane");
        DcmItem* item = nullptr;
        ds.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2);
        item->putAndInsertString(DCM_CodeValue, "11");
    };
    DicomSpec grey8;
    grey8.bitsAllocated = 8;
    grey8.bitsStored = 8;
    DicomSpec rgb = grey8;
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
    cv::Mat colour(9, 11, CV_8UC3, cv::Scalar(10, 120, 240));
    cv::Mat grey(9, 11, CV_16UC1, cv::Scalar(3000));
    for (const auto& [name, picture] :
         {std::pair{"photo.jpg", colour}, std::pair{"photo.png", colour}, std::pair{"grey.png", grey},
          std::pair{"grey.tif", grey}, std::pair{"photo.bmp", colour}}) {
        const std::string path = dir.Str() + "/" + name;
        if (cv::imwrite(path, picture)) {
            seeds.push_back({name, decodetest::ReadBytes(path)});
        }
    }
    return seeds;
}

TEST(DecodeFuzz, MutatedFilesOfEveryKindAreRefusedOrSound) {
    testsupport::TempDir dir;
    const auto seeds = MakeSeeds(dir);
    ASSERT_EQ(17u, seeds.size());
    const int iterations = Iterations();
    for (const auto& seed : seeds) {
        std::mt19937 random(0x5eed ^ static_cast<unsigned>(std::hash<std::string>()(seed.name)));
        // The file name keeps the seed's extension: the image kind reads it.
        const std::string path = dir.Str() + "/mutant-" + seed.name;
        for (int i = 0; i < iterations; ++i) {
            decodetest::WriteBytes(path, decodetest::Mutate(seed.bytes, random));
            for (int frame : {-1, 1}) {
                std::string why;
                auto image = wessomar::DecodeFile(path, frame, &why);
                const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
                ASSERT_TRUE(fault.empty()) << seed.name << " mutation " << i << " frame " << frame << ": " << fault;
            }
        }
    }
}

TEST(DecodeFuzz, KeptRegressionInputs) {
    // Inputs that once broke the load path (and the fuzzer's seeds) stay here.
    const std::filesystem::path corpus = WESSOMAR_FUZZ_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++count;
        for (int frame : {-1, 0, 1}) {
            std::string why;
            auto image = wessomar::DecodeFile(entry.path().string(), frame, &why);
            const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
            EXPECT_TRUE(fault.empty()) << entry.path() << " frame " << frame << ": " << fault;
        }
    }
    EXPECT_GT(count, 0);
}

}  // namespace
