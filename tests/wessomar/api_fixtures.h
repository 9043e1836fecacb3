// Helpers of the processing library's entry-point tests: fixture images
// written by OpenCV, handles and bitmaps released at scope end, and bitmaps
// read back into top-row-first pictures.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "decode/decoded_image.h"
#include "harness/test_support.h"
#include "wessomar/wessomar.h"

namespace wessomar_test {

// An image processor handle, destroyed at scope end.
class ProcessorHandle {
public:
    ProcessorHandle() : handle_(ImageProcessor2DCreate()) {}
    ~ProcessorHandle() { ImageProcessor2DDestroy(handle_); }
    ProcessorHandle(const ProcessorHandle&) = delete;
    ProcessorHandle& operator=(const ProcessorHandle&) = delete;
    int get() const { return handle_; }
    operator int() const { return handle_; }

private:
    int handle_;
};

// A bitmap block released at scope end (exactly once, through its own function).
struct BitmapReleaser {
    void operator()(WsmBitmapBlock* block) const {
        if (block != nullptr) block->release(block);
    }
};
using Bitmap = std::unique_ptr<WsmBitmapBlock, BitmapReleaser>;

// The bitmap's pixels, top row first, as 8UC1 or 8UC3 (B, G, R).
inline cv::Mat PictureOf(const WsmBitmapBlock* block) {
    const auto& info = block->info;
    const int channels = info.bmBitsPixel / 8;
    cv::Mat picture(info.bmHeight, info.bmWidth, channels == 3 ? CV_8UC3 : CV_8UC1);
    const auto* bits = static_cast<const unsigned char*>(info.bmBits);
    for (int y = 0; y < info.bmHeight; ++y) {
        const unsigned char* row = bits + static_cast<size_t>(info.bmHeight - 1 - y) * info.bmWidthBytes;
        std::memcpy(picture.ptr(y), row, static_cast<size_t>(info.bmWidth) * channels);
    }
    return picture;
}

inline bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Writes a picture as a PNG below dir and answers its path.
inline std::string WritePng(const testsupport::TempDir& dir, const std::string& name, const cv::Mat& picture) {
    const std::string path = (dir.Path() / name).string();
    if (!cv::imwrite(path, picture)) ADD_FAILURE() << "could not write " << path;
    return path;
}

// A width x height grey picture whose every pixel differs: 10 + 7 * (y * width + x).
inline cv::Mat DistinctGrey(int width, int height) {
    cv::Mat m(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.at<uchar>(y, x) = static_cast<uchar>(10 + 7 * (y * width + x));
    return m;
}

// The same, in colour, with three different channel values per pixel.
inline cv::Mat DistinctColour(int width, int height) {
    cv::Mat m(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(20 + 9 * i), static_cast<uchar>(200 - 11 * i),
                                              static_cast<uchar>(90 + 13 * i));
        }
    return m;
}

// A decoded monochrome frame made by hand: stored values with their display table.
inline std::unique_ptr<wessomar::DecodedImage> MonochromeImage(const cv::Mat& stored,
                                                               std::vector<unsigned char> displayLut) {
    auto image = std::make_unique<wessomar::DecodedImage>();
    image->monochrome = true;
    image->frames.push_back(stored);
    image->displayLut = std::move(displayLut);
    return image;
}

inline std::vector<unsigned char> IdentityLut8() {
    std::vector<unsigned char> lut(256);
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<unsigned char>(i);
    return lut;
}

}  // namespace wessomar_test
