// Writes the benchmarks' synthetic 3000 x 1500 12-bit radiograph as an
// uncompressed DICOM file of one or more frames (each frame a little
// brighter than the one before, so that a frame step changes the picture).
// Usage: userpath_radiograph FILE [FRAMES]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synthetic_radiograph.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [FRAMES]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1;
    constexpr int kWidth = 3000;
    constexpr int kHeight = 1500;
    if (frames <= 1) {
        bench::WriteRadiographDicom(file, kWidth, kHeight);
        return 0;
    }
    bench::WriteRadiographDicom(file, kWidth, kHeight);
    DcmFileFormat format;
    if (!format.loadFile(file.c_str()).good()) return 1;
    DcmDataset* ds = format.getDataset();
    const std::vector<Uint16> one = bench::RadiographPixels(kWidth, kHeight);
    std::vector<Uint16> all;
    all.reserve(one.size() * frames);
    for (int f = 0; f < frames; ++f) {
        for (Uint16 v : one) all.push_back(static_cast<Uint16>(std::min(4095, v + 300 * f)));
    }
    ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    ds->putAndInsertUint16Array(DCM_PixelData, all.data(), static_cast<unsigned long>(all.size()));
    return format.saveFile(file.c_str(), EXS_LittleEndianExplicit).good() ? 0 : 1;
}
