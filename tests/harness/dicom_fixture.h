#pragma once
// The one writer of the DICOM files that tests and benchmarks make for
// themselves: an image of one or more samples per pixel (8 or 16 bits
// allocated, unsigned or signed) with the SOP class, instance and modality,
// the pixel module and whatever further attributes the writer's user names,
// written with DCMTK's file meta information (or as a bare dataset) in a
// native transfer syntax, deflated, encoded by DCMTK's encoders (RLE, JPEG,
// JPEG-LS) or by OpenJPEG (JPEG 2000), or as fragments its user coded.
//
// What each test puts in its file (tags, values, pixels) stays the test's;
// only the writing is shared. Attributes land in the toolkit's tag order
// whatever order they are given in. Its own library (brinvale_test_dicom),
// so that only the programs that write DICOM files link DCMTK and the codecs.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dctagkey.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace testsupport {

// The SOP instance a fixture carries unless its user names another: the same
// in every file, so that a description always writes the same bytes.
inline constexpr char kFixtureInstanceUid[] = "1.2.826.0.1.3680043.2.1143.99.1";

struct DicomFixture {
    std::string sopClass = UID_DigitalIntraOralXRayImageStorageForPresentation;
    // Generated under DCMTK's root, different in every file, when empty.
    std::string sopInstance = kFixtureInstanceUid;
    std::string modality = "IO";
    int rows = 12;
    int columns = 16;
    // Number of Frames is written only for more than one frame.
    int frames = 1;
    int samples = 1;
    // 8 or 16; the high bit is one below the stored bits.
    int bitsAllocated = 16;
    int bitsStored = 12;
    bool isSigned = false;
    // Planar Configuration, written only for more than one sample.
    int planar = 0;
    std::string photometric = "MONOCHROME2";
    // The pixels, frame after frame, each frame row after row (samples by
    // pixel or by plane as `planar` says), given in one of two ways:
    // - `pixels`: the native bytes (16-bit words little-endian), written as
    //   given: native data may hold fewer bytes than rows * columns * frames
    //   * samples (4:2:2 colour), or a test may want a wrong count;
    // - `values`: one stored value per sample (for signed data the word the
    //   allocated bits hold), kept as bytes (OB) when 8 bits are allocated
    //   and as words (OW) otherwise.
    // Neither: a pattern of distinct values (PatternPixels).
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint16_t> values;
    // Further attributes with their text values (patient, equipment, window,
    // spacing, ...), each put as the toolkit's dictionary types its tag.
    std::vector<std::pair<DcmTagKey, std::string>> texts;
    // Anything else, done to the dataset after the pixel data is in it.
    std::function<void(DcmDataset&)> extra;
    // Write the 128-byte preamble and "DICM"; without it the file is a bare
    // dataset (only for EXS_LittleEndianImplicit).
    bool preamble = true;
};

// Distinct stored values over the whole stored range, different in every frame
// and sample, as native bytes: for signed data, two's complement
// sign-extended to the allocated bits.
std::vector<std::uint8_t> PatternPixels(const DicomFixture& fixture);

// Writes the described file at the path in the transfer syntax: native
// (implicit or explicit VR little endian, explicit VR big endian), deflated,
// RLE, JPEG (lossless and baseline/extended), JPEG-LS lossless, JPEG 2000
// (reversible, one codestream per frame). Fails the running test, and answers
// false, when the description cannot be written as it stands (other allocated
// bits, stored bits outside them, an empty image, a count of `values` that is
// not rows * columns * frames * samples, a value over 255 when 8 bits are
// allocated, pixels given both ways, a transfer syntax this writer does not
// encode) or when the toolkit fails to encode or write it.
bool WriteDicom(const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path);

// As WriteDicom in a JPEG 2000 syntax, with the reversible colour transform
// (YBR_RCT) when asked for on a colour image.
bool WriteJpeg2000Dicom(const DicomFixture& fixture, E_TransferSyntax xfer, const std::string& path,
                        bool colourTransform);

// The fragments of encapsulated pixel data, each an item of its own, and the
// basic offset table before them (each frame's first item, counted in bytes
// from the first fragment's item).
using Fragments = std::vector<std::vector<std::uint8_t>>;
using OffsetTable = std::vector<std::uint32_t>;

// Writes the described file with pixel data that the writer's user coded or
// split itself: the fragments as they stand, after an empty offset table, in
// an encapsulated transfer syntax. The description gives no pixels. Fails the
// running test, and answers false, as WriteDicom does, and for a native
// transfer syntax.
bool WriteEncapsulatedDicom(const DicomFixture& fixture, E_TransferSyntax xfer, const Fragments& fragments,
                            const std::string& path);

// Reads the file at the path into `file` and every item of its encapsulated
// pixel data into `items`, the offset table first. Fails the running test,
// and answers false, for a file that holds none.
bool ReadEncapsulatedItems(const std::string& path, DcmFileFormat& file, Fragments& items);

// Reads an encapsulated file's fragments (not the offset table), lets
// `change` edit them and the dataset, and writes the file back in its own
// transfer syntax with an empty offset table.
bool RewriteEncapsulated(const std::string& path, const std::function<void(Fragments&, DcmDataset&)>& change);

// Writes an encapsulated file back with the offset table that `table` makes
// of its fragments' item offsets (those of a table that gives every fragment
// a frame of its own); the fragments stay as they are.
bool RewriteOffsetTable(const std::string& path, const std::function<OffsetTable(const OffsetTable& items)>& table);

}  // namespace testsupport
