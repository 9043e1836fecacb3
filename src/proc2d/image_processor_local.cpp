// The image processor's local processors: small pictures rendered by the
// library around a point, plain or through the colour tables.

#include <algorithm>
#include <cstdio>

#include "proc2d/image_processor.h"
#include "proc2d/image_processor_internal.h"
#include "wessomar/ids.h"

namespace proc2d {

namespace {
constexpr int kLocalKind0 = WSM_LOCAL_CONTRAST_WINDOW;
constexpr int kLocalKind1 = WSM_LOCAL_MAGNIFIER;
constexpr int kParameterWidth = WSM_LOCAL_WIDTH;
constexpr int kParameterHeight = WSM_LOCAL_HEIGHT;
constexpr int kParameterZoom = WSM_LOCAL_ZOOM;
}  // namespace

int ImageProcessor::CreateLocal(int kind, int width, int height, int index) {
    int handle = 0;
    if (!IsLibraryBound() || !HandleAt(index, handle)) return 0;
    return GetProcessingDLL()->LocalProcessor2DCreate(handle, kind, width, height);
}

void ImageProcessor::DestroyLocal(int local) {
    if (!IsLibraryBound()) return;
    GetProcessingDLL()->LocalProcessor2DDestroy(local);
}

bool ImageProcessor::GetLocalParameterRange(int local, int parameter, int& minimum, int& maximum) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->LocalProcessor2DGetParameterRange(local, parameter, &minimum, &maximum) != 0;
}

bool ImageProcessor::SetLocalParameter(int local, int parameter, int value) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->LocalProcessor2DSetParameter(local, parameter, value) != 0;
}

BitmapHandle ImageProcessor::ExecuteLocal(int local, int x, int y, int* first, int* second) {
    if (!IsLibraryBound()) return nullptr;
    return GetProcessingDLL()->LocalProcessor2DExecute(local, x, y, first, second);
}

int ImageProcessor::GetLocal0() {
    if (!IsLibraryBound()) return local0Main_;
    if (local0Main_ == 0) {
        local0Main_ = CreateLocal(kLocalKind0, local0Size_, local0Size_, -1);
    } else {
        // A size the library refuses leaves the one it had: the view still has a local picture.
        static_cast<void>(SetLocalParameter(local0Main_, kParameterWidth, local0Size_));
        static_cast<void>(SetLocalParameter(local0Main_, kParameterHeight, local0Size_));
    }
    return local0Main_;
}

int ImageProcessor::GetLocal0ForFrame(int frameIndex) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frameHandles_.size() ||
        static_cast<std::size_t>(frameIndex) >= local0Frames_.size()) {
        return 0;
    }
    int& slot = local0Frames_[static_cast<std::size_t>(frameIndex)];
    if (!IsLibraryBound()) return slot;
    if (slot == 0) {
        slot = CreateLocal(kLocalKind0, local0Size_, local0Size_, frameIndex);
    } else {
        // As for the main processor: a refused size leaves the one it had.
        static_cast<void>(SetLocalParameter(slot, kParameterWidth, local0Size_));
        static_cast<void>(SetLocalParameter(slot, kParameterHeight, local0Size_));
    }
    return slot;
}

int ImageProcessor::GetLocal1() {
    if (!IsLibraryBound()) return local1Main_;
    if (local1Main_ == 0) {
        local1Main_ = CreateLocal(kLocalKind1, local1Size_, local1Size_, -1);
        // Creation takes the size but not the zoom: without this the first
        // magnified picture would use the library's own default zoom.
        // A zoom or size the library refuses leaves the one it had: the view
        // still has a magnified picture.
        if (local1Main_ != 0) static_cast<void>(SetLocalParameter(local1Main_, kParameterZoom, zoom_));
    } else {
        static_cast<void>(SetLocalParameter(local1Main_, kParameterWidth, local1Size_));
        static_cast<void>(SetLocalParameter(local1Main_, kParameterHeight, local1Size_));
        static_cast<void>(SetLocalParameter(local1Main_, kParameterZoom, zoom_));
    }
    return local1Main_;
}

int ImageProcessor::GetLocal1ForFrame(int frameIndex) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frameHandles_.size() ||
        static_cast<std::size_t>(frameIndex) >= local1Frames_.size()) {
        return 0;
    }
    int& slot = local1Frames_[static_cast<std::size_t>(frameIndex)];
    if (!IsLibraryBound()) return slot;
    if (slot == 0) {
        slot = CreateLocal(kLocalKind1, local1Size_, local1Size_, frameIndex);
        // As for the main processor: a refused zoom or size leaves the one it had.
        if (slot != 0) static_cast<void>(SetLocalParameter(slot, kParameterZoom, zoom_));
    } else {
        static_cast<void>(SetLocalParameter(slot, kParameterWidth, local1Size_));
        static_cast<void>(SetLocalParameter(slot, kParameterHeight, local1Size_));
        static_cast<void>(SetLocalParameter(slot, kParameterZoom, zoom_));
    }
    return slot;
}

bool ImageProcessor::SetLocalSize(int kind, int size) {
    if (mainHandle_ == 0) return false;
    const int local = kind == kLocalKind0 ? GetLocal0() : GetLocal1();
    if (local == 0) return false;
    int minimum = 0, maximum = 0;
    int& target = kind == kLocalKind0 ? local0Size_ : local1Size_;
    if (!GetLocalParameterRange(local, kParameterWidth, minimum, maximum)) {
        // Without a range from the library the asked size stands.
        target = size;
        return true;
    }
    target = size < minimum ? minimum : std::min(size, maximum);
    return true;
}

bool ImageProcessor::SetLocal0Size(int size) { return SetLocalSize(kLocalKind0, size); }

bool ImageProcessor::SetLocal1Size(int size) { return SetLocalSize(kLocalKind1, size); }

bool ImageProcessor::SetZoom(int zoom) {
    if (mainHandle_ == 0) return false;
    const int local = GetLocal1();
    if (local == 0) return false;
    int minimum = 100, maximum = 100;
    if (!GetLocalParameterRange(local, kParameterZoom, minimum, maximum)) {
        minimum = maximum = 100;
    }
    zoom_ = std::clamp(zoom, std::min(minimum, maximum), std::max(minimum, maximum));
    if (zoom_ != zoom) detail::TraceError(997, "Real zoom factor is different from the original zoom factor!");
    return SetLocalParameter(local, kParameterZoom, zoom_);
}

bool ImageProcessor::RenderLocalPlain(int local, int x, int y, int* first, int* second, wxBitmap& out) {
    BitmapBits bits;
    wxImage image;
    BitmapHandle bitmap = ExecuteLocal(local, x, y, first, second);
    // A conversion that fails leaves the image empty, which gives the invalid bitmap below.
    if (bitmap != nullptr && bits.Attach(bitmap)) static_cast<void>(BitmapToImage(bits, image));
    bits.Release();
    // Nothing from the library leaves an invalid bitmap; the call still succeeds.
    out = image.IsOk() ? wxBitmap(image) : wxBitmap();
    return true;
}

bool ImageProcessor::RenderLocalColorTable(int local, int x, int y, int* first, int* second, wxBitmap& out) {
    detail::ColorMapsOff mapsOff(*this, -1);
    BitmapBits bits;
    BitmapHandle bitmap = ExecuteLocal(local, x, y, first, second);
    if (bitmap == nullptr || !bits.Attach(bitmap)) return false;
    wxImage image;
    if (!MapThroughColorTable(bits, mapsOff.Flags(), image)) return false;
    bits.Release();
    // The picture is made either way; maps the library will not switch on
    // again are beyond what this picture can mend.
    static_cast<void>(mapsOff.Restore());
    out = wxBitmap(image);
    return true;
}

bool ImageProcessor::RenderLocal(int local, int x, int y, int* first, int* second, wxBitmap& out) {
    if (local == 0) return false;
    const wxSize size = GetDisplaySize(true);
    if (x < 0 || y < 0 || x >= size.GetWidth() || y >= size.GetHeight()) return false;
    if (extremeMarking_ || isodensityActive_) return RenderLocalColorTable(local, x, y, first, second, out);
    return RenderLocalPlain(local, x, y, first, second, out);
}

bool ImageProcessor::RenderLocal0At(const wxPoint& point, std::pair<int, int>& values, wxBitmap& out) {
    if (mainHandle_ == 0) return false;
    return RenderLocal(GetLocal0(), point.x, point.y, &values.first, &values.second, out);
}

bool ImageProcessor::RenderLocal0InFrame(int frameIndex, const wxPoint& point, std::pair<int, int>& values,
                                         wxBitmap& out) {
    if (mainHandle_ == 0) return false;
    return RenderLocal(GetLocal0ForFrame(frameIndex), point.x, point.y, &values.first, &values.second, out);
}

bool ImageProcessor::RenderLocal1At(const wxPoint& point, wxBitmap& out) {
    if (mainHandle_ == 0) return false;
    int first = 0, second = 0;
    return RenderLocal(GetLocal1(), point.x, point.y, &first, &second, out);
}

bool ImageProcessor::RenderLocal1InFrame(int frameIndex, const wxPoint& point, wxBitmap& out) {
    if (mainHandle_ == 0) return false;
    int first = 0, second = 0;
    return RenderLocal(GetLocal1ForFrame(frameIndex), point.x, point.y, &first, &second, out);
}

}  // namespace proc2d
