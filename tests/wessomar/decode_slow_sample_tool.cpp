// Writes an image that takes the processing library a while to decode: a
// DICOM file of several large frames, each a lossless JPEG 2000 codestream of
// a pattern that compresses badly. Tests that need a load still running when
// something else happens (an end request, address-space pressure on the
// decoding threads) open it, inside a package or alone.
// Usage: wessomar_slow_sample <output.dcm> [side] [frames]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/dicom_fixture.h"

namespace {

// 8 frames of 2500 by 2500 take about a second on 8 cores, long enough for a
// test to act while the load runs and short enough to wait for.
constexpr int kSide = 2500;
constexpr int kFrames = 8;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.dcm> [side] [frames]\n", argv[0]);
        return 2;
    }
    testsupport::DicomFixture fixture;
    fixture.rows = argc > 2 ? std::atoi(argv[2]) : kSide;
    fixture.columns = fixture.rows;
    fixture.frames = argc > 3 ? std::atoi(argv[3]) : kFrames;
    if (fixture.rows < 1 || fixture.frames < 1) return 2;
    return testsupport::WriteJpeg2000Dicom(fixture, EXS_JPEG2000LosslessOnly, argv[1], false) ? 0 : 1;
}
