#pragma once
// Four 32-bit lanes in the compiler's vector types, for the packet builds'
// loops over every agent or every entry of a field: the same operations,
// in the same order, as the one-lane forms, four lanes at once. Comparisons
// give -1 (all ones) in a lane where they hold, 0 where not.

#include <cstddef>
#include <cstdint>

namespace zyn::network {

using U32x4 = uint32_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));
constexpr size_t kLanes = 4;

inline U32x4 splat(uint32_t value) { return U32x4{value, value, value, value}; }
inline I32x4 splat(int32_t value) { return I32x4{value, value, value, value}; }
inline F32x4 splat(float value) { return F32x4{value, value, value, value}; }

// The same lanes as a family of types, for loops written once for four
// lanes and for eight: the eight-lane form runs only in a function
// compiled for AVX2 (gnu::target), and only where eight_lanes_supported().
struct FourLanes {
    using U = uint32_t __attribute__((vector_size(16)));
    using I = int32_t __attribute__((vector_size(16)));
    using F = float __attribute__((vector_size(16)));
    static constexpr size_t kCount = 4;
};
struct EightLanes {
    using U = uint32_t __attribute__((vector_size(32)));
    using I = int32_t __attribute__((vector_size(32)));
    using F = float __attribute__((vector_size(32)));
    static constexpr size_t kCount = 8;
};

// Whether this processor runs the eight-lane forms: asked once.
inline bool eight_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
#else
    return false;
#endif
}

// Whether this processor runs eight lanes under masks (AVX-512 with its
// narrower forms, in functions compiled for them): asked once.
inline bool masked_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return supported;
#else
    return false;
#endif
}

}  // namespace zyn::network
