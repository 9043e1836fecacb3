#pragma once
// The one writer of the DICOM files that tests make for themselves: a
// monochrome image (one sample per pixel, unsigned, MONOCHROME2) with the
// SOP class, instance and modality, the pixel module and whatever further
// attributes a test names, written with DCMTK's file meta information in
// explicit VR little endian or RLE lossless (DCMTK's own encoder).
//
// What each test puts in its file (tags, values, pixels) stays the test's;
// only the writing is shared. Attributes land in the toolkit's tag order
// whatever order they are given in. Its own library (brinvale_test_dicom),
// so that only the tests that write DICOM files link DCMTK.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctagkey.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace testsupport {

struct DicomFixture {
    std::string sopClass = UID_DigitalIntraOralXRayImageStorageForPresentation;
    // Generated under DCMTK's root, different in every file, when empty.
    std::string sopInstance;
    std::string modality = "IO";
    int rows = 0;
    int columns = 0;
    // Number of Frames is written only for more than one frame.
    int frames = 1;
    // 8 or 16; the high bit is one below the stored bits.
    int bitsAllocated = 16;
    int bitsStored = 12;
    // One stored value per pixel, frame after frame, each frame row after
    // row: rows * columns * frames values, kept as bytes (OB) when 8 bits are
    // allocated and as words (OW) otherwise.
    std::vector<std::uint16_t> pixels;
    // Further attributes with their text values (patient, equipment, window,
    // spacing, ...), each put as the toolkit's dictionary types its tag.
    std::vector<std::pair<DcmTagKey, std::string>> texts;
    // EXS_LittleEndianExplicit or EXS_RLELossless.
    E_TransferSyntax transferSyntax = EXS_LittleEndianExplicit;
};

// Writes the file at the path. Fails the running test, and answers false,
// when the description cannot be written as it stands (a pixel count that is
// not rows * columns * frames, other allocated bits, a pixel value over 255
// when 8 bits are allocated, a transfer syntax this writer does not encode)
// or when DCMTK fails to encode or write it.
bool WriteDicomFixture(const std::string& path, const DicomFixture& fixture);

}  // namespace testsupport
