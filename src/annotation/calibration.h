#pragma once
// The calibration of an image: the size of one pixel in millimetres along x and
// along y. It is in force only when both values are (fuzzily) above 0; the
// conventional "not calibrated" values are (0.0, -1.0), which a new
// measurement holds, and (-1.0, -1.0).

#include "annotation/geometry.h"

namespace annotation {

struct Calibration {
    double x = 0.0;
    double y = -1.0;

    constexpr Calibration() = default;
    constexpr Calibration(double mmPerPixelX, double mmPerPixelY) : x(mmPerPixelX), y(mmPerPixelY) {}

    bool IsInForce() const { return FuzzyGreater(x, 0.0) && FuzzyGreater(y, 0.0); }
};

}  // namespace annotation
