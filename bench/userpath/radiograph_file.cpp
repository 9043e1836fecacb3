// Writes the benchmarks' synthetic 3000 x 1500 12-bit radiograph as an
// uncompressed DICOM file of one or more frames (each frame a little
// brighter than the one before, so that a frame step changes the picture).
// Usage: userpath_radiograph FILE [FRAMES]
#include <cstdio>
#include <cstdlib>

#include "synthetic_radiograph.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [FRAMES]\n", argv[0]);
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1;
    if (frames < 1) {
        std::fprintf(stderr, "%s: FRAMES must be 1 or more\n", argv[0]);
        return 2;
    }
    bench::WriteRadiographDicom(argv[1], 3000, 1500, frames);
    return 0;
}
