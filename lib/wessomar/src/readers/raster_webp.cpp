// WebP (lossy, lossless, extended) with libwebp, straight into B, G, R;
// alpha is dropped. Animations are refused, as they always were.
#include <webp/decode.h>

#include "decode/decode_refusal.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

std::uint64_t WebpWorkingPerPixel() {
    // The B, G, R picture, and libwebp's own: a lossless picture whole as
    // 32-bit ARGB with a row cache, or a lossy one's alpha plane.
    return 3 + 4 + 1 + 1;
}

bool ReadWebp(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        return Fail(why, "the WebP header is damaged");
    }
    if (features.has_animation != 0) {
        return Fail(why, "an animated WebP is not covered");
    }
    if (features.width <= 0 || features.height <= 0 ||
        !DecodeFits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                    WebpWorkingPerPixel(), bytes.size())) {
        return Fail(why, "the WebP image is empty, larger than 2^28 pixels or needs more memory than a load may take");
    }
    cv::Mat image(features.height, features.width, CV_8UC3);
    const std::size_t size = image.step[0] * static_cast<std::size_t>(image.rows);
    if (WebPDecodeBGRInto(bytes.data(), bytes.size(), image.data, size, static_cast<int>(image.step[0])) == nullptr) {
        return Fail(why, "the WebP data is damaged");
    }
    out = image;
    return true;
}

}  // namespace wessomar::decode
