// Radiance pictures (RGBE): the header up to "FORMAT=32-bit_rle_rgbe" and the
// blank line after it, then "-Y <rows> +X <columns>" (the usual orientation,
// the only one read), then flat or run-length coded scanlines; decoded to
// 32-bit floats in B, G, R order.
#include <cmath>
#include <cstring>

#include "decode_refusal.h"
#include "raster_bytes.h"
#include "raster_readers.h"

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

}  // namespace

std::uint64_t RadianceWorkingPerPixel() {
    // Three floats, the 8-bit copy normalisation makes, one scanline's bytes.
    return 3 * 4 + 3 + 4;
}

bool ReadRadiance(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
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
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    if (!format || !NextLine(in, line) || line != "\n" || !NextLine(in, line) || !ParseSize(line, rows, columns)) {
        return Fail(why, "the Radiance header is damaged or not covered");
    }
    if (rows <= 0 || columns <= 0 ||
        !DecodeFits(static_cast<std::uint64_t>(columns), static_cast<std::uint64_t>(rows), RadianceWorkingPerPixel(),
                    bytes.size())) {
        return Fail(why,
                    "the Radiance picture is empty, larger than 2^28 pixels or needs more memory than a load may take");
    }
    // Run-length coding covers at most 127 bytes of one of the four planes in
    // two bytes: a pixel takes at least 8/127 of a byte, so 1/64 of a byte a
    // pixel is a safe floor for what must remain.
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) / 64 > in.Remaining()) {
        return Fail(why, "the Radiance picture is truncated");
    }
    cv::Mat image(static_cast<int>(rows), static_cast<int>(columns), CV_32FC3);
    const int width = image.cols;
    auto* pixel = image.ptr<float>(0);  // continuous
    const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
    if (width < 8 || width > 0x7fff) {
        if (!ReadFlat(in, pixel, total)) {
            return Fail(why, "the Radiance picture is truncated");
        }
        out = image;
        return true;
    }
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(width) * 4);
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* start = in.Take(4);
        if (start == nullptr) {
            return Fail(why, "the Radiance picture is truncated");
        }
        if (start[0] != 2 || start[1] != 2 || (start[2] & 0x80) != 0) {
            // Not run-length coded: flat pixels from here to the end.
            PutPixel(pixel, start);
            const std::uint64_t done = static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(width) + 1;
            if (!ReadFlat(in, pixel + 3, total - done)) {
                return Fail(why, "the Radiance picture is truncated");
            }
            out = image;
            return true;
        }
        if (((start[2] << 8) | start[3]) != width) {
            return Fail(why, "the Radiance scanline width is wrong");
        }
        // Four planes (R, G, B, E), each of runs and literal groups.
        for (int plane = 0; plane < 4; ++plane) {
            std::uint8_t* at = planes.data() + static_cast<std::size_t>(plane) * width;
            std::uint8_t* const end = at + width;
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
        }
        for (int x = 0; x < width; ++x) {
            const std::uint8_t rgbe[4] = {
                planes[static_cast<std::size_t>(x)], planes[static_cast<std::size_t>(x + width)],
                planes[static_cast<std::size_t>(x + 2 * width)], planes[static_cast<std::size_t>(x + 3 * width)]};
            PutPixel(pixel, rgbe);
            pixel += 3;
        }
    }
    out = image;
    return true;
}

}  // namespace wessomar::decode
