// The portable maps: P1..P6 (bitmap, grey and colour maps, plain text or raw),
// P7 (the arbitrary map: grey, grey with alpha, colour, colour with alpha) and
// PF/Pf (colour and grey float maps).
//
// Samples keep the file's values: raw maps are not stretched to their maximum
// value, plain grey and colour maps of 8 bits are; bitmaps show 1 as black.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <algorithm>

#include "decode_refusal.h"
#include "raster_bytes.h"
#include "raster_readers.h"

namespace wessomar::decode {

namespace {

constexpr std::int64_t kLargestNumber = 0x7fffffff;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal number of a portable-map header or plain-text raster: blanks and
// '#' comments before it; at most `maxDigits` digits when given. The byte
// after a number (unless digits ran out) is taken with it, as the format's
// single blank after the header. -1 for anything else.
std::int64_t ReadNumber(ByteCursor& in, int maxDigits = 0) {
    int c = in.Byte();
    while (c >= 0 && !std::isdigit(c)) {
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') {
                c = in.Byte();
            }
            c = in.Byte();
        } else if (IsBlank(c)) {
            c = in.Byte();
        } else {
            return -1;
        }
    }
    if (c < 0) {
        return -1;
    }
    std::int64_t value = 0;
    int digits = 0;
    while (c >= 0 && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > kLargestNumber) {
            return -1;
        }
        if (maxDigits != 0 && ++digits >= maxDigits) {
            return value;
        }
        if (in.Remaining() == 0) {
            return value;  // a number may end the file
        }
        c = in.Byte();
    }
    return value;
}

std::uint32_t Sample(const std::uint8_t* p, bool wide) { return wide ? (std::uint32_t{p[0]} << 8) | p[1] : p[0]; }

void PutSample(cv::Mat& image, int y, int x, int channel, std::uint32_t value) {
    if (image.depth() == CV_16U) {
        image.ptr<std::uint16_t>(y)[x * image.channels() + channel] = static_cast<std::uint16_t>(value);
    } else {
        image.ptr<std::uint8_t>(y)[x * image.channels() + channel] = static_cast<std::uint8_t>(value);
    }
}

// A raw row of samples (big-endian when wide) into a picture row: grey as it
// is, colour turned from R, G, B to B, G, R unless `asStored`.
void CopyRow(const std::uint8_t* row, bool wide, int channels, int columns, std::uint8_t* out, bool asStored = false) {
    const std::size_t samples = static_cast<std::size_t>(columns) * static_cast<std::size_t>(channels);
    if (!wide) {
        if (channels == 1 || asStored) {
            std::memcpy(out, row, samples);
            return;
        }
        for (std::size_t i = 0; i < samples; i += 3) {
            out[i] = row[i + 2];
            out[i + 1] = row[i + 1];
            out[i + 2] = row[i];
        }
        return;
    }
    auto* dst = reinterpret_cast<std::uint16_t*>(out);
    for (std::size_t i = 0; i < samples; i += static_cast<std::size_t>(channels)) {
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* p = row + 2 * (i + static_cast<std::size_t>(channels == 1 || asStored ? c : 2 - c));
            dst[i + static_cast<std::size_t>(c)] = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
        }
    }
}

// P1..P6.
bool ReadPortableMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    in.Skip(1);
    const int kind = in.Byte() - '0';
    const bool bitmap = kind == 1 || kind == 4;
    const bool colour = kind == 3 || kind == 6;
    const bool plain = kind <= 3;
    const std::int64_t width = ReadNumber(in);
    const std::int64_t height = ReadNumber(in);
    const std::int64_t maxValue = bitmap ? 1 : ReadNumber(in);
    if (width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 65535) {
        return Fail(why, "the portable map's header is damaged");
    }
    const bool wide = maxValue > 255;
    const int channels = colour ? 3 : 1;
    if (!DecodeFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(channels), wide ? 2 : 1), bytes.size())) {
        return Fail(why, "the portable map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    const std::uint64_t samplesPerRow = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channels);
    const std::uint64_t rowBytes =
        bitmap ? (static_cast<std::uint64_t>(width) + 7) / 8 : samplesPerRow * (wide ? 2 : 1);
    if (!plain && rowBytes * static_cast<std::uint64_t>(height) > in.Remaining()) {
        return Fail(why, "the portable map is truncated");
    }
    // A plain-text sample takes at least two bytes (a digit and a blank), a
    // plain bitmap's at least one: more pixels than that is a truncated file.
    if (plain && SaturatingProduct(samplesPerRow, static_cast<std::uint64_t>(height)) > in.Remaining()) {
        return Fail(why, "the portable map is truncated");
    }
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), CV_MAKETYPE(wide ? CV_16U : CV_8U, channels));
    for (int y = 0; y < image.rows; ++y) {
        if (!plain) {
            const std::uint8_t* row = in.Take(rowBytes);
            if (bitmap) {
                auto* dst = image.ptr<std::uint8_t>(y);
                for (int x = 0; x < image.cols; ++x) {
                    dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
                }
            } else {
                CopyRow(row, wide, channels, image.cols, image.ptr(y));
            }
            continue;
        }
        for (int x = 0; x < image.cols; ++x) {
            for (int c = 0; c < channels; ++c) {
                std::int64_t value = ReadNumber(in, bitmap ? 1 : 0);
                if (value < 0) {
                    return Fail(why, "the portable map's samples are damaged or truncated");
                }
                if (bitmap) {
                    value = value != 0 ? 0 : 255;
                } else {
                    value = std::min(value, maxValue);
                    if (!wide) {
                        value = value * 255 / maxValue;
                    }
                }
                PutSample(image, y, x, colour ? 2 - c : 0, static_cast<std::uint32_t>(value));
            }
        }
    }
    out = image;
    return true;
}

// P7: "KEY value" lines up to ENDHDR; WIDTH, HEIGHT, DEPTH and MAXVAL once
// each, TUPLTYPE one of the known kinds. Without a tuple type only grey (or
// black and white) and 8-bit colour are read, the colour samples as stored
// (B, G, R, as OpenCV writes them); with RGB or RGB_ALPHA they are R, G, B.
// Black and white maps hold a byte a sample, 1 for white.
bool ReadArbitraryMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    in.Skip(2);
    const int first = in.Byte();
    if (first != '\n' && first != '\r') {
        return Fail(why, "the arbitrary map's header is damaged");
    }
    std::int64_t fields[4] = {-1, -1, -1, -1};  // width, height, depth, maximum value
    std::string tupleType;
    static const char* const kNames[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};
    for (;;) {
        while (in.Remaining() > 0 && IsBlank(*in.Here())) {
            in.Skip(1);
        }
        const std::size_t start = in.Position();
        while (in.Remaining() > 0 && !IsBlank(*in.Here())) {
            in.Skip(1);
        }
        if (!in.Ok() || in.Remaining() == 0) {
            return Fail(why, "the arbitrary map's header is damaged");
        }
        const std::string word(reinterpret_cast<const char*>(bytes.data() + start), in.Position() - start);
        if (word.size() > 0 && word[0] == '#') {
            while (in.Remaining() > 0 && *in.Here() != '\n' && *in.Here() != '\r') {
                in.Skip(1);
            }
            continue;
        }
        if (word == "ENDHDR") {
            // The line ends; the samples follow.
            while (in.Remaining() > 0 && *in.Here() != '\n' && *in.Here() != '\r') {
                in.Skip(1);
            }
            in.Skip(1);
            break;
        }
        if (word == "TUPLTYPE") {
            while (in.Remaining() > 0 && IsBlank(*in.Here()) && *in.Here() != '\n' && *in.Here() != '\r') {
                in.Skip(1);
            }
            const std::size_t from = in.Position();
            while (in.Remaining() > 0 && *in.Here() != '\n' && *in.Here() != '\r') {
                in.Skip(1);
            }
            tupleType.assign(reinterpret_cast<const char*>(bytes.data() + from), in.Position() - from);
            while (!tupleType.empty() && IsBlank(tupleType.back())) {
                tupleType.pop_back();
            }
            static const char* const kTypes[] = {"BLACKANDWHITE", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
            if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return tupleType == t; })) {
                return Fail(why, "the arbitrary map's tuple type is not covered");
            }
            continue;
        }
        int field = -1;
        for (int i = 0; i < 4; ++i) {
            if (word == kNames[i]) {
                field = i;
            }
        }
        if (field < 0 || fields[field] >= 0) {
            return Fail(why, "the arbitrary map's header is damaged");
        }
        fields[field] = ReadNumber(in);
    }
    const std::int64_t width = fields[0];
    const std::int64_t height = fields[1];
    const std::int64_t depth = fields[2];
    const std::int64_t maxValue = fields[3];
    if (!in.Ok() || width <= 0 || height <= 0 || depth <= 0 || depth > 4 || maxValue <= 0 || maxValue > 65535) {
        return Fail(why, "the arbitrary map's header is damaged or its layout is not covered");
    }
    if (tupleType.empty() && !((depth == 1 || depth == 3) && maxValue < 256)) {
        return Fail(why, "an arbitrary map of this depth needs a tuple type");
    }
    const bool rgb = tupleType == "RGB" || tupleType == "RGB_ALPHA";
    const bool greyType = tupleType == "GRAYSCALE" || tupleType == "GRAYSCALE_ALPHA" || tupleType == "BLACKANDWHITE";
    const bool wide = maxValue > 255;
    const int sampleBytes = wide ? 2 : 1;
    const int channels = depth == 1 ? 1 : 3;
    if (!DecodeFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(depth), static_cast<std::uint64_t>(sampleBytes)),
                    bytes.size())) {
        return Fail(why, "the arbitrary map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    const std::uint64_t rowBytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(depth) * static_cast<std::uint64_t>(sampleBytes);
    if (rowBytes * static_cast<std::uint64_t>(height) > in.Remaining()) {
        return Fail(why, "the arbitrary map is truncated");
    }
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), CV_MAKETYPE(wide ? CV_16U : CV_8U, channels));
    const bool blackAndWhite = maxValue == 1;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = in.Take(rowBytes);
        if (!blackAndWhite && (depth == 1 || (depth == 3 && !greyType))) {
            CopyRow(row, wide, channels, image.cols, image.ptr(y), !rgb);
            continue;
        }
        for (int x = 0; x < image.cols; ++x) {
            const std::uint8_t* pixel =
                row + static_cast<std::size_t>(x) * static_cast<std::size_t>(depth * sampleBytes);
            if (depth <= 2 || greyType) {
                // Grey, or grey and alpha shown as the grey in every channel.
                std::uint32_t grey = Sample(pixel, wide);
                if (blackAndWhite) {
                    grey = grey != 0 ? 255 : 0;
                }
                for (int c = 0; c < channels; ++c) {
                    PutSample(image, y, x, c, grey);
                }
                continue;
            }
            const bool asStored = depth == 3 && !rgb;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t value = Sample(pixel + c * sampleBytes, wide);
                if (blackAndWhite) {
                    value = value != 0 ? 255 : 0;
                }
                PutSample(image, y, x, asStored ? c : 2 - c, value);
            }
        }
    }
    out = image;
    return true;
}

// PF (colour) and Pf (grey): width, height and a scale whose sign gives the
// byte order (negative: little-endian); rows bottom first; samples divided by
// the scale's magnitude.
bool ReadFloatMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    in.Skip(1);
    const bool colour = in.Byte() == 'F';
    if (!IsBlank(in.Byte())) {
        return Fail(why, "the float map's header is damaged");
    }
    const std::int64_t width = ReadNumber(in);
    const std::int64_t height = ReadNumber(in);
    // The scale: a decimal number, then one blank.
    while (in.Remaining() > 0 && IsBlank(*in.Here())) {
        in.Skip(1);
    }
    const std::size_t start = in.Position();
    while (in.Remaining() > 0 && !IsBlank(*in.Here()) && in.Position() - start < 64) {
        in.Skip(1);
    }
    const std::string text(reinterpret_cast<const char*>(bytes.data() + start), in.Position() - start);
    char* end = nullptr;
    const double scale = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (width <= 0 || height <= 0 || text.empty() || end != text.c_str() + text.size() || !std::isfinite(scale) ||
        scale == 0.0 || !IsBlank(in.Byte())) {
        return Fail(why, "the float map's header is damaged");
    }
    const int channels = colour ? 3 : 1;
    if (!DecodeFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(channels), 4), bytes.size())) {
        return Fail(why, "the float map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channels) * 4;
    if (rowBytes * static_cast<std::uint64_t>(height) > in.Remaining()) {
        return Fail(why, "the float map is truncated");
    }
    const bool little = scale < 0;
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), CV_MAKETYPE(CV_32F, channels));
    for (int y = image.rows - 1; y >= 0; --y) {
        const std::uint8_t* row = in.Take(rowBytes);
        auto* dst = image.ptr<float>(y);
        for (int x = 0; x < image.cols; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::uint8_t* p = row + (static_cast<std::size_t>(x) * channels + c) * 4;
                const std::uint32_t bits =
                    little
                        ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                        : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
                float value = 0.0f;
                std::memcpy(&value, &bits, sizeof value);
                dst[x * channels + (colour ? 2 - c : 0)] = value;
            }
        }
    }
    image *= 1.f / std::fabs(scale);
    out = image;
    return true;
}

}  // namespace

std::uint64_t NetpbmWorkingPerPixel(std::uint64_t fileSamples, std::uint64_t sampleBytes) {
    // The samples at their depth, and the 8- or 16-bit copy normalisation
    // makes of colour deeper than 8 bits or of floats.
    return std::max<std::uint64_t>(fileSamples, 3) * sampleBytes + 3 * 2;
}

bool ReadNetpbm(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    if (bytes.size() < 3 || bytes[0] != 'P') {
        return Fail(why, "not a portable map");
    }
    if (bytes[1] >= '1' && bytes[1] <= '6') {
        return ReadPortableMap(bytes, out, why);
    }
    if (bytes[1] == '7') {
        return ReadArbitraryMap(bytes, out, why);
    }
    if (bytes[1] == 'F' || bytes[1] == 'f') {
        return ReadFloatMap(bytes, out, why);
    }
    return Fail(why, "not a portable map");
}

}  // namespace wessomar::decode
