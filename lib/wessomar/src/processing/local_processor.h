// Local processors: small pictures rendered around a point of an image
// processor's processed picture (coordinates as in that picture, geometry
// included). Kind 0 stretches the grey levels of its square to the full range
// (a local contrast window); kind 1 is a magnifier.
#pragma once

#include <memory>
#include <mutex>

#include "wessomar/ids.h"
#include "wessomar/wessomar.h"

namespace wessomar {

class Processor;

class LocalProcessor {
public:
    static constexpr int kContrastWindow = WSM_LOCAL_CONTRAST_WINDOW;
    static constexpr int kMagnifier = WSM_LOCAL_MAGNIFIER;
    // Parameter ids: 0 width, 1 height (both kinds), 2 zoom in per cent (kind 1).
    static constexpr int kWidth = WSM_LOCAL_WIDTH;
    static constexpr int kHeight = WSM_LOCAL_HEIGHT;
    static constexpr int kZoom = WSM_LOCAL_ZOOM;
    static constexpr int kMinimumSize = 64;
    static constexpr int kMaximumSize = 1024;
    static constexpr int kMinimumZoom = 100;
    static constexpr int kMaximumZoom = 800;
    static constexpr int kDefaultZoom = 200;

    // False for an unknown kind or sizes outside the range.
    static bool Valid(int kind, int width, int height);
    LocalProcessor(std::weak_ptr<Processor> owner, int kind, int width, int height);

    std::mutex& Mutex() { return mutex_; }

    int ParameterCount() const { return kind_ == kMagnifier ? 3 : 2; }
    [[nodiscard]] bool ParameterId(int index, int* id) const;
    [[nodiscard]] bool GetParameter(int parameter, int* value) const;
    [[nodiscard]] bool GetParameterRange(int parameter, int* minimum, int* maximum) const;
    // False (nothing changes) for an unknown parameter or a value outside its range.
    [[nodiscard]] bool SetParameter(int parameter, int value);

    // The picture of width x height pixels around (x, y): null when the owner
    // is gone or has no picture, or the point lies outside it. Parts of the
    // square outside the picture are black. *outWidth and *outHeight, when
    // given, receive the bitmap's size.
    WsmBitmapBlock* Execute(int x, int y, int* outWidth, int* outHeight);

private:
    std::mutex mutex_;
    std::weak_ptr<Processor> owner_;
    int kind_;
    int width_;
    int height_;
    int zoom_ = kDefaultZoom;
};

}  // namespace wessomar
