#pragma once
// Tests on the terrain code of a world-map face (an int16 code of the world
// map's mesh).

#include <cstdint>

namespace zyn::core {

// Land parties may stand here: the low three bits are 2 to 6, or the code is
// exactly 7. Ships use water and river codes (low three bits 0) and code 7.
inline bool is_land_terrain(int32_t code)
{
    const int32_t low = code & 7;
    return (low >= 2 && low <= 6) || code == 7;
}

// Codes 10 to 13, above which the world map raises a party's name label.
inline bool is_terrain_code_in_10_13(int32_t code) { return code >= 10 && code <= 13; }

}  // namespace zyn::core
