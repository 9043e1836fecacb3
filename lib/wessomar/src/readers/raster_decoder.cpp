/*
 * Decodes an ordinary image file into the pipeline's single-frame DecodedImage, refusing it before
 * any pixel memory is taken when its declared size would break the load budget. DecodeRaster
 * drives the path: SniffKind marks PNG, JPEG and TIFF, DeclaredWithinBudget checks the geometry
 * that RasterHeaderGeometry parses from the first bytes (or, for TIFF, from the file through
 * libtiff), ReadPicture hands the file to its format's reader, CheckDecoded checks the result, and
 * MakeDecodedImage normalises it and fills in the values and information XML. Magic numbers are
 * matched separately in LooksLikeRaster, RasterHeaderGeometry, SniffKind and ReadFromMemory, so a
 * new format must be added to each of them.
 */
#include "readers/raster_decoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include <boost/filesystem.hpp>

#include <opencv2/imgproc.hpp>

#include "decode/decode_common.h"
#include "decode/decode_openjpeg.h"
#include "decode/decode_refusal.h"
#include "decode/decode_values.h"
#include "decode/information_xml.h"
#include "decode/raster_codecs.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

// The size test comes first so memcmp never reads past the `size` bytes of the head.
bool StartsWith(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t length) {
    return size >= length && std::memcmp(head, magic, length) == 0;
}

// Big-endian words built from bytes, so the result does not depend on the host's byte order; Be32
// joins two Be16 halves, high half first.
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
// Little-endian counterparts: Le32 puts the second half (p + 2) in the high 16 bits.
std::uint32_t Le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }

using Geometry = std::optional<RasterGeometry>;

// Leaves fixedBytes at 0 and refusal empty; only J2kGeometry sets either.
Geometry Make(std::uint64_t width, std::uint64_t height, std::uint64_t samples, std::uint64_t working) {
    RasterGeometry g;
    g.width = width;
    g.height = height;
    g.samples = samples;
    g.workingPerSample = working;
    return g;
}

// Working bytes per sample from a reader's working bytes per pixel.
std::uint64_t PerSample(std::uint64_t perPixel, std::uint64_t samples) {
    // Rounds up, so a per-pixel figure that does not divide evenly is never undercounted: 10 bytes
    // over 3 samples gives (10 + 2) / 3 = 4. A sample count of 0 is divided as 1.
    return (perPixel + samples - 1) / std::max<std::uint64_t>(samples, 1);
}

// Width and height are the two big-endian words at 16 and 20; 26 bytes are needed to reach the
// byte at 25.
Geometry PngGeometry(const std::uint8_t* p, std::size_t n) {
    if (n < 26) {
        return std::nullopt;
    }
    const std::uint64_t depth = p[24];
    static const std::uint64_t kSamples[] = {1, 0, 3, 3, 2, 0, 4};
    // Indices at 7 or beyond, or whose table entry is 0, are counted as 4 samples, so an unknown
    // value never gives a smaller budget than any known one.
    const std::uint64_t samples = p[25] < 7 && kSamples[p[25]] != 0 ? kSamples[p[25]] : 4;
    return Make(Be32(p + 16), Be32(p + 20), samples, depth > 8 ? 2 : 1);
}

// Walks the marker segments after the two-byte start marker until a frame header turns up; when
// none is found within the head, the result is nothing and the JPEG reader checks the size itself.
Geometry JpegGeometry(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 2;
    // Four bytes are needed: the marker and its 16-bit length.
    while (i + 4 <= n) {
        if (p[i] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = p[i + 1];
        if (marker == 0xFF) {
            ++i;  // fill byte
            continue;
        }
        // Markers that carry no length are stepped over by their two bytes alone.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const std::uint32_t length = Be16(p + i + 2);
        // Frame headers are the markers 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC; in a frame header
        // the height is at +5 and the width at +7, ahead of the component count at +9.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && i + 10 <= n) {
            // Samples, a whole-image coefficient buffer (2 bytes each) for
            // progressive files, and the upright-turned copy.
            return Make(Be16(p + i + 7), Be16(p + i + 5), std::max<std::uint64_t>(p[i + 9], 1), 4);
        }
        // Scan data follows the 0xDA segment, and a length below 2 would not move past the marker,
        // so the walk stops at either.
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker's: a 16-byte segment at i = 2
        // moves i to 20.
        i += 2 + length;
    }
    return std::nullopt;
}

// BMP: the width and height of the info header (negative heights run top
// down) or of the old core header.
Geometry BmpGeometry(const std::uint8_t* p, std::size_t n) {
    if (n < 26) {
        return std::nullopt;
    }
    // An info-header length of 12 marks the core header; every other length is read as an info
    // header with 32-bit fields.
    if (Le32(p + 14) == 12) {
        // The old core header: 16-bit width and height.
        return Make(Le16(p + 18), Le16(p + 20), 3, PerSample(BmpWorkingPerPixel(), 3));
    }
    // Signed on purpose: a height of -480 means top-down rows and gives 480 rows.
    const auto width = static_cast<std::int32_t>(Le32(p + 18));
    const auto height = static_cast<std::int32_t>(Le32(p + 22));
    auto magnitude = [](std::int32_t v) {
        // Widened to 64 bits before negation so the most negative 32-bit value does not overflow.
        return v < 0 ? -static_cast<std::int64_t>(v) : std::int64_t{v};
    };
    return Make(static_cast<std::uint64_t>(magnitude(width)), static_cast<std::uint64_t>(magnitude(height)), 3,
                PerSample(BmpWorkingPerPixel(), 3));
}

// Returns without printing anything, so a damaged TIFF makes no noise while only its size is
// wanted.
int QuietTiffExt(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff finds the first directory wherever it lies; nothing else is read.
Geometry TiffGeometry(const std::string& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return std::nullopt;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiffExt, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiffExt, nullptr);
    // Bounds any single allocation libtiff makes while it opens the file and reads the first
    // directory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 64 * 1024 * 1024);
    // The 'm' in the mode keeps libtiff from memory-mapping the file.
    TIFF* tiff = TIFFOpenExt(path.c_str(), "rm", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        return std::nullopt;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 1;
    std::uint16_t bits = 1;
    // Width and height have no default; if either is absent the geometry is nothing, and
    // DeclaredWithinBudget refuses the file.
    const bool sized =
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    // The handle is closed before the checks so every return path after the open has already
    // released it.
    TIFFClose(tiff);
    if (!sized) {
        return std::nullopt;
    }
    // Bits are rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2, and 1-bit images count as
    // 1 byte.
    const std::uint64_t bytes = std::max<std::uint64_t>((bits + 7u) / 8u, 1);
    const std::uint64_t count = std::max<std::uint64_t>(samples, 1);
    return Make(width, height, count, PerSample(TiffWorkingPerPixel(count, bytes), count));
}

// Skips blanks and '#' comments of a portable-map header.
void SkipBlanks(const std::uint8_t* p, std::size_t n, std::size_t& i) {
    // A '#' comment runs to its newline, which the next pass then skips as a blank.
    while (i < n && (std::isspace(p[i]) != 0 || p[i] == '#')) {
        if (p[i] == '#') {
            while (i < n && p[i] != '\n') {
                ++i;
            }
        } else {
            ++i;
        }
    }
}

bool ReadDecimal(const std::uint8_t* p, std::size_t n, std::size_t& i, std::uint64_t& number) {
    SkipBlanks(p, n, i);
    number = 0;
    int digits = 0;
    // At most 12 digits are taken, which keeps the value below 10^12 so it cannot overflow 64
    // bits.
    while (i < n && p[i] >= '0' && p[i] <= '9' && digits < 12) {
        number = number * 10 + (p[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}

// P1..P6 (PBM, PGM, PPM) and PF/Pf (PFM).
Geometry PnmGeometry(const std::uint8_t* p, std::size_t n) {
    // Parsing starts after the two-character magic.
    std::size_t i = 2;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    if (!ReadDecimal(p, n, i, width) || !ReadDecimal(p, n, i, height)) {
        return std::nullopt;
    }
    const char kind = static_cast<char>(p[1]);
    // PF (three samples) and Pf (one) are float maps with no maximum-value field, read as 4 bytes
    // a sample.
    if (kind == 'F' || kind == 'f') {
        const std::uint64_t samples = kind == 'F' ? 3 : 1;
        return Make(width, height, samples, PerSample(NetpbmWorkingPerPixel(samples, 4), samples));
    }
    std::uint64_t maxValue = 1;
    // P1 and P4 are bitmaps and have no maximum value; every other kind needs one, and a value
    // above 255 means 2-byte samples.
    if (kind != '1' && kind != '4' && !ReadDecimal(p, n, i, maxValue)) {
        return std::nullopt;
    }
    const std::uint64_t samples = kind == '3' || kind == '6' ? 3 : 1;
    return Make(width, height, samples, PerSample(NetpbmWorkingPerPixel(samples, maxValue > 255 ? 2 : 1), samples));
}

// P7 (PAM): WIDTH, HEIGHT, DEPTH and MAXVAL lines up to ENDHDR.
Geometry PamGeometry(const std::uint8_t* p, std::size_t n) {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t depth = 0;
    std::uint64_t maxValue = 0;
    std::size_t i = 2;
    // Reads the header one word at a time; the whole header up to ENDHDR must lie within the head,
    // or the file is refused.
    while (i < n) {
        SkipBlanks(p, n, i);
        std::size_t end = i;
        while (end < n && std::isspace(p[end]) == 0) {
            ++end;
        }
        const std::string word(reinterpret_cast<const char*>(p + i), end - i);
        i = end;
        if (word == "ENDHDR") {
            // A zero width, height or depth, or a field never given, is refused; a missing MAXVAL
            // stays 0 and counts as 1-byte samples.
            if (width == 0 || height == 0 || depth == 0) {
                return std::nullopt;
            }
            return Make(width, height, depth, PerSample(NetpbmWorkingPerPixel(depth, maxValue > 255 ? 2 : 1), depth));
        }
        std::uint64_t* field = word == "WIDTH"    ? &width
                               : word == "HEIGHT" ? &height
                               : word == "DEPTH"  ? &depth
                               : word == "MAXVAL" ? &maxValue
                                                  : nullptr;
        if (field != nullptr && !ReadDecimal(p, n, i, *field)) {
            return std::nullopt;
        }
        // Words that are not size fields lose the rest of their line.
        if (field == nullptr) {
            while (i < n && p[i] != '\n') {
                ++i;  // TUPLTYPE and anything else
            }
        }
        // An empty word means the head ran out before ENDHDR.
        if (word.empty()) {
            break;
        }
    }
    return std::nullopt;
}

Geometry Jpeg2000Make(std::uint64_t width, std::uint64_t height, std::uint64_t components) {
    const std::uint64_t samples = std::max<std::uint64_t>(components, 1);
    return Make(width, height, samples, PerSample(Jpeg2000WorkingPerPixel(samples), samples));
}

// A codestream's size segment, checked as the reader checks it before
// OpenJPEG reads the header.
Geometry J2kGeometry(const std::uint8_t* p, std::size_t n) {
    // The size segment is checked by the same CheckJpeg2000Size the JPEG 2000 reader uses, so the
    // two agree on what they refuse.
    Jpeg2000Size size;
    std::string why;
    if (!CheckJpeg2000Size(p, n, size, &why)) {
        // A refusal is carried as a geometry with only its reason set, so DeclaredWithinBudget can
        // report why rather than that the size cannot be read.
        RasterGeometry refused;
        refused.refusal = why;
        return refused;
    }
    Geometry g = Jpeg2000Make(size.width, size.height, size.components);
    // The tile records OpenJPEG keeps do not scale with the pixels, so they go into fixedBytes.
    g->fixedBytes = Jpeg2000TileBytes(size);
    return g;
}

// The size segment of the codestream box; when that box lies beyond the first
// bytes, the image header box (the reader checks the codestream's own size
// segment before it decodes).
Geometry Jp2Geometry(const std::uint8_t* p, std::size_t n) {
    std::size_t length = 0;
    const std::uint8_t* codestream = FindJp2Codestream(p, n, length);
    if (codestream != nullptr) {
        return J2kGeometry(codestream, length);
    }
    // The box header in the image header box gives height at +4, width at +8 and the 16-bit
    // component count at +12, so 14 bytes from the box type are needed.
    for (std::size_t i = 0; i + 14 <= n; ++i) {
        if (std::memcmp(p + i, "ihdr", 4) == 0) {
            return Jpeg2000Make(Be32(p + i + 8), Be32(p + i + 4), Be16(p + i + 12));
        }
    }
    return std::nullopt;
}

// Radiance: header lines up to an empty one, then "-Y <rows> +X <columns>" (or
// another orientation) on a line of its own; decoded to 32-bit floats, three
// per pixel.
Geometry HdrGeometry(const std::uint8_t* p, std::size_t n) {
    // The header ends at the first empty line, found as two newlines in a row.
    const std::uint8_t* blank = nullptr;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (p[i] == '\n' && p[i + 1] == '\n') {
            blank = p + i + 2;
            break;
        }
    }
    if (blank == nullptr) {
        return std::nullopt;
    }
    std::size_t i = static_cast<std::size_t>(blank - p);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Reads two axis fields; "-Y 480 +X 640" gives height 480 and width 640, whichever sign or
    // order the axes take.
    for (int axis = 0; axis < 2; ++axis) {
        if (i + 2 > n || (p[i] != '+' && p[i] != '-') || (p[i + 1] != 'X' && p[i + 1] != 'Y')) {
            return std::nullopt;
        }
        const bool x = p[i + 1] == 'X';
        i += 2;
        std::uint64_t value = 0;
        if (!ReadDecimal(p, n, i, value)) {
            return std::nullopt;
        }
        (x ? width : height) = value;
        // Only the second field may be followed by a carriage return before the newline.
        while (i < n && (p[i] == ' ' || p[i] == '\t' || (axis == 1 && p[i] == '\r'))) {
            ++i;
        }
    }
    // Nothing but blanks after the columns: the line ends.
    if (i >= n || p[i] != '\n') {
        return std::nullopt;
    }
    return Make(width, height, 3, PerSample(RadianceWorkingPerPixel(), 3));
}

// Sun raster: magic, width, height, depth, big-endian words.
Geometry SunGeometry(const std::uint8_t* p, std::size_t n) {
    // The header is eight big-endian words; width is at 4 and height at 8.
    if (n < 32) {
        return std::nullopt;
    }
    return Make(Be32(p + 4), Be32(p + 8), 3, PerSample(SunWorkingPerPixel(), 3));
}

// WebP: a lossy (VP8), lossless (VP8L) or extended (VP8X) first chunk.
Geometry WebpGeometry(const std::uint8_t* p, std::size_t n) {
    if (n < 30) {
        return std::nullopt;
    }
    // Every WebP form is counted as four samples a pixel.
    const std::uint64_t working = PerSample(WebpWorkingPerPixel(), 4);
    if (std::memcmp(p + 12, "VP8X", 4) == 0) {
        // The extended header stores width minus one and height minus one in 24 bits each: 0x7F,
        // 0x02, 0x00 gives 0x27F + 1 = 640.
        const std::uint64_t width = 1 + (p[24] | (p[25] << 8) | (std::uint64_t{p[26]} << 16));
        const std::uint64_t height = 1 + (p[27] | (p[28] << 8) | (std::uint64_t{p[29]} << 16));
        return Make(width, height, 4, working);
    }
    // A lossless stream starts with the byte 0x2F, then packs width minus one and height minus one
    // into 14 bits each.
    if (std::memcmp(p + 12, "VP8L", 4) == 0 && p[20] == 0x2F) {
        const std::uint32_t bits = Le32(p + 21);
        return Make(1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF), 4, working);
    }
    if (std::memcmp(p + 12, "VP8 ", 4) == 0 && p[23] == 0x9D && p[24] == 0x01 && p[25] == 0x2A) {
        // A lossy key frame follows its start code with 16-bit width and height whose top two bits
        // are not part of the size and are masked off.
        return Make(Le16(p + 26) & 0x3FFF, Le16(p + 28) & 0x3FFF, 4, working);
    }
    return std::nullopt;
}

// Brings any depth and channel count a reader hands back to the pipeline's forms:
// grey as 8- or 16-bit, colour as 8-bit B, G, R.
cv::Mat Normalise(cv::Mat image, bool& monochrome) {
    // Alpha is dropped; of two channels only the first is kept.
    if (image.channels() == 4) {
        cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
    } else if (image.channels() == 2) {
        cv::extractChannel(image, image, 0);
    }
    monochrome = image.channels() == 1;
    const int depth = image.depth();
    if (monochrome) {
        if (depth == CV_8U || depth == CV_16U) {
            return image;
        }
        cv::Mat grey;
        cv::Mat finite = image;
        if (depth == CV_32F || depth == CV_64F) {
            // NaNs are set to 0 before the min-max stretch so they do not take part in the range.
            cv::patchNaNs(finite, 0.0);
        }
        // Grey of any other depth is stretched so its smallest value maps to 0 and its largest to
        // 65535.
        cv::normalize(finite, grey, 0.0, 65535.0, cv::NORM_MINMAX, CV_16U);
        return grey;
    }
    if (depth == CV_8U) {
        return image;
    }
    cv::Mat colour;
    if (depth == CV_16U) {
        // Dividing by 257 maps 65535 to 255 and 257 to 1.
        image.convertTo(colour, CV_8U, 1.0 / 257.0);
    } else {
        cv::Mat finite = image;
        if (depth == CV_32F || depth == CV_64F) {
            cv::patchNaNs(finite, 0.0);
        }
        cv::normalize(finite, colour, 0.0, 255.0, cv::NORM_MINMAX, CV_8U);
    }
    return colour;
}

// The whole file, `size` bytes as its size was checked (a file that has
// changed size since is read as it now is, up to that size).
bool ReadAll(const std::string& path, std::uint64_t size, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reads up to the size that was checked, then shrinks to the bytes actually read, so a file
    // that grew is cut at that size and one that shrank gives fewer bytes.
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Reaching the end early sets only eofbit and failbit, not badbit, so a short read still
    // succeeds.
    return !in.bad();
}

// The kinds whose readers differ in how their size is checked.
struct RasterKind {
    bool png = false;
    bool jpeg = false;
    bool tiff = false;
};

// Only these three kinds change how the budget is checked, so only they are sniffed here.
RasterKind SniffKind(const std::uint8_t* head, std::size_t headSize) {
    RasterKind kind;
    kind.png = StartsWith(head, headSize, "\x89PNG\r\n\x1a\n", 8);
    kind.jpeg = StartsWith(head, headSize, "\xFF\xD8\xFF", 3);
    kind.tiff = StartsWith(head, headSize, "II*\0", 4) || StartsWith(head, headSize, "MM\0*", 4);
    return kind;
}

// Every format but TIFF is read whole into memory. PNG and JPEG readers
// check the budget again once their header is parsed (a JPEG's frame
// header may lie beyond the first bytes); every other format must show
// its size first, and its reader checks the size it parses again.
bool DeclaredWithinBudget(const std::string& path, const std::uint8_t* head, std::size_t headSize,
                          const RasterKind& kind, std::uint64_t fileBytes, std::string* why) {
    const auto declared = RasterHeaderGeometry(path, head, headSize);
    // A missing geometry is tolerated only for PNG and JPEG, whose readers are given the pixel
    // limit and check their own header; GIF and any other magic that has no geometry reader are
    // refused here.
    if (!declared && !kind.png && !kind.jpeg) {
        return Fail(why, "the image size cannot be read before decoding");
    }
    if (!declared) {
        return true;
    }
    // A TIFF is read from its path, so the file's bytes are held in the budget only for the
    // formats read whole into memory.
    const std::uint64_t held = kind.tiff ? 0 : fileBytes;
    if (!declared->refusal.empty()) {
        return Fail(why, declared->refusal);
    }
    if (declared->width == 0 || declared->height == 0) {
        return Fail(why, "the image declares no pixels");
    }
    // The product saturates instead of wrapping, so a huge width times height cannot pass the
    // pixel limit by overflowing.
    const std::uint64_t pixels = SaturatingProduct(declared->width, declared->height);
    if (pixels > kMaxFramePixels) {
        return Fail(why, "the image is larger than 2^28 pixels");
    }
    if (!WithinLoadBudget(LoadBytes(pixels, declared->samples, declared->workingPerSample, 1, 3,
                                    SaturatingSum(held, declared->fixedBytes)))) {
        return Fail(why, "the image needs more memory than a load may take");
    }
    return true;
}

// The reader of a file in memory, by its magic number.
bool ReadFromMemory(const std::vector<std::uint8_t>& bytes, const std::uint8_t* head, std::size_t headSize,
                    const RasterKind& kind, cv::Mat& image, std::string* reason) {
    // PNG and JPEG readers receive the pixel limit because their size may not have been checked
    // yet.
    if (kind.png) {
        return ReadPng(bytes, kMaxFramePixels, image, reason);
    }
    if (kind.jpeg) {
        return ReadJpeg(bytes, kMaxFramePixels, image, reason);
    }
    if (StartsWith(head, headSize, "BM", 2)) {
        return ReadBmp(bytes, image, reason);
    }
    if (StartsWith(head, headSize, "\xFF\x4F\xFF\x51", 4) || StartsWith(head, headSize, "\0\0\0\x0CjP  ", 8)) {
        return ReadJpeg2000(bytes, image, reason);
    }
    if (StartsWith(head, headSize, "RIFF", 4)) {
        return ReadWebp(bytes, image, reason);
    }
    if (StartsWith(head, headSize, "#?RADIANCE", 10)) {
        return ReadRadiance(bytes, image, reason);
    }
    if (StartsWith(head, headSize, "\x59\xA6\x6A\x95", 4)) {
        return ReadSunRaster(bytes, image, reason);
    }
    // DeclaredWithinBudget has already refused every file whose geometry cannot be read, other
    // than PNG and JPEG, so what reaches this point is a portable map.
    return ReadNetpbm(bytes, image, reason);
}

// The picture as its reader gives it: TIFF from its path, anything else from
// the whole file in memory.
bool ReadPicture(const std::string& path, const std::uint8_t* head, std::size_t headSize, const RasterKind& kind,
                 std::uint64_t fileBytes, cv::Mat& image, std::string* why) {
    std::string reason;
    bool ok = false;
    if (kind.tiff) {
        ok = ReadTiff(path, image, &reason);
    } else {
        // Checked before the vector is sized, so a huge file is refused without allocating its
        // bytes.
        if (!WithinLoadBudget(fileBytes)) {
            return Fail(why, "the image needs more memory than a load may take");
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadAll(path, fileBytes, bytes)) {
            return Fail(why, "the image file cannot be read");
        }
        ok = ReadFromMemory(bytes, head, headSize, kind, image, &reason);
    }
    // On failure the reader's own reason is passed to Fail.
    return ok || Fail(why, reason);
}

// What a reader gave, checked once more whatever the reader.
bool CheckDecoded(const cv::Mat& image, std::string* why) {
    if (image.empty() || image.dims != 2 || image.rows < 1 || image.cols < 1) {
        return Fail(why, "the image file could not be read");
    }
    // The product is taken in 64 bits so rows times columns cannot overflow int.
    if (static_cast<std::uint64_t>(image.rows) * static_cast<std::uint64_t>(image.cols) > kMaxFramePixels) {
        return Fail(why, "the image is larger than 2^28 pixels");
    }
    return true;
}

// The picture in the pipeline's form, with the values and information an
// image file has.
std::unique_ptr<DecodedImage> MakeDecodedImage(cv::Mat image, const std::string& kindCode) {
    const int sourceDepth = image.depth();
    bool monochrome = true;
    // The depth before normalisation is kept for bitsStored.
    image = Normalise(std::move(image), monochrome);

    auto result = std::make_unique<DecodedImage>();
    result->frameCount = 1;
    result->firstFrame = 0;
    result->monochrome = monochrome;
    ImageInformationData info;
    info.columns = image.cols;
    info.rows = image.rows;
    info.samplesPerPixel = monochrome ? 1 : 3;
    info.bitsAllocated = monochrome && image.depth() == CV_16U ? 16 : 8;
    info.bitsStored = monochrome && sourceDepth == CV_16U ? 16 : info.bitsAllocated;
    info.photometric = monochrome ? "MONOCHROME2" : "RGB";
    // The display table is built only for grey pictures, from their normalised depth.
    if (monochrome) {
        MonochromeRules rules;
        rules.bitsAllocated = info.bitsAllocated;
        rules.bitsStored = info.bitsAllocated;
        result->displayLut = BuildDisplayLut(rules, image);
    }
    result->frames.push_back(std::move(image));
    result->integers[kIntegerFrameCount] = 1;
    result->integers[kIntegerDefaultWindow] = 0;
    result->integers[kIntegerHasOrientation] = 0;
    // An empty kind code falls back to "SC" for grey and "VL" for colour.
    result->strings[kStringKindCode] = !kindCode.empty() ? kindCode : (monochrome ? "SC" : "VL");
    result->informationXml = BuildInformationXml(info);
    return result;
}

}  // namespace

// Also takes GIF and one more magic that RasterHeaderGeometry has no geometry for, so DecodeRaster
// refuses those files with a reason instead of passing them on.
bool LooksLikeRaster(const std::uint8_t* head, std::size_t size) {
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8) || StartsWith(head, size, "\xFF\xD8\xFF", 3) ||
        StartsWith(head, size, "BM", 2) || StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4) ||
        StartsWith(head, size, "\xFF\x4F\xFF\x51", 4) || StartsWith(head, size, "\0\0\0\x0CjP  ", 8) ||
        StartsWith(head, size, "GIF8", 4) || StartsWith(head, size, "\x59\xA6\x6A\x95", 4) ||
        StartsWith(head, size, "#?RADIANCE", 10) || StartsWith(head, size, "\x76\x2F\x31\x01", 4)) {
        return true;
    }
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return true;
    }
    // The portable maps need whitespace after their two-character magic here; RasterHeaderGeometry
    // does not test the third byte.
    if (size >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' && std::isspace(head[2]) != 0) {
        return true;
    }
    return size >= 3 && head[0] == 'P' && (head[1] == 'f' || head[1] == 'F') && std::isspace(head[2]) != 0;
}

// Magic tests run in a fixed order and the first match decides; TIFF is the one format whose
// geometry is read from the path rather than from `head`.
std::optional<RasterGeometry> RasterHeaderGeometry(const std::string& path, const std::uint8_t* head,
                                                   std::size_t size) {
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8)) {
        return PngGeometry(head, size);
    }
    if (StartsWith(head, size, "\xFF\xD8\xFF", 3)) {
        return JpegGeometry(head, size);
    }
    if (StartsWith(head, size, "BM", 2)) {
        return BmpGeometry(head, size);
    }
    if (StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4)) {
        return TiffGeometry(path);
    }
    if (StartsWith(head, size, "\xFF\x4F\xFF\x51", 4)) {
        return J2kGeometry(head, size);
    }
    if (StartsWith(head, size, "\0\0\0\x0CjP  ", 8)) {
        return Jp2Geometry(head, size);
    }
    if (StartsWith(head, size, "#?RADIANCE", 10)) {
        return HdrGeometry(head, size);
    }
    if (StartsWith(head, size, "\x59\xA6\x6A\x95", 4)) {
        return SunGeometry(head, size);
    }
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return WebpGeometry(head, size);
    }
    // P7 is tested before the other portable maps because its header is keyed words rather than
    // bare numbers.
    if (size >= 3 && head[0] == 'P' && head[1] == '7') {
        return PamGeometry(head, size);
    }
    if (size >= 3 && head[0] == 'P' && ((head[1] >= '1' && head[1] <= '6') || head[1] == 'F' || head[1] == 'f')) {
        return PnmGeometry(head, size);
    }
    return std::nullopt;
}

std::unique_ptr<DecodedImage> DecodeRaster(const std::string& path, const std::uint8_t* head, std::size_t headSize,
                                           int frame, const std::string& kindCode, std::string* why) {
    // Frame 0 and any negative frame are decoded; a later frame is refused.
    if (frame > 0) {
        Fail(why, "an image file has only frame 0");
        return nullptr;
    }
    const RasterKind kind = SniffKind(head, headSize);
    boost::system::error_code error;
    // The size comes from the file system and is passed down, so every check and the read use the
    // same figure.
    const std::uint64_t fileBytes = boost::filesystem::file_size(path, error);
    if (error) {
        Fail(why, "the image file cannot be read");
        return nullptr;
    }
    cv::Mat image;
    // Short-circuits in order: the budget before any read, the read before the check of what the
    // reader returned.
    if (!DeclaredWithinBudget(path, head, headSize, kind, fileBytes, why) ||
        !ReadPicture(path, head, headSize, kind, fileBytes, image, why) || !CheckDecoded(image, why)) {
        return nullptr;
    }
    return MakeDecodedImage(std::move(image), kindCode);
}

}  // namespace wessomar::decode
