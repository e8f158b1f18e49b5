#pragma once
// The common encodings of event fields, in the notation the event tables
// use. Every field is unsigned on the wire; these helpers add and remove the
// constants that make signed and "none" values fit.
//
//   u(n)                 write_bits / read_bits
//   id+1(n)              an index plus one, so that -1 (none) travels as 0
//   v+k(n)               a signed value plus the constant k
//   flag                 one bit
//   q(n; min, step)      BitStream::write_quantized_float
//   vec3(n; min, step)   BitStream::write_vector3_quantized
//   point2               a campaign-map point: 2 x 17 bits, min -500, step 0.01
//   frame(n; min, step)  a Position: origin as vec3, rotation as a 4 x 12-bit quaternion
//   str(max)             BitStream::write_string
//   bytes                BitStream::write_byte_block
//   u64, varint64        BitStream::write_u64, BitStream::write_varint64

#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec2.h"
#include "wire/bits/bit_stream.h"

namespace zyn::wire {

constexpr float kMapPointMin = -500.0f;
constexpr float kMapPointStep = 0.01f;
constexpr int32_t kMapPointBits = 17;
constexpr float kFrameQuaternionMin = -1.01f;
constexpr float kFrameQuaternionStep = 0.0005f;

// Bit widths of ids that do not depend on the module.
constexpr int32_t kAgentIdBits = 10;
constexpr int32_t kMissileIdBits = 10;
constexpr int32_t kPropInstanceIdBits = 14;
constexpr int32_t kPartyIdBits = 17;
constexpr int32_t kMapEventIdBits = 17;

inline void write_id_plus_one(BitStream& stream, int32_t id, int32_t n)
{
    stream.write_bits(static_cast<uint32_t>(id) + 1u, n);
}
inline int32_t read_id_plus_one(BitStream& stream, int32_t n) { return static_cast<int32_t>(stream.read_bits(n)) - 1; }

inline void write_biased(BitStream& stream, int32_t value, int32_t bias, int32_t n)
{
    stream.write_bits(static_cast<uint32_t>(value) + static_cast<uint32_t>(bias), n);
}
inline int32_t read_biased(BitStream& stream, int32_t bias, int32_t n)
{
    return static_cast<int32_t>(stream.read_bits(n) - static_cast<uint32_t>(bias));
}

inline void write_flag(BitStream& stream, bool value) { stream.write_bits(value ? 1u : 0u, 1); }
inline bool read_flag(BitStream& stream) { return stream.read_bits(1) != 0; }

inline void write_map_point(BitStream& stream, const core::Vec2& point)
{
    stream.write_vector2_quantized(point, kMapPointMin, kMapPointStep);
}
inline core::Vec2 read_map_point(BitStream& stream)
{
    return stream.read_vector2_quantized(kMapPointBits, kMapPointMin, kMapPointStep);
}

inline void write_frame(BitStream& stream, const core::Position& frame, int32_t n, float min, float step)
{
    stream.write_position(frame, n, min, step, kFrameQuaternionMin, kFrameQuaternionStep);
}
inline void read_frame(BitStream& stream, core::Position& frame, int32_t n, float min, float step)
{
    stream.read_position(frame, n, min, step, kFrameQuaternionMin, kFrameQuaternionStep);
}

}  // namespace zyn::wire
