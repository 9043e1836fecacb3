#pragma once
// Fixtures of the decoding tests, all generated here: DICOM files written by
// DCMTK (JPEG 2000 codestreams by OpenJPEG) in any transfer syntax, and
// ordinary image files written by OpenCV.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace decodetest {

struct DicomLayout {
    int rows = 12;
    int columns = 16;
    int frames = 1;
    int samples = 1;
    int bitsAllocated = 16;
    int bitsStored = 12;
    bool isSigned = false;
    int planar = 0;
    std::string photometric = "MONOCHROME2";
    // Native pixel bytes of every frame (16-bit words little-endian); empty
    // makes a pattern of distinct values (see PatternPixels).
    std::vector<std::uint8_t> pixels;
    // More attributes, set after the pixel module.
    std::function<void(DcmDataset&)> extra;
    // Write the 128-byte preamble and "DICM"; without it the file is a bare
    // dataset in implicit VR little endian (only for EXS_LittleEndianImplicit).
    bool preamble = true;
};

// Distinct stored values over the whole stored range, different in every frame:
// for signed data, two's complement sign-extended to the allocated bits.
std::vector<std::uint8_t> PatternPixels(const DicomLayout& layout);

// The described dataset, with native pixel data.
std::unique_ptr<DcmFileFormat> MakeDicom(const DicomLayout& layout);

// Writes the described file in a transfer syntax (native, deflate, RLE, JPEG,
// JPEG-LS, JPEG 2000). Fails the current test and answers false when the
// toolkit cannot write it.
bool WriteDicom(const DicomLayout& layout, E_TransferSyntax xfer, const std::string& path);

// Encodes frames into JPEG 2000 codestreams (lossless, reversible) and writes
// them as encapsulated pixel data, one fragment per frame.
bool WriteJpeg2000Dicom(const DicomLayout& layout, E_TransferSyntax xfer, const std::string& path,
                        bool colourTransform);

// Reads an encapsulated file's fragments (not the offset table), lets
// `change` edit them and the dataset, and writes the file back in its own
// transfer syntax with an empty offset table.
using Fragments = std::vector<std::vector<std::uint8_t>>;
bool RewriteEncapsulated(const std::string& path, const std::function<void(Fragments&, DcmDataset&)>& change);

// Small files of every covered kind (DICOM in each transfer syntax, grey and
// colour; PNG, JPEG, TIFF, BMP) written into a folder as the starting points of
// fuzzing; answers the paths written.
std::vector<std::string> WriteFuzzSeeds(const std::string& folder);

// Whole file as bytes, and writing bytes back.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace decodetest
