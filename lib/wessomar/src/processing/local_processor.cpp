/*
 * Renders a small picture around a point of the owning processor's processed picture. Execute
 * holds the owner only weakly and takes its picture under the owner's mutex. It then either cuts a
 * smaller square and scales it up (magnifier) or cuts a square of the output size and stretches
 * its levels (contrast window), and turns the result into a bitmap. SetParameter checks values
 * through GetParameterRange, so the ranges are kept in one place.
 */
#include "processing/local_processor.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "processing/pipeline.h"
#include "processing/processor.h"

namespace wessomar {

namespace {

// The w x h square whose centre is (x, y), black where it leaves the picture.
cv::Mat Square(const cv::Mat& picture, int x, int y, int w, int h) {
    // Starting black leaves every pixel the copy below does not reach at 0.
    cv::Mat out(h, w, picture.type(), cv::Scalar::all(0));
    // This is the square's top-left corner: for w = 64 at x = 10 it starts at column -22, so
    // picture columns 0..41 land at square columns 22..63.
    const cv::Rect wanted(x - w / 2, y - h / 2, w, h);
    const cv::Rect inside = wanted & cv::Rect(0, 0, picture.cols, picture.rows);
    if (!inside.empty()) {
        picture(inside).copyTo(out(cv::Rect(inside.x - wanted.x, inside.y - wanted.y, inside.width, inside.height)));
    }
    return out;
}

// Stretches the levels found inside the picture's part of the square to 0..255.
void StretchLevels(cv::Mat& square, const cv::Mat& picture, int x, int y) {
    const cv::Rect wanted(x - square.cols / 2, y - square.rows / 2, square.cols, square.rows);
    const cv::Rect inside = wanted & cv::Rect(0, 0, picture.cols, picture.rows);
    if (inside.empty()) return;
    double low = 0.0, high = 0.0;
    // reshape(1) folds the channels together, so one low and one high are taken over all of them.
    cv::minMaxLoc(picture(inside).reshape(1), &low, &high);
    // A flat region, where high equals low, is left as it is rather than divided by zero.
    if (high <= low) return;
    const double scale = 255.0 / (high - low);
    cv::Mat stretched;
    // Maps low to 0 and high to 255: with low 0 and high 51 the scale is 5, so level 10 becomes
    // 50.
    square.convertTo(stretched, CV_8U, scale, -low * scale);
    // The black outside the picture stays black.
    cv::Mat outside(square.rows, square.cols, CV_8UC1, cv::Scalar(255));
    outside(cv::Rect(inside.x - wanted.x, inside.y - wanted.y, inside.width, inside.height)).setTo(0);
    stretched.setTo(cv::Scalar::all(0), outside);
    square = stretched;
}

}  // namespace

bool LocalProcessor::Valid(int kind, int width, int height) {
    return (kind == kContrastWindow || kind == kMagnifier) && width >= kMinimumSize && width <= kMaximumSize &&
           height >= kMinimumSize && height <= kMaximumSize;
}

LocalProcessor::LocalProcessor(std::weak_ptr<Processor> owner, int kind, int width, int height)
    : owner_(std::move(owner)), kind_(kind), width_(width), height_(height) {}

// Parameter ids equal their indices; index 2 (zoom) passes only for a magnifier, whose count is 3.
bool LocalProcessor::ParameterId(int index, int* id) const {
    if (id == nullptr || index < 0 || index >= ParameterCount()) return false;
    *id = index;
    return true;
}

bool LocalProcessor::GetParameter(int parameter, int* value) const {
    if (value == nullptr) return false;
    switch (parameter) {
        case kWidth:
            *value = width_;
            return true;
        case kHeight:
            *value = height_;
            return true;
        case kZoom:
            if (kind_ != kMagnifier) return false;
            *value = zoom_;
            return true;
        default:
            return false;
    }
}

bool LocalProcessor::GetParameterRange(int parameter, int* minimum, int* maximum) const {
    if (minimum == nullptr || maximum == nullptr) return false;
    if (parameter == kWidth || parameter == kHeight) {
        *minimum = kMinimumSize;
        *maximum = kMaximumSize;
        return true;
    }
    if (parameter == kZoom && kind_ == kMagnifier) {
        *minimum = kMinimumZoom;
        *maximum = kMaximumZoom;
        return true;
    }
    return false;
}

bool LocalProcessor::SetParameter(int parameter, int value) {
    int minimum = 0, maximum = 0;
    // Zoom on a contrast window fails here, so the default branch below is only reached for a
    // magnifier's zoom.
    if (!GetParameterRange(parameter, &minimum, &maximum) || value < minimum || value > maximum) return false;
    switch (parameter) {
        case kWidth:
            width_ = value;
            break;
        case kHeight:
            height_ = value;
            break;
        default:
            zoom_ = value;
            break;
    }
    return true;
}

WsmBitmapBlock* LocalProcessor::Execute(int x, int y, int* outWidth, int* outHeight) {
    cv::Mat picture;
    if (auto owner = owner_.lock()) {
        std::lock_guard lock(owner->Mutex());
        picture = owner->ProcessedPicture();  // shares the pixels; safe after the lock is left
    }
    // An owner that is gone leaves the picture empty, which ends here with null.
    if (picture.empty() || x < 0 || y < 0 || x >= picture.cols || y >= picture.rows) return nullptr;

    cv::Mat square;
    if (kind_ == kMagnifier) {
        // The source size is rounded to the nearest pixel: width 300 at zoom 200 gives (30000 +
        // 100) / 200 = 150 pixels, scaled back up to 300.
        const int w = std::max(1, (width_ * 100 + zoom_ / 2) / zoom_);
        const int h = std::max(1, (height_ * 100 + zoom_ / 2) / zoom_);
        cv::resize(Square(picture, x, y, w, h), square, cv::Size(width_, height_), 0, 0, cv::INTER_LINEAR);
    } else {
        square = Square(picture, x, y, width_, height_);
        StretchLevels(square, picture, x, y);
    }
    // The sizes are written only when a bitmap was made.
    WsmBitmapBlock* block = BitmapFromPicture(square);
    if (block != nullptr) {
        if (outWidth != nullptr) *outWidth = square.cols;
        if (outHeight != nullptr) *outHeight = square.rows;
    }
    return block;
}

}  // namespace wessomar
