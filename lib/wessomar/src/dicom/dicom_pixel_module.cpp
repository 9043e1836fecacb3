#include "dicom/dicom_pixel_module.h"

#include <algorithm>
#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"
#include "dicom/dicom_attributes.h"

namespace wessomar::decode {

namespace {

// A lookup table descriptor: the number of entries (0 for 65536), the first
// value mapped and the bits of each entry. Each value must lie where a US or
// SS value can (the number of entries from 0 to 65536): a descriptor written
// as text (DS, IS) may hold any number, which no int could take.
bool ReadPaletteDescriptor(DcmDataset& ds, const DcmTagKey& descriptorTag, int& entries, int& firstMapped, int& bits) {
    constexpr double kLowest = -32768.0;
    constexpr double kHighest = 65535.0;
    const auto n0 = AttributeNumber(ds, descriptorTag, 0);
    const auto n1 = AttributeNumber(ds, descriptorTag, 1);
    const auto n2 = AttributeNumber(ds, descriptorTag, 2);
    if (!n0 || !n1 || !n2) {
        return false;
    }
    const double d0 = *n0;
    const double d1 = *n1;
    const double d2 = *n2;
    if (d0 < 0.0 || d0 > 65536.0 || d1 < kLowest || d1 > kHighest || d2 < kLowest || d2 > kHighest) {
        return false;
    }
    entries = d0 == 0 ? 65536 : static_cast<int>(d0);
    if (entries < 1 || entries > 65536) {
        return false;
    }
    firstMapped = static_cast<int>(d1);
    bits = static_cast<int>(d2);
    return true;
}

// The entries of a lookup table's data as 8-bit values: one a word (wide
// entries keep their high byte), or two 8-bit entries packed in each word.
bool ReadPaletteEntries(const Uint16* words, unsigned long count, int entries, int bits,
                        std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(entries));
    if (count >= static_cast<unsigned long>(entries)) {
        const bool wide = bits > 8 || std::any_of(words, words + entries, [](Uint16 w) { return w > 255; });
        for (int e = 0; e < entries; ++e) {
            out[e] = static_cast<std::uint8_t>(wide ? words[e] >> 8 : words[e]);
        }
        return true;
    }
    if (bits <= 8 && count * 2 >= static_cast<unsigned long>(entries)) {
        // Two 8-bit entries packed in each word, the first in the low byte.
        for (int e = 0; e < entries; ++e) {
            const Uint16 w = words[e / 2];
            out[e] = static_cast<std::uint8_t>(e % 2 == 0 ? (w & 0xFF) : (w >> 8));
        }
        return true;
    }
    return false;
}

bool ReadPaletteChannel(DcmDataset& ds, const DcmTagKey& descriptorTag, const DcmTagKey& dataTag,
                        std::vector<std::uint8_t>& out, int& entries, int& firstMapped) {
    int bits = 0;
    if (!ReadPaletteDescriptor(ds, descriptorTag, entries, firstMapped, bits)) {
        return false;
    }
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (ds.findAndGetUint16Array(dataTag, words, &count).bad() || words == nullptr) {
        return false;
    }
    return ReadPaletteEntries(words, count, entries, bits, out);
}

// Rows and columns, at least 1 each, and a frame of at most kMaxFramePixels.
bool ReadGeometry(DcmDataset& ds, PixelModule& m, std::string* why) {
    Uint16 rows = 0;
    Uint16 columns = 0;
    if (ds.findAndGetUint16(DCM_Rows, rows).bad() || ds.findAndGetUint16(DCM_Columns, columns).bad()) {
        return Fail(why, "rows or columns are missing");
    }
    if (rows < 1 || columns < 1) {
        return Fail(why, "rows and columns must be at least 1");
    }
    m.rows = rows;
    m.columns = columns;
    if (static_cast<std::uint64_t>(rows) * columns > kMaxFramePixels) {
        return Fail(why, "a frame of more than 2^28 pixels");
    }
    return true;
}

// Samples per pixel, the bits of each sample, their sign and the planar
// configuration; a high bit outside the stored bits is read as bits stored - 1.
bool ReadSampleLayout(DcmDataset& ds, PixelModule& m, std::string* why) {
    Uint16 value = 0;
    m.samples = ds.findAndGetUint16(DCM_SamplesPerPixel, value).good() ? value : 1;
    if (m.samples != 1 && m.samples != 3) {
        return Fail(why, "samples per pixel other than 1 or 3");
    }
    if (ds.findAndGetUint16(DCM_BitsAllocated, value).bad()) {
        return Fail(why, "bits allocated is missing");
    }
    m.bitsAllocated = value;
    if (m.bitsAllocated != 8 && m.bitsAllocated != 16) {
        return Fail(why, "bits allocated other than 8 or 16");
    }
    m.bitsStored = ds.findAndGetUint16(DCM_BitsStored, value).good() ? value : m.bitsAllocated;
    if (m.bitsStored < 1 || m.bitsStored > m.bitsAllocated) {
        return Fail(why, "bits stored outside 1..bits allocated");
    }
    m.highBit = ds.findAndGetUint16(DCM_HighBit, value).good() ? value : m.bitsStored - 1;
    if (m.highBit < m.bitsStored - 1 || m.highBit >= m.bitsAllocated) {
        m.highBit = m.bitsStored - 1;
    }
    m.isSigned = ds.findAndGetUint16(DCM_PixelRepresentation, value).good() && value == 1;
    m.planar = m.samples > 1 && ds.findAndGetUint16(DCM_PlanarConfiguration, value).good() && value == 1 ? 1 : 0;
    return true;
}

// The number of frames: 1 when absent, else a whole number from 1 to 2^32 - 1.
bool ReadFrameCount(DcmDataset& ds, PixelModule& m, std::string* why) {
    const std::string frames = AttributeText(ds, DCM_NumberOfFrames);
    if (frames.empty()) {
        return true;
    }
    const auto count = ParseNumber(frames);
    if (!count || *count < 1 || *count != std::floor(*count) || *count > 4294967295.0) {
        return Fail(why, "number of frames below 1 or unreadable");
    }
    m.frames = static_cast<std::uint32_t>(*count);
    return true;
}

// The photometric interpretation, upper case (absent: MONOCHROME2 or RGB),
// one of those the decoder covers for the samples per pixel.
bool ReadPhotometric(DcmDataset& ds, PixelModule& m, std::string* why) {
    m.photometric = ToUpperAscii(AttributeText(ds, DCM_PhotometricInterpretation));
    if (m.photometric.empty()) {
        m.photometric = m.samples == 1 ? "MONOCHROME2" : "RGB";
    }
    static const char* const kGrey[] = {"MONOCHROME1", "MONOCHROME2", "PALETTE COLOR"};
    static const char* const kColour[] = {"RGB",     "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422", "YBR_PARTIAL_420",
                                          "YBR_ICT", "YBR_RCT"};
    const auto known = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](const char* p) { return m.photometric == p; });
    };
    if (m.samples == 1 ? !known(kGrey) : !known(kColour)) {
        return Fail(why, "photometric interpretation not covered: " + m.photometric);
    }
    if (m.photometric == "PALETTE COLOR" && m.bitsStored > 16) {
        return Fail(why, "palette indices wider than 16 bits");
    }
    return true;
}

}  // namespace

bool ReadPixelModule(DcmDataset& ds, PixelModule& m, std::string* why) {
    return ReadGeometry(ds, m, why) && ReadSampleLayout(ds, m, why) && ReadFrameCount(ds, m, why) &&
           ReadPhotometric(ds, m, why);
}

bool ReadPalette(DcmDataset& ds, Palette& p, std::string* why) {
    int entries[3] = {0, 0, 0};
    int first[3] = {0, 0, 0};
    if (!ReadPaletteChannel(ds, DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData, p.red,
                            entries[0], first[0]) ||
        !ReadPaletteChannel(ds, DCM_GreenPaletteColorLookupTableDescriptor, DCM_GreenPaletteColorLookupTableData,
                            p.green, entries[1], first[1]) ||
        !ReadPaletteChannel(ds, DCM_BluePaletteColorLookupTableDescriptor, DCM_BluePaletteColorLookupTableData, p.blue,
                            entries[2], first[2])) {
        return Fail(why, "the palette colour lookup tables are missing or unreadable");
    }
    if (entries[0] != entries[1] || entries[0] != entries[2] || first[0] != first[1] || first[0] != first[2]) {
        return Fail(why, "the three palette lookup tables disagree");
    }
    p.entries = entries[0];
    p.firstMapped = first[0];
    return true;
}

void ReadMonochromeRules(DcmDataset& ds, const PixelModule& m, int shift, MonochromeRules& rules) {
    rules.bitsAllocated = m.bitsAllocated;
    rules.bitsStored = m.bitsStored;
    rules.shift = shift;
    rules.isSigned = m.isSigned;
    const auto slope = AttributeNumber(ds, DCM_RescaleSlope);
    if (slope && *slope != 0.0) {
        rules.slope = *slope;
    }
    const auto intercept = AttributeNumber(ds, DCM_RescaleIntercept);
    if (intercept) {
        rules.intercept = *intercept;
    }
    const auto centre = AttributeNumber(ds, DCM_WindowCenter);
    const auto width = centre ? AttributeNumber(ds, DCM_WindowWidth) : std::nullopt;
    if (centre && width && *width >= 1.0) {
        rules.hasWindow = true;
        rules.centre = *centre;
        rules.width = *width;
    }
    rules.invert =
        m.photometric == "MONOCHROME1" || ToUpperAscii(AttributeText(ds, DCM_PresentationLUTShape)) == "INVERSE";
}

}  // namespace wessomar::decode
