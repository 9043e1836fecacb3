// The system's colour tables 1 to 4, through which the colour maps show a
// grey picture: 256 entries each, indexed by the grey level.
#pragma once

#include <array>
#include <cstdint>

namespace wessomar {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

using ColourTable = std::array<Rgb, 256>;

// Table 1 to 4; null for any other number.
const ColourTable* SystemColourTable(int number);

}  // namespace wessomar
