#pragma once
// Value types of the settings that are not plain numbers, bytes or strings.

#include <cstdint>

#include "core/vec2.h"
#include "core/vec3.h"

// The two-integer settings ([DedicatedServer] console placement): x then y.
struct IntPair {
    int32_t x = 0;
    int32_t y = 0;
};
