#pragma once
// Shared by the image processor's source files only.

#include <string>

#include "proc2d/image_processor.h"

namespace proc2d::detail {

// Writes an ERROR entry of id 0 for the image processor's source at a line.
void TraceError(int line, const std::string& text);

// Switches the colour maps of one processor off for its life and on again
// when it ends, on every path.
class ColorMapsOff {
public:
    ColorMapsOff(ImageProcessor& processor, int index) : processor_(processor), index_(index) {
        processor_.SwitchOffColorMaps(index_, flags_);
    }
    // Whoever needs to know calls Restore first; at the end nobody is left to tell.
    ~ColorMapsOff() { static_cast<void>(Restore()); }
    ColorMapsOff(const ColorMapsOff&) = delete;
    ColorMapsOff& operator=(const ColorMapsOff&) = delete;

    const ColorMapFlags& Flags() const { return flags_; }
    // Switches them on now; answers that result (true when already done).
    [[nodiscard]] bool Restore() {
        if (restored_) return true;
        restored_ = true;
        return processor_.SwitchOnColorMaps(flags_, index_);
    }

private:
    ImageProcessor& processor_;
    int index_;
    ColorMapFlags flags_{};
    bool restored_ = false;
};

}  // namespace proc2d::detail
