#pragma once
// Value types of the settings that are not plain numbers, bytes or strings.

#include <cstdint>

#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::config {

// The two-integer settings ([DedicatedServer] console placement): x then y.
struct IntPair {
    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace zyn::config
