// The radiograph the benchmarks measure: smooth shapes plus noise in 12 of
// 16 bits, and the uncompressed DICOM file that carries it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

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
    DcmFileFormat format;
    DcmDataset* ds = format.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_DigitalXRayImageStorageForPresentation);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "DX");
    ds->putAndInsertString(DCM_PatientName, "Bench^Mark");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 12);
    ds->putAndInsertUint16(DCM_HighBit, 11);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds->putAndInsertString(DCM_PixelSpacing, "0.1\\0.1");
    if (frames > 1) ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    const std::vector<Uint16> one = RadiographPixels(width, height);
    std::vector<Uint16> pixels;
    pixels.reserve(one.size() * static_cast<std::size_t>(std::max(frames, 1)));
    for (int f = 0; f < std::max(frames, 1); ++f) {
        for (Uint16 v : one) pixels.push_back(static_cast<Uint16>(std::min(4095, v + 300 * f)));
    }
    ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (!format.saveFile(file.c_str(), EXS_LittleEndianExplicit).good()) std::abort();
}

}  // namespace bench
