#pragma once
// Four 32-bit lanes in the compiler's vector types, for the packet builds'
// loops over every agent or every entry of a field: the same operations,
// in the same order, as the one-lane forms, four lanes at once. Comparisons
// give -1 (all ones) in a lane where they hold, 0 where not.

#include <atomic>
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
    using M16 = uint16_t __attribute__((vector_size(8)));  // as many 16-bit lanes
    static constexpr size_t kCount = 4;
};
struct EightLanes {
    using U = uint32_t __attribute__((vector_size(32)));
    using I = int32_t __attribute__((vector_size(32)));
    using F = float __attribute__((vector_size(32)));
    using M16 = uint16_t __attribute__((vector_size(16)));
    static constexpr size_t kCount = 8;
};

// The widest lanes the packet builds may take, whatever the processor
// runs: masked (AVX-512), eight (AVX2 with BMI2) or four (any x86-64).
// Every level writes the same bytes; lowering the ceiling lets one
// machine run, compare and time the paths an older processor takes.
enum class LaneCeiling : int32_t { four = 0, eight = 1, masked = 2 };

inline std::atomic<LaneCeiling>& lane_ceiling_setting()
{
    static std::atomic<LaneCeiling> ceiling{LaneCeiling::masked};
    return ceiling;
}
// Set before the packet builds run (at start-up, or between a test's cases).
inline void set_lane_ceiling(LaneCeiling ceiling) { lane_ceiling_setting().store(ceiling, std::memory_order_relaxed); }
[[nodiscard]] inline LaneCeiling lane_ceiling() { return lane_ceiling_setting().load(std::memory_order_relaxed); }

// Whether this processor runs the eight-lane forms (asked once) and the
// ceiling allows them.
inline bool eight_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported && lane_ceiling() >= LaneCeiling::eight;
#else
    return false;
#endif
}

// Whether this processor runs eight lanes under masks (AVX-512 with its
// narrower forms, in functions compiled for them; asked once) and the
// ceiling allows them.
inline bool masked_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return supported && lane_ceiling() >= LaneCeiling::masked;
#else
    return false;
#endif
}

}  // namespace zyn::network
