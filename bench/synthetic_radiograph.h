// The radiograph the benchmarks measure: smooth shapes plus noise in 12 of
// 16 bits, and the uncompressed DICOM file that carries it (written by the
// tests' DICOM writer, tests/harness/dicom_fixture.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include "harness/dicom_fixture.h"

namespace bench {

// Row by row, width x height values of 0 .. 4095.
inline std::vector<Uint16> RadiographPixels(int width, int height) {
    std::vector<Uint16> pixels(static_cast<std::size_t>(width) * height);
    unsigned int noise = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const double base = 1800 + 1200 * std::sin(x / 300.0) * std::cos(y / 200.0);
            pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<Uint16>(std::clamp(base + static_cast<int>(noise >> 26) - 32, 0.0, 4095.0));
        }
    }
    return pixels;
}

// Writes RadiographPixels(width, height) as a digital X-ray in explicit VR
// little endian, in `frames` frames each 300 brighter than the one before
// (up to 4095, so that a frame step changes the picture); aborts when the
// file cannot be written.
inline void WriteRadiographDicom(const std::string& file, int width, int height, int frames = 1) {
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    char uid[100];
    testsupport::DicomFixture dicom;
    dicom.sopClass = UID_DigitalXRayImageStorageForPresentation;
    dicom.sopInstance.clear();  // generated
    dicom.modality = "DX";
    dicom.rows = height;
    dicom.columns = width;
    dicom.frames = std::max(frames, 1);
    dicom.texts = {{DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT)},
                   {DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT)},
                   {DCM_PatientName, "Bench^Mark"},
                   {DCM_PixelSpacing, "0.1\\0.1"}};
    const std::vector<Uint16> one = RadiographPixels(width, height);
    dicom.values.reserve(one.size() * static_cast<std::size_t>(dicom.frames));
    for (int f = 0; f < dicom.frames; ++f) {
        for (Uint16 v : one) dicom.values.push_back(static_cast<Uint16>(std::min(4095, v + 300 * f)));
    }
    if (!testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, file)) std::abort();
}

}  // namespace bench
