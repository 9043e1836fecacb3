// JPEG 2000 image files whose layout the comparison with OpenCV does not
// reach: JP2 palettes (which the decode applies, replacing the components the
// header declared), size segments that declare more than any picture has, and
// origins, tiles and colour spaces written with OpenJPEG itself.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "decoded_image.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/raster_file_writers.h"

namespace {

std::uint32_t Be32(const std::string& b, std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8) | static_cast<std::uint8_t>(b[at + 3]);
}

std::string PutBe(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    return out;
}

std::string Box(const std::string& type, const std::string& payload) {
    return PutBe(payload.size() + 8, 4) + type + payload;
}

// A JP2 file's boxes, each as its type and payload (files of plain 32-bit box
// lengths, as OpenCV writes them).
std::vector<std::pair<std::string, std::string>> Boxes(const std::string& b) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i + 8 <= b.size();) {
        std::size_t length = Be32(b, i);
        if (length == 0) {
            length = b.size() - i;
        }
        out.emplace_back(b.substr(i + 4, 4), b.substr(i + 8, length - 8));
        i += length;
    }
    return out;
}

// A palette's columns (one a channel, 256 entries each).
using PaletteColumns = std::vector<std::vector<std::uint8_t>>;

// `jp2` with a palette and a component map in its header box that map its
// first component through every column of the palette.
std::string WithPalette(const std::string& jp2, const PaletteColumns& columns) {
    std::string out;
    for (const auto& [type, payload] : Boxes(jp2)) {
        if (type != "jp2h") {
            out += Box(type, payload);
            continue;
        }
        const std::size_t channels = columns.size();
        std::string pclr = PutBe(256, 2) + PutBe(channels, 1) + std::string(channels, '\x07');
        std::string cmap;
        for (int entry = 0; entry < 256; ++entry) {
            for (std::size_t c = 0; c < channels; ++c) {
                pclr.push_back(static_cast<char>(columns[c][static_cast<std::size_t>(entry)]));
            }
        }
        for (std::size_t c = 0; c < channels; ++c) {
            cmap += PutBe(0, 2) + PutBe(1, 1) + PutBe(c, 1);
        }
        out += Box("jp2h", payload + Box("pclr", pclr) + Box("cmap", cmap));
    }
    return out;
}

std::vector<std::uint8_t> Column(int multiplier, int offset) {
    std::vector<std::uint8_t> v(256);
    for (int i = 0; i < 256; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * multiplier + offset);
    }
    return v;
}

cv::Mat Random(int rows, int cols, int type, std::uint64_t seed) {
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0.0, 256.0);
    return m;
}

cv::Mat Decode(const std::string& path, std::string* why) {
    const auto decoded = wessomar::DecodeFile(path, 0, why);
    return decoded ? decoded->frames.at(0) : cv::Mat();
}

// Each sample of `indices` (8-bit, one channel) through the palette columns:
// one channel for one column, B, G, R from the first three otherwise.
cv::Mat ThroughPalette(const cv::Mat& indices, const PaletteColumns& columns, bool grey) {
    const int channels = grey || columns.size() == 1 ? 1 : 3;
    cv::Mat out(indices.size(), CV_8UC(channels));
    for (int y = 0; y < indices.rows; ++y) {
        for (int x = 0; x < indices.cols; ++x) {
            const std::size_t index = indices.at<std::uint8_t>(y, x);
            for (int c = 0; c < channels; ++c) {
                const std::size_t column = channels == 1 ? 0 : static_cast<std::size_t>(2 - c);
                out.ptr<std::uint8_t>(y)[x * channels + c] = columns[column][index];
            }
        }
    }
    return out;
}

struct PaletteCase {
    const char* name;
    int components;   // of the file: its first indexes the palette
    int colourSpace;  // an OPJ_COLOR_SPACE: 1 sRGB, 2 grey
    PaletteColumns columns;
    bool grey;  // the picture comes out grey
};

// The decode replaces the components the header declared with the palette's
// channels: three components mapped to one, or one to three, give the
// palette's picture, never samples of components that are gone.
TEST(RasterJpeg2000, APaletteGivesThePictureOfItsChannels) {
    const PaletteCase cases[] = {
        {"three components through a palette of one channel", 3, 1, {Column(1, 0)}, true},
        {"three components through a palette of one channel, reversed", 3, 1, {Column(-1, 255)}, true},
        {"one component through a colour palette", 1, 1, {Column(37, 0), Column(74, 5), Column(111, 9)}, false},
        {"a grey file through a colour palette stays grey", 1, 2, {Column(37, 0), Column(74, 5), Column(111, 9)}, true},
    };
    testsupport::TempDir dir;
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat picture = Random(33, 40, CV_8UC(c.components), 7);
        rastertest::Jpeg2000Layout layout;
        layout.colourSpace = c.colourSpace;
        const std::string plain = dir.Str() + "/plain.jp2";
        ASSERT_TRUE(rastertest::WriteJpeg2000(plain, picture, layout));
        cv::Mat indices;
        cv::extractChannel(picture, indices, 0);
        const std::string path = dir.Write("palette.jp2", WithPalette(decodetest::ReadBytes(plain), c.columns));
        std::string why;
        const cv::Mat ours = Decode(path, &why);
        ASSERT_FALSE(ours.empty()) << why;
        const cv::Mat right = ThroughPalette(indices, c.columns, c.grey);
        ASSERT_EQ(ours.type(), right.type());
        EXPECT_EQ(cv::norm(ours, right, cv::NORM_INF), 0.0);
    }
}

}  // namespace
