// The PC's 16 text colours as their display showed them, 0xRRGGBB, in the
// PC's order: black, blue, green, cyan, red, magenta, brown, light grey, and
// their bright forms. Every front that can show exact colours uses these.
#pragma once

#include <array>
#include <cstdint>

namespace talmorven::platform {

inline constexpr std::array<std::uint32_t, 16> kClassicRgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace talmorven::platform
