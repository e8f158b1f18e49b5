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

}  // namespace zyn::network
