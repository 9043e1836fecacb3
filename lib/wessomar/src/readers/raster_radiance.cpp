// Radiance pictures (RGBE): the header up to "FORMAT=32-bit_rle_rgbe" and the
// blank line after it, then "-Y <rows> +X <columns>" (the usual orientation,
// the only one read), then flat or run-length coded scanlines; decoded to
// 32-bit floats in B, G, R order.
#include <cmath>
#include <cstring>

#include "decode/decode_refusal.h"
#include "readers/raster_bytes.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

// The longest header line read: real headers hold short lines of text.
constexpr std::size_t kMaxHeaderLine = 4096;

// A header line with its line end; false at the end of the bytes or when no
// line end comes within kMaxHeaderLine bytes.
bool NextLine(ByteCursor& in, std::string& line) {
    line.clear();
    while (in.Remaining() > 0 && line.size() < kMaxHeaderLine) {
        const int c = in.Byte();
        line.push_back(static_cast<char>(c));
        if (c == '\n') {
            return true;
        }
    }
    return false;
}

bool ParseInt(const char*& p, std::int64_t& value) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 0x7fffffff) {
            return false;
        }
        ++p;
    }
    value = negative ? -value : value;
    return true;
}

// "-Y <rows> +X <columns>", then nothing but blanks to the line end.
bool ParseSize(const std::string& line, std::int64_t& rows, std::int64_t& columns) {
    const char* p = line.c_str();
    if (std::strncmp(p, "-Y", 2) != 0) {
        return false;
    }
    p += 2;
    if (!ParseInt(p, rows)) {
        return false;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
        ++p;
    }
    if (std::strncmp(p, "+X", 2) != 0) {
        return false;
    }
    p += 2;
    if (!ParseInt(p, columns)) {
        return false;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r') {
        ++p;
    }
    return *p == '\n' && p + 1 == line.c_str() + line.size();
}

void PutPixel(float* pixel, const std::uint8_t* rgbe) {
    if (rgbe[3] == 0) {
        pixel[0] = pixel[1] = pixel[2] = 0.0f;
        return;
    }
    const auto f = static_cast<float>(std::ldexp(1.0, rgbe[3] - (128 + 8)));
    pixel[0] = static_cast<float>(rgbe[2]) * f;  // blue
    pixel[1] = static_cast<float>(rgbe[1]) * f;
    pixel[2] = static_cast<float>(rgbe[0]) * f;
}

// Flat pixels from `pixel` on.
bool ReadFlat(ByteCursor& in, float* pixel, std::uint64_t count) {
    const std::uint8_t* data = in.Take(count * 4);
    if (data == nullptr) {
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        PutPixel(pixel + 3 * i, data + 4 * i);
    }
    return true;
}

// The header lines up to "FORMAT=32-bit_rle_rgbe", the blank line after it,
// and the size line.
bool ReadRadianceHeader(ByteCursor& in, std::int64_t& rows, std::int64_t& columns, std::string* why) {
    std::string line;
    bool format = false;
    for (int lines = 0; lines < 4096 && NextLine(in, line); ++lines) {
        if (line == "\n") {
            break;
        }
        if (line == "FORMAT=32-bit_rle_rgbe\n") {
            format = true;
            break;
        }
    }
    if (!format || !NextLine(in, line) || line != "\n" || !NextLine(in, line) || !ParseSize(line, rows, columns)) {
        return Fail(why, "the Radiance header is damaged or not covered");
    }
    return true;
}

// The picture's size against the load, and against the bytes left.
bool CheckRadianceSize(const ByteCursor& in, std::int64_t rows, std::int64_t columns, std::size_t fileBytes,
                       std::string* why) {
    if (rows <= 0 || columns <= 0 ||
        !DecodeFits(static_cast<std::uint64_t>(columns), static_cast<std::uint64_t>(rows), RadianceWorkingPerPixel(),
                    fileBytes)) {
        return Fail(why,
                    "the Radiance picture is empty, larger than 2^28 pixels or needs more memory than a load may take");
    }
    // Run-length coding covers at most 127 bytes of one of the four planes in
    // two bytes: a pixel takes at least 8/127 of a byte, so 1/64 of a byte a
    // pixel is a safe floor for what must remain.
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) / 64 > in.Remaining()) {
        return Fail(why, "the Radiance picture is truncated");
    }
    return true;
}

// One plane of a run-length coded scanline, from `at` to `end`: runs and
// literal groups.
bool ReadPlane(ByteCursor& in, std::uint8_t* at, std::uint8_t* const end, std::string* why) {
    while (at < end) {
        const std::uint8_t* code = in.Take(2);
        if (code == nullptr) {
            return Fail(why, "the Radiance picture is truncated");
        }
        const bool run = code[0] > 128;
        const int count = run ? code[0] - 128 : code[0];
        if (count == 0 || count > end - at) {
            return Fail(why, "the Radiance scanline data is damaged");
        }
        if (run) {
            std::memset(at, code[1], static_cast<std::size_t>(count));
            at += count;
            continue;
        }
        *at++ = code[1];
        if (count > 1) {
            const std::uint8_t* rest = in.Take(static_cast<std::uint64_t>(count - 1));
            if (rest == nullptr) {
                return Fail(why, "the Radiance picture is truncated");
            }
            std::memcpy(at, rest, static_cast<std::size_t>(count - 1));
            at += count - 1;
        }
    }
    return true;
}

// The four planes (R, G, B, E) of a scanline into its pixels.
void PutPlanes(const std::vector<std::uint8_t>& planes, int width, float* pixel) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t rgbe[4] = {planes[static_cast<std::size_t>(x)], planes[static_cast<std::size_t>(x + width)],
                                      planes[static_cast<std::size_t>(x + 2 * width)],
                                      planes[static_cast<std::size_t>(x + 3 * width)]};
        PutPixel(pixel, rgbe);
        pixel += 3;
    }
}

// Scanlines that may be run-length coded: the first that is not makes flat
// pixels of the rest of the picture.
bool ReadCodedRows(ByteCursor& in, cv::Mat& image, std::string* why) {
    const int width = image.cols;
    const std::int64_t rows = image.rows;
    auto* pixel = image.ptr<float>(0);  // continuous
    const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(width);
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(width) * 4);
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* start = in.Take(4);
        if (start == nullptr) {
            return Fail(why, "the Radiance picture is truncated");
        }
        if (start[0] != 2 || start[1] != 2 || (start[2] & 0x80) != 0) {
            PutPixel(pixel, start);
            const std::uint64_t done = static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(width) + 1;
            return ReadFlat(in, pixel + 3, total - done) || Fail(why, "the Radiance picture is truncated");
        }
        if (((start[2] << 8) | start[3]) != width) {
            return Fail(why, "the Radiance scanline width is wrong");
        }
        for (int plane = 0; plane < 4; ++plane) {
            std::uint8_t* at = planes.data() + static_cast<std::size_t>(plane) * width;
            if (!ReadPlane(in, at, at + width, why)) {
                return false;
            }
        }
        PutPlanes(planes, width, pixel);
        pixel += 3 * static_cast<std::size_t>(width);
    }
    return true;
}

}  // namespace

std::uint64_t RadianceWorkingPerPixel() {
    // Three floats, the 8-bit copy normalisation makes, one scanline's bytes.
    return 3 * 4 + 3 + 4;
}

bool ReadRadiance(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    if (!ReadRadianceHeader(in, rows, columns, why) || !CheckRadianceSize(in, rows, columns, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(rows), static_cast<int>(columns), CV_32FC3);
    const int width = image.cols;
    // Scanlines too narrow or too wide to be run-length coded are flat.
    if (width < 8 || width > 0x7fff) {
        const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
        if (!ReadFlat(in, image.ptr<float>(0), total)) {
            return Fail(why, "the Radiance picture is truncated");
        }
    } else if (!ReadCodedRows(in, image, why)) {
        return false;
    }
    out = image;
    return true;
}

}  // namespace wessomar::decode
