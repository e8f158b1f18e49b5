// The quantised forms of floats, vectors and frames. Writers round or
// truncate in single precision exactly as the wire expects; readers map the
// step counts back and give the zero value when the bits are not there.

#include "wire/bits/bit_stream.h"

#include <cmath>

#include "core/files/little_endian.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "core/math/quaternion.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::wire {

namespace {

constexpr int32_t kUnitVectorAxisBits = 8;
constexpr int32_t kVector2AxisBits = 17;
constexpr int32_t kQuaternionBits = 12;
constexpr int32_t kRawFloatBits = 32;

// Truncation toward zero; an in-range quotient (every real one) converts
// inline, anything else goes to the engine's helper for its fixed result.
inline uint32_t truncated(float quotient)
{
    // Converting a float outside the int32 range is undefined in C++, so the cast runs only
    // between the two strict bounds. NaN fails both comparisons and also takes the helper.
    if (quotient > -2147483648.0f && quotient < 2147483648.0f) [[likely]]
        return static_cast<uint32_t>(static_cast<int32_t>(quotient));
    return static_cast<uint32_t>(core::truncate_float_to_int32(quotient));
}

// Counts whole steps above min and drops the fraction. A value less than one step below min still
// gives 0; one further below gives a negative count that wraps when cast to unsigned.
uint32_t truncated_steps(float value, float min, float step) { return truncated((value - min) / step); }

// Keeps a field from spilling into its neighbour when several are joined: 300 in 8 bits becomes
// 44. The test for 32 is needed because shifting a 32-bit one by 32 is undefined.
uint64_t low_bits(uint32_t value, int32_t n) { return n >= 32 ? value : value & ((1u << n) - 1); }

}  // namespace

void BitStream::write_three(uint32_t a, uint32_t b, uint32_t c, int32_t bits)
{
    const uint64_t first_two = low_bits(a, bits) | (low_bits(b, bits) << bits);
    // Widths up to 21 give at most 63 bits and go out in one write. At 22 the three need 66 bits,
    // so the third value is written apart.
    if (3 * bits <= 64) {
        write_wide_bits(first_two | (low_bits(c, bits) << (2 * bits)), 3 * bits);
        return;
    }
    write_wide_bits(first_two, 2 * bits);
    write_bits(c, bits);
}

void BitStream::read_three(uint32_t& a, uint32_t& b, uint32_t& c, int32_t bits)
{
    constexpr int32_t kWideReadBits = 57;
    // A width of 19 makes exactly 57 bits and is read at once; 20 makes 60 and takes three reads.
    // The writer still joins widths 20 and 21, so both routes depend on the same bit order, with
    // the first value lowest.
    if (3 * bits > kWideReadBits) {
        a = read_bits(bits);
        b = read_bits(bits);
        c = read_bits(bits);
        return;
    }
    const uint64_t joined = read_wide_bits(3 * bits);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    a = static_cast<uint32_t>(joined & mask);
    b = static_cast<uint32_t>((joined >> bits) & mask);
    c = static_cast<uint32_t>(joined >> (2 * bits));
}

void BitStream::write_quantized_float(float value, int32_t n, float min, float step)
{
    // Rounds where the vector and frame writers truncate. Nothing is clamped, so the caller must
    // keep value between min and min + (2^n - 1) * step.
    write_bits(static_cast<uint32_t>(core::round_to_int((value - min) / step)), n);
}

float BitStream::read_quantized_float(int32_t n, float min, float step)
{
    // Tested before reading, so a short stream gives 0 and not min, which is what a step count of
    // zero would mean.
    if (cursor() + n > length_bits()) {
        m_read_failed = true;
        return 0.0f;
    }
    return min + static_cast<float>(read_bits(n)) * step;
}

void BitStream::write_vector3_quantized(const core::Vec3& v, int32_t bits, float min, float step)
{
    // A width of 32 means raw float bits, with min and step ignored. The reader makes the same
    // choice from its own bits argument, so both sides must pass the same width.
    if (bits == kRawFloatBits) {
        write_three(core::float_bits(v.x), core::float_bits(v.y), core::float_bits(v.z), 32);
        return;
    }
    // The quotients first, so that the divisions overlap.
    const float qx = (v.x - min) / step;
    const float qy = (v.y - min) / step;
    const float qz = (v.z - min) / step;
    // Truncation makes an in-range value come back up to one step low: with min -10 and step 0.5,
    // 1.3 gives 22.6, is sent as 22 and is read as 1.0.
    write_three(truncated(qx), truncated(qy), truncated(qz), bits);
}

core::Vec3 BitStream::read_vector3_quantized(int32_t bits, float min, float step)
{
    // One test covers all three axes, so a vector is never returned with only some of them read.
    if (cursor() + 3 * bits > length_bits()) {
        m_read_failed = true;
        return {};
    }
    uint32_t x, y, z;
    read_three(x, y, z, bits);
    if (bits == kRawFloatBits)
        return {core::float_from_bits(x), core::float_from_bits(y), core::float_from_bits(z)};
    return {min + static_cast<float>(x) * step, min + static_cast<float>(y) * step, min + static_cast<float>(z) * step};
}

// The width is fixed here at 17 bits an axis while the reader takes it as an argument, so readers
// must pass 17. With the map point constants, 131071 steps of 0.01 from -500 reach about 810.71.
void BitStream::write_vector2_quantized(const core::Vec2& p, float min, float step)
{
    const uint32_t x = truncated_steps(p.x, min, step);
    const uint32_t y = truncated_steps(p.y, min, step);
    write_wide_bits(low_bits(x, kVector2AxisBits) | (low_bits(y, kVector2AxisBits) << kVector2AxisBits),
                    2 * kVector2AxisBits);
}

core::Vec2 BitStream::read_vector2_quantized(int32_t bits, float min, float step)
{
    if (cursor() + 2 * bits > length_bits()) {
        m_read_failed = true;
        return {};
    }
    const uint64_t joined = read_wide_bits(2 * bits);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    // The shift leaves only y, so it needs no mask.
    return {min + static_cast<float>(joined & mask) * step, min + static_cast<float>(joined >> bits) * step};
}

void BitStream::write_unit_vector(const core::Vec3& v, float min, float step)
{
    const uint32_t x = truncated_steps(v.x, min, step);
    const uint32_t y = truncated_steps(v.y, min, step);
    // Only the sign of z is sent, because its size follows from x and y. Negative zero compares as
    // not below and sends 0.
    const uint64_t below = v.z < 0.0f ? 1 : 0;
    // x takes bits 0 to 7, y bits 8 to 15 and the sign bit 16, 17 bits in all.
    write_wide_bits(low_bits(x, kUnitVectorAxisBits) | (low_bits(y, kUnitVectorAxisBits) << kUnitVectorAxisBits) |
                        (below << (2 * kUnitVectorAxisBits)),
                    2 * kUnitVectorAxisBits + 1);
}

// z is rebuilt from the unit length; when the quantised x and y already lie
// outside the unit circle the direction is taken as flat.
core::Vec3 BitStream::read_unit_vector(float min, float step)
{
    if (cursor() + 2 * kUnitVectorAxisBits + 1 > length_bits()) {
        m_read_failed = true;
        return {};
    }
    const uint64_t joined = read_wide_bits(2 * kUnitVectorAxisBits + 1);
    constexpr uint64_t kAxisMask = (1u << kUnitVectorAxisBits) - 1;
    core::Vec3 v;
    v.x = min + static_cast<float>(joined & kAxisMask) * step;
    v.y = min + static_cast<float>((joined >> kUnitVectorAxisBits) & kAxisMask) * step;
    const float planar = v.x * v.x + v.y * v.y;
    // Rounding in the steps can push x and y past the circle, where the square root would be NaN.
    // Inside it, x 0.6 and y 0 give z 0.8.
    if (planar > 1.0f)
        v.normalize();
    else
        v.z = std::sqrt(1.0f - planar);
    // The square root is never negative, so the sign has to be applied after it.
    if (joined >> (2 * kUnitVectorAxisBits))
        v.z = -v.z;
    return v;
}

// Sends the origin as three fields of the given width, then w, x, y and z of the quaternion in 12
// bits each. Unlike the vector writer, a width of 32 is still a step count here, not raw float
// bits.
void BitStream::write_position(const core::Position& pos, int32_t bits, float min, float step, float qmin, float qstep)
{
    const core::Quaternion q = pos.to_quaternion();
    // The seven quotients first, so that the divisions overlap.
    const float quotients[7] = {(pos.origin.x - min) / step, (pos.origin.y - min) / step, (pos.origin.z - min) / step,
                                (q.w - qmin) / qstep,        (q.x - qmin) / qstep,        (q.y - qmin) / qstep,
                                (q.z - qmin) / qstep};
    uint32_t steps[7];
    for (int32_t i = 0; i < 7; ++i)
        steps[i] = truncated(quotients[i]);
    write_three(steps[0], steps[1], steps[2], bits);
    uint64_t rotation = 0;
    // w lands in the lowest 12 bits and z in the highest of the 48. With the frame constants, 4095
    // steps of 0.0005 from -1.01 reach about 1.0375, enough for components from -1 to 1.
    for (int32_t i = 0; i < 4; ++i)
        rotation |= low_bits(steps[3 + i], kQuaternionBits) << (kQuaternionBits * i);
    write_wide_bits(rotation, 4 * kQuaternionBits);
}

// The quantised quaternion is used as it arrives, not renormalised, so the
// rows may be a little off unit length.
void BitStream::read_position(core::Position& pos, int32_t bits, float min, float step, float qmin, float qstep)
{
    // Origin and rotation are tested together before anything is assigned, so on failure pos keeps
    // its old contents and is never half updated.
    if (cursor() + 3 * bits + 4 * kQuaternionBits > length_bits()) {
        m_read_failed = true;
        return;
    }
    uint32_t ox, oy, oz;
    read_three(ox, oy, oz, bits);
    pos.origin.x = min + static_cast<float>(ox) * step;
    pos.origin.y = min + static_cast<float>(oy) * step;
    pos.origin.z = min + static_cast<float>(oz) * step;
    const uint64_t rotation = read_wide_bits(4 * kQuaternionBits);
    constexpr uint64_t kComponentMask = (1u << kQuaternionBits) - 1;
    const float w = qmin + static_cast<float>(rotation & kComponentMask) * qstep;
    const float x = qmin + static_cast<float>((rotation >> kQuaternionBits) & kComponentMask) * qstep;
    const float y = qmin + static_cast<float>((rotation >> (2 * kQuaternionBits)) & kComponentMask) * qstep;
    const float z = qmin + static_cast<float>(rotation >> (3 * kQuaternionBits)) * qstep;
    // Expands the quaternion into the three rows s, f and u. With w 1 and the rest 0 they are the
    // x, y and z axes; with w and z both 0.707, s becomes (0, 1, 0) and f (-1, 0, 0). Only the x,
    // y and z of each row are assigned.
    pos.s.x = 1.0f - 2.0f * (y * y + z * z);
    pos.s.y = 2.0f * (x * y + w * z);
    pos.s.z = 2.0f * (x * z - w * y);
    pos.f.x = 2.0f * (x * y - w * z);
    pos.f.y = 1.0f - 2.0f * (x * x + z * z);
    pos.f.z = 2.0f * (y * z + w * x);
    pos.u.x = 2.0f * (x * z + w * y);
    pos.u.y = 2.0f * (y * z - w * x);
    pos.u.z = 1.0f - 2.0f * (x * x + y * y);
}

}  // namespace zyn::wire
