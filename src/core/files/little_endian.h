#pragma once
// Little-endian encoding of fixed-width values, independent of the host's
// byte order. Every binary file format of the engine stores its fields this
// way; nothing is ever copied to or from a file as raw struct memory.

#include <bit>
#include <cstdint>

namespace zyn::core {

inline void store_le(uint8_t* out, uint64_t value, int32_t width)
{
    for (int32_t i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t load_le(const uint8_t* in, int32_t width)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

inline uint32_t float_bits(float value) { return std::bit_cast<uint32_t>(value); }
inline float float_from_bits(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace zyn::core
