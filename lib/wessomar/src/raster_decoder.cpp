/*
 * Decodes ordinary image files into a single-frame DecodedImage. LooksLikeRaster recognises
 * formats by their leading magic bytes. RasterHeaderSize reads width and height straight from the
 * headers of some formats, so DecodeRaster can refuse empty or oversized images before any pixel
 * memory is taken. PNG and JPEG files are read whole and handed to their own readers, while every
 * other format goes through OpenCV's imread under one shared lock. The decoded matrix is then
 * brought to 8- or 16-bit grey or 8-bit B, G, R, and wrapped with a display table for grey images,
 * a kind code and an information XML.
 */
#include "raster_decoder.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode_common.h"
#include "decode_values.h"
#include "information_xml.h"
#include "raster_codecs.h"

namespace wessomar::decode {

namespace {

// The length test comes before memcmp, so a header shorter than the magic is never read past its
// end.
bool StartsWith(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t length) {
    return size >= length && std::memcmp(head, magic, length) == 0;
}

// Each byte is widened to 32 bits before shifting; for example, Be32 of bytes 00 00 01 00 gives
// 256.
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
std::uint32_t Le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }

using Size2 = std::optional<std::pair<std::uint64_t, std::uint64_t>>;

// Walks JPEG markers from offset 2, just after the start marker, and returns (width, height) from
// the first start-of-frame segment.
Size2 JpegSize(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 2;
    // Four bytes are needed to read a marker together with its two-byte length.
    while (i + 4 <= n) {
        if (p[i] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = p[i + 1];
        if (marker == 0xFF) {
            ++i;  // fill byte
            continue;
        }
        // These markers carry no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const std::uint32_t length = Be16(p + i + 2);
        // Every C0 to CF marker is a frame header except C4, C8 and CC.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && i + 9 <= n) {
            // The frame payload is length (2), precision (1), height (2) and width (2), so height
            // sits at i+5 and width at i+7.
            return std::make_pair(std::uint64_t{Be16(p + i + 7)}, std::uint64_t{Be16(p + i + 5)});
        }
        // A scan start means no frame header came before the compressed data. A length below 2
        // could not move i past the segment.
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker, hence 2 + length.
        i += 2 + length;
    }
    return std::nullopt;
}

// The byte order comes from 'I' or 'M'. The first directory offset sits at byte 4, and the caller
// has checked that 8 bytes exist.
Size2 TiffSize(const std::uint8_t* p, std::size_t n) {
    const bool little = p[0] == 'I';
    auto u16 = [&](std::size_t at) { return little ? Le16(p + at) : Be16(p + at); };
    auto u32 = [&](std::size_t at) { return little ? Le32(p + at) : Be32(p + at); };
    const std::size_t ifd = u32(4);
    if (ifd + 2 > n) {
        return std::nullopt;
    }
    const std::size_t count = u16(ifd);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Each directory entry is 12 bytes: tag (2), type (2), count (4) and value (4).
        const std::size_t entry = ifd + 2 + k * 12;
        if (entry + 12 > n) {
            // Entries past the bytes on hand are ignored, so a size cut off here stays 0 and
            // yields nullopt.
            break;
        }
        const std::uint32_t tag = u16(entry);
        const std::uint32_t type = u16(entry + 2);
        // A type-3 (SHORT) value sits in the first two bytes of the value field. Every other type
        // is read as 32 bits.
        const std::uint64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256) {
            width = value;
        } else if (tag == 257) {
            height = value;
        }
    }
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return std::make_pair(width, height);
}

// Skips blanks and '#' comments after the two-byte magic, then reads two decimals. For example,
// "P5\n# c\n640 480" gives (640, 480).
Size2 PnmSize(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 2;
    std::uint64_t numbers[2] = {0, 0};
    for (auto& number : numbers) {
        while (i < n && (std::isspace(p[i]) != 0 || p[i] == '#')) {
            if (p[i] == '#') {
                while (i < n && p[i] != '\n') {
                    ++i;
                }
            } else {
                ++i;
            }
        }
        int digits = 0;
        // At most 12 digits are taken, so each number stays below 10^12 and cannot overflow.
        while (i < n && p[i] >= '0' && p[i] <= '9' && digits < 12) {
            number = number * 10 + (p[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
    }
    return std::make_pair(numbers[0], numbers[1]);
}

// The size is the reference-grid extent minus its offset. For example, Xsiz 1024 and XOsiz 24 give
// a width of 1000.
Size2 J2kSize(const std::uint8_t* p, std::size_t n) {
    // SIZ follows SOC: FF4F FF51 Lsiz(2) Rsiz(2) Xsiz(4) Ysiz(4) XOsiz(4) YOsiz(4)
    if (n < 4 + 2 + 2 + 16) {
        return std::nullopt;
    }
    const std::uint64_t xs = Be32(p + 8);
    const std::uint64_t ys = Be32(p + 12);
    const std::uint64_t xo = Be32(p + 16);
    const std::uint64_t yo = Be32(p + 20);
    if (xo >= xs || yo >= ys) {
        // An offset at or past the extent yields (0, 0), which DecodeRaster refuses as having no
        // pixels.
        return std::make_pair(std::uint64_t{0}, std::uint64_t{0});
    }
    return std::make_pair(xs - xo, ys - yo);
}

Size2 Jp2Size(const std::uint8_t* p, std::size_t n) {
    // Searches for the image-header box type. Its content holds height at +4 and width at +8, and
    // the 16-byte bound keeps both readable.
    for (std::size_t i = 0; i + 16 <= n; ++i) {
        if (std::memcmp(p + i, "ihdr", 4) == 0) {
            return std::make_pair(std::uint64_t{Be32(p + i + 8)}, std::uint64_t{Be32(p + i + 4)});
        }
    }
    return std::nullopt;
}

// Brings any depth and channel count OpenCV hands back to the pipeline's forms:
// grey as 8- or 16-bit, colour as 8-bit B, G, R.
cv::Mat Normalise(cv::Mat image, bool& monochrome) {
    // Alpha is dropped. With two channels, only the first (grey) channel is kept.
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
            // NaNs are set to 0 so the min-max stretch below sees finite values.
            cv::patchNaNs(finite, 0.0);
        }
        // Grey of any other depth is stretched so its minimum maps to 0 and its maximum to 65535.
        cv::normalize(finite, grey, 0.0, 65535.0, cv::NORM_MINMAX, CV_16U);
        return grey;
    }
    if (depth == CV_8U) {
        return image;
    }
    cv::Mat colour;
    if (depth == CV_16U) {
        // Scales 16-bit colour to 8 bits: 65535 / 257 = 255.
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

// OpenCV reports a decoder's failure on std::cerr; the library prints nothing,
// so std::cerr goes nowhere while OpenCV reads (one reader at a time).
cv::Mat ReadThroughOpenCv(const std::string& path) {
    // The lock is shared by all calls because std::cerr is process-wide, and two readers would
    // swap each other's buffer.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::ostringstream sink;
    std::streambuf* const saved = std::cerr.rdbuf(sink.rdbuf());
    cv::Mat image;
    try {
        // These flags keep the file's own depth and channel count instead of forcing 8-bit B, G,
        // R.
        image = cv::imread(path, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    } catch (...) {
        image.release();
    }
    // Any exception is swallowed above, so cerr is always restored before returning.
    std::cerr.rdbuf(saved);
    return image;
}

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // An empty file gives an empty vector and true. Only a failed open or a stream error returns
    // false.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool LooksLikeRaster(const std::uint8_t* head, std::size_t size) {
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8) || StartsWith(head, size, "\xFF\xD8\xFF", 3) ||
        StartsWith(head, size, "BM", 2) || StartsWith(head, size, "II*\0", 4) ||
        StartsWith(head, size, "MM\0*", 4) || StartsWith(head, size, "\xFF\x4F\xFF\x51", 4) ||
        StartsWith(head, size, "\0\0\0\x0CjP  ", 8) || StartsWith(head, size, "GIF8", 4) ||
        StartsWith(head, size, "\x59\xA6\x6A\x95", 4) || StartsWith(head, size, "#?RADIANCE", 10) ||
        StartsWith(head, size, "\x76\x2F\x31\x01", 4)) {
        return true;
    }
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return true;
    }
    // Portable maps P1 to P7 need a blank after the two-byte magic.
    if (size >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' && std::isspace(head[2]) != 0) {
        return true;
    }
    return size >= 3 && head[0] == 'P' && (head[1] == 'f' || head[1] == 'F') && std::isspace(head[2]) != 0;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> RasterHeaderSize(const std::uint8_t* head, std::size_t size) {
    // The width is at byte 16 and the height at byte 20: 8 signature bytes, then the first chunk's
    // length and type.
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8)) {
        if (size < 24) {
            return std::nullopt;
        }
        return std::make_pair(std::uint64_t{Be32(head + 16)}, std::uint64_t{Be32(head + 20)});
    }
    if (StartsWith(head, size, "\xFF\xD8\xFF", 3)) {
        return JpegSize(head, size);
    }
    if (StartsWith(head, size, "BM", 2)) {
        if (size < 26) {
            return std::nullopt;
        }
        // BMP stores the sizes as signed values, and a negative height marks top-down rows.
        // Widening to 64 bits before negating makes INT32_MIN give 2^31.
        const auto width = static_cast<std::int32_t>(Le32(head + 18));
        const auto height = static_cast<std::int32_t>(Le32(head + 22));
        auto magnitude = [](std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : std::int64_t{v}; };
        return std::make_pair(static_cast<std::uint64_t>(magnitude(width)),
                              static_cast<std::uint64_t>(magnitude(height)));
    }
    if (StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4)) {
        return size >= 8 ? TiffSize(head, size) : std::nullopt;
    }
    if (StartsWith(head, size, "\xFF\x4F\xFF\x51", 4)) {
        return J2kSize(head, size);
    }
    if (StartsWith(head, size, "\0\0\0\x0CjP  ", 8)) {
        return Jp2Size(head, size);
    }
    // Only P1 to P6 are measured here. P7, float maps and the other formats return nullopt and
    // skip the early check.
    if (size >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') {
        return PnmSize(head, size);
    }
    return std::nullopt;
}

std::unique_ptr<DecodedImage> DecodeRaster(const std::string& path, const std::uint8_t* head, std::size_t headSize,
                                           int frame, const std::string& kindCode, std::string* why) {
    auto fail = [why](const char* reason) -> std::unique_ptr<DecodedImage> {
        if (why != nullptr) {
            *why = reason;
        }
        return nullptr;
    };
    // Negative frame numbers pass as frame 0.
    if (frame > 0) {
        return fail("an image file has only frame 0");
    }
    // When the header gives no size, only the check after decoding guards the pixel count.
    if (const auto declared = RasterHeaderSize(head, headSize)) {
        if (declared->first == 0 || declared->second == 0) {
            return fail("the image declares no pixels");
        }
        if (declared->first * declared->second > kMaxFramePixels) {
            return fail("the image is larger than 2^28 pixels");
        }
    }
    cv::Mat image;
    const bool png = StartsWith(head, headSize, "\x89PNG\r\n\x1a\n", 8);
    const bool jpeg = StartsWith(head, headSize, "\xFF\xD8\xFF", 3);
    // PNG and JPEG take the byte readers, which get the pixel limit, instead of OpenCV.
    if (png || jpeg) {
        std::vector<std::uint8_t> bytes;
        if (!ReadAll(path, bytes)) {
            return fail("the image file cannot be read");
        }
        std::string reason;
        const bool ok = png ? ReadPng(bytes, kMaxFramePixels, image, &reason)
                            : ReadJpeg(bytes, kMaxFramePixels, image, &reason);
        if (!ok) {
            if (why != nullptr) {
                *why = reason;
            }
            return nullptr;
        }
    } else {
        image = ReadThroughOpenCv(path);
    }
    if (image.empty() || image.dims != 2 || image.rows < 1 || image.cols < 1) {
        return fail("the image file could not be read");
    }
    // Checked again because the decoded size can differ from the header, or the header went
    // unread.
    if (static_cast<std::uint64_t>(image.rows) * static_cast<std::uint64_t>(image.cols) > kMaxFramePixels) {
        return fail("the image is larger than 2^28 pixels");
    }
    // The depth is saved before Normalise changes it.
    const int sourceDepth = image.depth();
    bool monochrome = true;
    image = Normalise(std::move(image), monochrome);

    auto result = std::make_unique<DecodedImage>();
    result->frameCount = 1;
    result->firstFrame = 0;
    result->monochrome = monochrome;
    ImageInformationData info;
    info.columns = image.cols;
    info.rows = image.rows;
    info.samplesPerPixel = monochrome ? 1 : 3;
    // 16 bits only for grey that is still 16-bit after normalisation. Float grey stretched to 16
    // bits counts too.
    info.bitsAllocated = monochrome && image.depth() == CV_16U ? 16 : 8;
    info.bitsStored = monochrome && sourceDepth == CV_16U ? 16 : info.bitsAllocated;
    info.photometric = monochrome ? "MONOCHROME2" : "RGB";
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
    // A kind code from the extension wins. Otherwise grey gets "SC" and colour gets "VL".
    result->strings[kStringKindCode] = !kindCode.empty() ? kindCode : (monochrome ? "SC" : "VL");
    result->informationXml = BuildInformationXml(info);
    return result;
}

}  // namespace wessomar::decode
