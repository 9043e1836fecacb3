// Bitmaps of 16-bit words with colour masks, as drawing programs write them:
// the masks follow the 40-byte header, or lie inside the longer V4 and V5
// headers (at the same byte 40 of the header). Whichever header holds them,
// the words give the same picture.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/decode_file.h"
#include "harness/test_support.h"
#include "wessomar/raster_file_writers.h"

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 3;
constexpr int kV4HeaderBytes = 108;
constexpr int kV5HeaderBytes = 124;

struct WordLayout {
    const char* name;
    std::vector<std::uint32_t> masks;  // red, green, blue
    int greenBits;
};

// The words of the picture's rows as stored (bottom row first), little-endian.
std::vector<std::uint8_t> Words() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const auto word = static_cast<std::uint16_t>(i * 3001 + 17);
        bytes.push_back(static_cast<std::uint8_t>(word & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

// The picture the words make in B, G, R, each field's bits at the top of its
// byte, top row first.
cv::Mat Expected(const WordLayout& layout) {
    const std::vector<std::uint8_t> words = Words();
    const int greenShift = 8 - layout.greenBits;
    cv::Mat picture(kHeight, kWidth, CV_8UC3);
    for (int stored = 0; stored < kHeight; ++stored) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = 2 * static_cast<std::size_t>(stored * kWidth + x);
            const unsigned v = words[at] | (unsigned{words[at + 1]} << 8);
            auto* pixel = picture.ptr<std::uint8_t>(kHeight - 1 - stored) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>((v & 0x1f) << 3);
            pixel[1] = static_cast<std::uint8_t>(((v >> 5) & ((1u << layout.greenBits) - 1)) << greenShift);
            pixel[2] = static_cast<std::uint8_t>(((v >> (5 + layout.greenBits)) & 0x1f) << 3);
        }
    }
    return picture;
}

TEST(RasterBmp, ColourMasksAreReadWhereEveryHeaderHoldsThem) {
    const WordLayout layouts[] = {{"5-6-5", {0xf800, 0x7e0, 0x1f}, 6}, {"5-5-5", {0x7c00, 0x3e0, 0x1f}, 5}};
    const struct {
        const char* name;
        int bytes;
    } headers[] = {{"40-byte header", 40}, {"V4 header", kV4HeaderBytes}, {"V5 header", kV5HeaderBytes}};
    testsupport::TempDir dir;
    for (const auto& layout : layouts) {
        const cv::Mat expected = Expected(layout);
        for (const auto& header : headers) {
            const std::string name = std::string(layout.name) + ", " + header.name;
            const rastertest::BmpLayout bmp{kWidth, kHeight, 16, 3, header.bytes, false, {}, layout.masks, Words()};
            const std::string path =
                dir.Write(std::to_string(header.bytes) + "-" + std::to_string(layout.greenBits) + ".bmp",
                          rastertest::MakeBmp(bmp));
            std::string why;
            const auto decoded = wessomar::DecodeFile(path, 0, &why);
            ASSERT_TRUE(decoded) << name << ": " << why;
            const cv::Mat& picture = decoded->frames.at(0);
            ASSERT_EQ(picture.type(), CV_8UC3) << name;
            ASSERT_EQ(picture.size(), expected.size()) << name;
            EXPECT_EQ(cv::norm(picture, expected, cv::NORM_INF), 0.0) << name;
        }
    }
}

}  // namespace
