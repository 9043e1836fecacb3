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

#include "decode/decode_refusal.h"
#include "readers/raster_bytes.h"
#include "readers/raster_readers.h"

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

// What a P1..P6 header says, once checked.
struct PortableLayout {
    bool bitmap = false;
    bool colour = false;
    bool plain = false;  // samples as decimal text
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t maxValue = 1;
    bool wide = false;  // 16-bit samples
    int channels = 1;
    std::uint64_t samplesPerRow = 0;
    std::uint64_t rowBytes = 0;  // of a raw row
};

bool ReadPortableHeader(ByteCursor& in, PortableLayout& l, std::string* why) {
    in.Skip(1);
    const int kind = in.Byte() - '0';
    l.bitmap = kind == 1 || kind == 4;
    l.colour = kind == 3 || kind == 6;
    l.plain = kind <= 3;
    l.width = ReadNumber(in);
    l.height = ReadNumber(in);
    l.maxValue = l.bitmap ? 1 : ReadNumber(in);
    if (l.width <= 0 || l.height <= 0 || l.maxValue <= 0 || l.maxValue > 65535) {
        return Fail(why, "the portable map's header is damaged");
    }
    l.wide = l.maxValue > 255;
    l.channels = l.colour ? 3 : 1;
    l.samplesPerRow = static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.channels);
    l.rowBytes = l.bitmap ? (static_cast<std::uint64_t>(l.width) + 7) / 8 : l.samplesPerRow * (l.wide ? 2 : 1);
    return true;
}

// The picture's size against the load, and its samples against the bytes left.
bool CheckPortableSize(const ByteCursor& in, const PortableLayout& l, std::size_t fileBytes, std::string* why) {
    if (!DecodeFits(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(l.channels), l.wide ? 2 : 1), fileBytes)) {
        return Fail(why, "the portable map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    if (!l.plain && l.rowBytes * static_cast<std::uint64_t>(l.height) > in.Remaining()) {
        return Fail(why, "the portable map is truncated");
    }
    // A plain-text sample takes at least two bytes (a digit and a blank), a
    // plain bitmap's at least one: more pixels than that is a truncated file.
    if (l.plain && SaturatingProduct(l.samplesPerRow, static_cast<std::uint64_t>(l.height)) > in.Remaining()) {
        return Fail(why, "the portable map is truncated");
    }
    return true;
}

// Raw rows, whose bytes were checked to be there.
void ReadRawRows(ByteCursor& in, const PortableLayout& l, cv::Mat& image) {
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = in.Take(l.rowBytes);
        if (l.bitmap) {
            auto* dst = image.ptr<std::uint8_t>(y);
            for (int x = 0; x < image.cols; ++x) {
                dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
            }
        } else {
            CopyRow(row, l.wide, l.channels, image.cols, image.ptr(y));
        }
    }
}

// Plain-text samples: a bitmap's one digit each, any other's a number.
bool ReadPlainSamples(ByteCursor& in, const PortableLayout& l, cv::Mat& image, std::string* why) {
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            for (int c = 0; c < l.channels; ++c) {
                std::int64_t value = ReadNumber(in, l.bitmap ? 1 : 0);
                if (value < 0) {
                    return Fail(why, "the portable map's samples are damaged or truncated");
                }
                if (l.bitmap) {
                    value = value != 0 ? 0 : 255;
                } else {
                    value = std::min(value, l.maxValue);
                    if (!l.wide) {
                        value = value * 255 / l.maxValue;
                    }
                }
                PutSample(image, y, x, l.colour ? 2 - c : 0, static_cast<std::uint32_t>(value));
            }
        }
    }
    return true;
}

// P1..P6.
bool ReadPortableMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    PortableLayout l;
    if (!ReadPortableHeader(in, l, why) || !CheckPortableSize(in, l, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(l.height), static_cast<int>(l.width),
                  CV_MAKETYPE(l.wide ? CV_16U : CV_8U, l.channels));
    if (!l.plain) {
        ReadRawRows(in, l, image);
    } else if (!ReadPlainSamples(in, l, image, why)) {
        return false;
    }
    out = image;
    return true;
}

// What a P7 header says.
struct ArbitraryLayout {
    std::int64_t fields[4] = {-1, -1, -1, -1};  // width, height, depth, maximum value
    std::string tupleType;
    // Once the header is checked:
    bool rgb = false;       // colour samples R, G, B (else as stored)
    bool greyType = false;  // grey whatever the depth
    bool wide = false;      // 16-bit samples
    bool blackAndWhite = false;
    int sampleBytes = 1;
    int channels = 1;  // of the picture
    std::uint64_t rowBytes = 0;

    std::int64_t Width() const { return fields[0]; }
    std::int64_t Height() const { return fields[1]; }
    std::int64_t Depth() const { return fields[2]; }
    std::int64_t MaxValue() const { return fields[3]; }
};

void SkipToLineEnd(ByteCursor& in) {
    while (in.Remaining() > 0 && *in.Here() != '\n' && *in.Here() != '\r') {
        in.Skip(1);
    }
}

// The next blank-separated word of a header; false when the header ends
// before a blank follows it.
bool NextWord(ByteCursor& in, const std::vector<std::uint8_t>& bytes, std::string& word) {
    while (in.Remaining() > 0 && IsBlank(*in.Here())) {
        in.Skip(1);
    }
    const std::size_t start = in.Position();
    while (in.Remaining() > 0 && !IsBlank(*in.Here())) {
        in.Skip(1);
    }
    if (!in.Ok() || in.Remaining() == 0) {
        return false;
    }
    word.assign(reinterpret_cast<const char*>(bytes.data() + start), in.Position() - start);
    return true;
}

// The rest of a TUPLTYPE line, blanks around it dropped; false for a kind
// not covered.
bool ReadTupleType(ByteCursor& in, const std::vector<std::uint8_t>& bytes, std::string& tupleType) {
    while (in.Remaining() > 0 && IsBlank(*in.Here()) && *in.Here() != '\n' && *in.Here() != '\r') {
        in.Skip(1);
    }
    const std::size_t from = in.Position();
    SkipToLineEnd(in);
    tupleType.assign(reinterpret_cast<const char*>(bytes.data() + from), in.Position() - from);
    while (!tupleType.empty() && IsBlank(tupleType.back())) {
        tupleType.pop_back();
    }
    static const char* const kTypes[] = {"BLACKANDWHITE", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return tupleType == t; });
}

// Which of WIDTH, HEIGHT, DEPTH and MAXVAL `word` is; -1 for none.
int FieldIndex(const std::string& word) {
    static const char* const kNames[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};
    for (int i = 0; i < 4; ++i) {
        if (word == kNames[i]) {
            return i;
        }
    }
    return -1;
}

// The header's lines up to ENDHDR; the cursor is left on the first sample.
bool ReadArbitraryHeader(ByteCursor& in, const std::vector<std::uint8_t>& bytes, ArbitraryLayout& l, std::string* why) {
    in.Skip(2);
    const int first = in.Byte();
    if (first != '\n' && first != '\r') {
        return Fail(why, "the arbitrary map's header is damaged");
    }
    for (;;) {
        std::string word;
        if (!NextWord(in, bytes, word)) {
            return Fail(why, "the arbitrary map's header is damaged");
        }
        if (word.size() > 0 && word[0] == '#') {
            SkipToLineEnd(in);
            continue;
        }
        if (word == "ENDHDR") {
            // The line ends; the samples follow.
            SkipToLineEnd(in);
            in.Skip(1);
            return true;
        }
        if (word == "TUPLTYPE") {
            if (!ReadTupleType(in, bytes, l.tupleType)) {
                return Fail(why, "the arbitrary map's tuple type is not covered");
            }
            continue;
        }
        const int field = FieldIndex(word);
        if (field < 0 || l.fields[field] >= 0) {
            return Fail(why, "the arbitrary map's header is damaged");
        }
        l.fields[field] = ReadNumber(in);
    }
}

// The header's fields against what is read, the picture's size against the
// load, and its samples against the bytes left.
bool CheckArbitraryLayout(const ByteCursor& in, ArbitraryLayout& l, std::size_t fileBytes, std::string* why) {
    const std::int64_t depth = l.Depth();
    const std::int64_t maxValue = l.MaxValue();
    if (!in.Ok() || l.Width() <= 0 || l.Height() <= 0 || depth <= 0 || depth > 4 || maxValue <= 0 || maxValue > 65535) {
        return Fail(why, "the arbitrary map's header is damaged or its layout is not covered");
    }
    if (l.tupleType.empty() && !((depth == 1 || depth == 3) && maxValue < 256)) {
        return Fail(why, "an arbitrary map of this depth needs a tuple type");
    }
    const std::string& type = l.tupleType;
    l.rgb = type == "RGB" || type == "RGB_ALPHA";
    l.greyType = type == "GRAYSCALE" || type == "GRAYSCALE_ALPHA" || type == "BLACKANDWHITE";
    l.wide = maxValue > 255;
    l.sampleBytes = l.wide ? 2 : 1;
    l.channels = depth == 1 ? 1 : 3;
    l.blackAndWhite = maxValue == 1;
    if (!DecodeFits(static_cast<std::uint64_t>(l.Width()), static_cast<std::uint64_t>(l.Height()),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(depth), static_cast<std::uint64_t>(l.sampleBytes)),
                    fileBytes)) {
        return Fail(why, "the arbitrary map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    l.rowBytes = static_cast<std::uint64_t>(l.Width()) * static_cast<std::uint64_t>(depth) *
                 static_cast<std::uint64_t>(l.sampleBytes);
    if (l.rowBytes * static_cast<std::uint64_t>(l.Height()) > in.Remaining()) {
        return Fail(why, "the arbitrary map is truncated");
    }
    return true;
}

// A row sample by sample: grey (with alpha, or of any depth with a grey
// tuple type) as the grey in every channel, colour to B, G, R.
void PutArbitraryRow(const std::uint8_t* row, const ArbitraryLayout& l, cv::Mat& image, int y) {
    const auto depth = static_cast<int>(l.Depth());
    for (int x = 0; x < image.cols; ++x) {
        const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(depth * l.sampleBytes);
        if (depth <= 2 || l.greyType) {
            std::uint32_t grey = Sample(pixel, l.wide);
            if (l.blackAndWhite) {
                grey = grey != 0 ? 255 : 0;
            }
            for (int c = 0; c < l.channels; ++c) {
                PutSample(image, y, x, c, grey);
            }
            continue;
        }
        const bool asStored = depth == 3 && !l.rgb;
        for (int c = 0; c < 3; ++c) {
            std::uint32_t value = Sample(pixel + c * l.sampleBytes, l.wide);
            if (l.blackAndWhite) {
                value = value != 0 ? 255 : 0;
            }
            PutSample(image, y, x, asStored ? c : 2 - c, value);
        }
    }
}

// The rows, whose bytes were checked to be there.
void ReadArbitraryRows(ByteCursor& in, const ArbitraryLayout& l, cv::Mat& image) {
    const std::int64_t depth = l.Depth();
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = in.Take(l.rowBytes);
        if (!l.blackAndWhite && (depth == 1 || (depth == 3 && !l.greyType))) {
            CopyRow(row, l.wide, l.channels, image.cols, image.ptr(y), !l.rgb);
        } else {
            PutArbitraryRow(row, l, image, y);
        }
    }
}

// P7: "KEY value" lines up to ENDHDR; WIDTH, HEIGHT, DEPTH and MAXVAL once
// each, TUPLTYPE one of the known kinds. Without a tuple type only grey (or
// black and white) and 8-bit colour are read, the colour samples as stored
// (B, G, R, as OpenCV writes them); with RGB or RGB_ALPHA they are R, G, B.
// Black and white maps hold a byte a sample, 1 for white.
bool ReadArbitraryMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    ArbitraryLayout l;
    if (!ReadArbitraryHeader(in, bytes, l, why) || !CheckArbitraryLayout(in, l, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(l.Height()), static_cast<int>(l.Width()),
                  CV_MAKETYPE(l.wide ? CV_16U : CV_8U, l.channels));
    ReadArbitraryRows(in, l, image);
    out = image;
    return true;
}

// What a PF or Pf header says, once checked.
struct FloatLayout {
    bool colour = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    double scale = 0.0;  // negative: little-endian samples
    int channels = 1;
    std::uint64_t rowBytes = 0;
};

bool ReadFloatHeader(ByteCursor& in, const std::vector<std::uint8_t>& bytes, FloatLayout& l, std::string* why) {
    in.Skip(1);
    l.colour = in.Byte() == 'F';
    if (!IsBlank(in.Byte())) {
        return Fail(why, "the float map's header is damaged");
    }
    l.width = ReadNumber(in);
    l.height = ReadNumber(in);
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
    l.scale = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (l.width <= 0 || l.height <= 0 || text.empty() || end != text.c_str() + text.size() || !std::isfinite(l.scale) ||
        l.scale == 0.0 || !IsBlank(in.Byte())) {
        return Fail(why, "the float map's header is damaged");
    }
    l.channels = l.colour ? 3 : 1;
    l.rowBytes = static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.channels) * 4;
    return true;
}

bool CheckFloatSize(const ByteCursor& in, const FloatLayout& l, std::size_t fileBytes, std::string* why) {
    if (!DecodeFits(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height),
                    NetpbmWorkingPerPixel(static_cast<std::uint64_t>(l.channels), 4), fileBytes)) {
        return Fail(why, "the float map is larger than 2^28 pixels or needs more memory than a load may take");
    }
    if (l.rowBytes * static_cast<std::uint64_t>(l.height) > in.Remaining()) {
        return Fail(why, "the float map is truncated");
    }
    return true;
}

// The rows, bottom first, whose bytes were checked to be there; divided by
// the scale's magnitude.
void ReadFloatRows(ByteCursor& in, const FloatLayout& l, cv::Mat& image) {
    const bool little = l.scale < 0;
    const int channels = l.channels;
    for (int y = image.rows - 1; y >= 0; --y) {
        const std::uint8_t* row = in.Take(l.rowBytes);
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
                dst[x * channels + (l.colour ? 2 - c : 0)] = value;
            }
        }
    }
    image *= 1.f / std::fabs(l.scale);
}

// PF (colour) and Pf (grey): width, height and a scale whose sign gives the
// byte order (negative: little-endian); rows bottom first; samples divided by
// the scale's magnitude.
bool ReadFloatMap(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    FloatLayout l;
    if (!ReadFloatHeader(in, bytes, l, why) || !CheckFloatSize(in, l, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(l.height), static_cast<int>(l.width), CV_MAKETYPE(CV_32F, l.channels));
    ReadFloatRows(in, l, image);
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
