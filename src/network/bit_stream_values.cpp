// The quantised forms of floats, vectors and frames. Writers round or
// truncate in single precision exactly as the wire expects; readers map the
// step counts back and give the zero value when the bits are not there.

#include "network/bit_stream.h"

#include <cmath>

#include "core/little_endian.h"
#include "core/numeric_helpers.h"
#include "core/position.h"
#include "core/quaternion.h"
#include "core/vec2.h"
#include "core/vec3.h"

namespace {

constexpr int32_t kUnitVectorAxisBits = 8;
constexpr int32_t kVector2AxisBits = 17;
constexpr int32_t kQuaternionBits = 12;
constexpr int32_t kRawFloatBits = 32;

// Whole steps from min, with the fraction dropped: value 1.4, min 0 and step 0.5 give 2.8, sent as
// 2 and read back as 1.0.
uint32_t truncated_steps(float value, float min, float step)
{
    return static_cast<uint32_t>(truncate_float_to_int32((value - min) / step));
}

}  // namespace

// Rounds to the nearest step, unlike the vector writers, which truncate. Value 1.4 with min 0 and
// step 0.5 gives 2.8, sent as 3 and read back as 1.5. The reader must use the same n, min and
// step.
void BitStream::write_quantized_float(float value, int32_t n, float min, float step)
{
    write_bits(static_cast<uint32_t>(round_to_int((value - min) / step)), n);
}

float BitStream::read_quantized_float(int32_t n, float min, float step)
{
    // Checked before any bit is taken, so a short stream sets the failure flag without this method
    // moving the cursor.
    if (m_cursor + n > m_length) {
        m_read_failed = true;
        return 0.0f;
    }
    return min + static_cast<float>(read_bits(n)) * step;
}

void BitStream::write_vector3_quantized(const Vec3& v, int32_t bits, float min, float step)
{
    // At 32 bits the floats travel bit for bit, and min and step play no part.
    if (bits == kRawFloatBits) {
        write_bits(float_bits(v.x), 32);
        write_bits(float_bits(v.y), 32);
        write_bits(float_bits(v.z), 32);
        return;
    }
    // The quotients first, so that the divisions overlap.
    const float qx = (v.x - min) / step;
    const float qy = (v.y - min) / step;
    const float qz = (v.z - min) / step;
    write_bits(static_cast<uint32_t>(truncate_float_to_int32(qx)), bits);
    write_bits(static_cast<uint32_t>(truncate_float_to_int32(qy)), bits);
    write_bits(static_cast<uint32_t>(truncate_float_to_int32(qz)), bits);
}

Vec3 BitStream::read_vector3_quantized(int32_t bits, float min, float step)
{
    // One test covers all three axes, so a vector is never read in part; the raw form needs 96
    // bits left.
    if (m_cursor + 3 * bits > m_length) {
        m_read_failed = true;
        return {};
    }
    if (bits == kRawFloatBits) {
        const float x = float_from_bits(read_bits(32));
        const float y = float_from_bits(read_bits(32));
        return {x, y, float_from_bits(read_bits(32))};
    }
    const float x = min + static_cast<float>(read_bits(bits)) * step;
    const float y = min + static_cast<float>(read_bits(bits)) * step;
    return {x, y, min + static_cast<float>(read_bits(bits)) * step};
}

// Each axis always takes 17 bits here, while the reader is told its width, so
// read_vector2_quantized must be called with 17 bits to take these values back.
void BitStream::write_vector2_quantized(const Vec2& p, float min, float step)
{
    write_bits(truncated_steps(p.x, min, step), kVector2AxisBits);
    write_bits(truncated_steps(p.y, min, step), kVector2AxisBits);
}

Vec2 BitStream::read_vector2_quantized(int32_t bits, float min, float step)
{
    if (m_cursor + 2 * bits > m_length) {
        m_read_failed = true;
        return {};
    }
    const float x = min + static_cast<float>(read_bits(bits)) * step;
    return {x, min + static_cast<float>(read_bits(bits)) * step};
}

// Sends 17 bits: 8 each for x and y, and one for the sign of z. The size of z is not sent, so the
// vector must have unit length for the reader to rebuild it. For (0.6, 0, -0.8) the reader gets
// 0.6 and 0, to within a step, finds sqrt(1 - 0.36) = 0.8 and negates it.
void BitStream::write_unit_vector(const Vec3& v, float min, float step)
{
    write_bits(truncated_steps(v.x, min, step), kUnitVectorAxisBits);
    write_bits(truncated_steps(v.y, min, step), kUnitVectorAxisBits);
    write_bits(v.z < 0.0f ? 1u : 0u, 1);
}

// z is rebuilt from the unit length; when the quantised x and y already lie
// outside the unit circle the direction is taken as flat.
Vec3 BitStream::read_unit_vector(float min, float step)
{
    if (m_cursor + 2 * kUnitVectorAxisBits + 1 > m_length) {
        m_read_failed = true;
        return {};
    }
    Vec3 v;
    v.x = min + static_cast<float>(read_bits(kUnitVectorAxisBits)) * step;
    v.y = min + static_cast<float>(read_bits(kUnitVectorAxisBits)) * step;
    const float planar = v.x * v.x + v.y * v.y;
    // Rounding on the wire can push the pair past the circle: 0.8 and 0.7 give 0.64 + 0.49 = 1.13,
    // and the square root of 1 - 1.13 would be NaN.
    if (planar > 1.0f) v.normalize();
    else v.z = std::sqrt(1.0f - planar);
    // The sign bit is read for flat directions too, so the cursor ends after the full 17 bits and
    // the next field starts in the right place.
    if (read_bits(1)) v.z = -v.z;
    return v;
}

// The layout is origin x, y, z at the caller's width, then the rotation as w, x, y, z at 12 bits
// each: 3 * bits + 48 bits in all. read_position takes them in this same order, so a change to one
// needs the same change to the other.
void BitStream::write_position(const Position& pos, int32_t bits, float min, float step, float qmin, float qstep)
{
    const Quaternion q = pos.to_quaternion();
    // The seven quotients first, so that the divisions overlap.
    const float quotients[7] = {(pos.origin.x - min) / step, (pos.origin.y - min) / step, (pos.origin.z - min) / step,
                                (q.w - qmin) / qstep,        (q.x - qmin) / qstep,        (q.y - qmin) / qstep,
                                (q.z - qmin) / qstep};
    int32_t steps[7];
    for (int32_t i = 0; i < 7; ++i) steps[i] = truncate_float_to_int32(quotients[i]);
    for (int32_t i = 0; i < 3; ++i) write_bits(static_cast<uint32_t>(steps[i]), bits);
    for (int32_t i = 3; i < 7; ++i) write_bits(static_cast<uint32_t>(steps[i]), kQuaternionBits);
}

// The quantised quaternion is used as it arrives, not renormalised, so the
// rows may be a little off unit length.
void BitStream::read_position(Position& pos, int32_t bits, float min, float step, float qmin, float qstep)
{
    // Unlike the readers that return a zero value, a short stream leaves the caller's position
    // exactly as it was.
    if (m_cursor + 3 * bits + 4 * kQuaternionBits > m_length) {
        m_read_failed = true;
        return;
    }
    pos.origin.x = min + static_cast<float>(read_bits(bits)) * step;
    pos.origin.y = min + static_cast<float>(read_bits(bits)) * step;
    pos.origin.z = min + static_cast<float>(read_bits(bits)) * step;
    const float w = qmin + static_cast<float>(read_bits(kQuaternionBits)) * qstep;
    const float x = qmin + static_cast<float>(read_bits(kQuaternionBits)) * qstep;
    const float y = qmin + static_cast<float>(read_bits(kQuaternionBits)) * qstep;
    const float z = qmin + static_cast<float>(read_bits(kQuaternionBits)) * qstep;
    // Expands the quaternion into the three rotation rows. The identity (w 1, the rest 0) gives s
    // = (1, 0, 0), f = (0, 1, 0), u = (0, 0, 1); a quarter turn about z (w and z about 0.7071)
    // gives s = (0, 1, 0) and f = (-1, 0, 0).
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
